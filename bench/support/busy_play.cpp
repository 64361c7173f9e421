#include "bench/support/busy_play.h"

#include <cstdlib>
#include <filesystem>

#include "app/app_delegate.h"
#include "framework/qv_init.h"
#include "framework/qv_plist.h"
#include "framework/qv_scene.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/screens/play_routes_setup.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/director.h"
#include "tests/support/play_setup.h"

namespace bench {

namespace {

// Rows 0 to 17 full but for one hole each, stones among them, and nothing above: what an
// Unblock board looks like a minute before it is lost. The rows above are emptied every time,
// or the rising rows and the landing pieces would stack up to the top within seconds and a
// long run would measure the lost screen instead.
void fill_board(Block_play* play) {
    Board_entity* board = &Play_setup::board(*play);
    const char kinds[] = "IJLOSTZ";
    for (int r = 0; r < Board_entity::kStoredRows; ++r)
        for (int c = 0; c < Board_entity::kStoredCols; ++c)
            board->cells[r * Board_entity::kStoredCols + c] = r >= 18 || c == (r * 3) % 10 ? 0
                                                              : (r + c) % 5 == 0
                                                                  ? 'N'
                                                                  : kinds[(r + c) % 7];
    play->update_one_touch();  // the ghosts for this board
}

}  // namespace

bool start_busy_play(const std::string& data_dir, std::string& error) {
    std::filesystem::remove_all(data_dir);
    std::filesystem::create_directories(data_dir);
    setenv("RAINFOLD_DATA_DIR", data_dir.c_str(), 1);
    engine::KeyValueStore::shared().reopen(engine::user_data_directory() + "/" +
                                           engine::KeyValueStore::kFileName);
    PageData::load();
    Game_record& record = *PageData::shareData();
    record.game_type = 3;  // Unblock
    record.pack = 0;
    record.level = 0;
    record.lives = 5;
    record.sound_on = 0;
    PageData::save();
    engine::add_resource_directory(RAINFOLD_ASSET_DIR);
    desktop::install_platform();
    engine::Director& director = engine::Director::shared();
    director.set_design_resolution(768, 1280);
    for (const char* sheet : app::kGameSheets) qv_reg_plist(sheet, -1, -1);
    qv_init();
    if (!director.is_started()) {
        error = "the framework did not start";
        return false;
    }
    register_play_routes();
    director.run_with_scene(qv_get_launch_scene(&Block_play::qv_clone));
    // Through the ready-go countdown.
    for (int i = 0; i < 600; ++i) {
        director.step_frame(1.0f / 60);
        Block_play* play = Block_play::running();
        if (play && view_of(play).play_state() == Block_play::kPlaying) {
            fill_board(play);
            keep_busy();
            return true;
        }
    }
    error = "the play scene never started playing";
    return false;
}

void keep_busy() {
    Block_play* play = Block_play::running();
    if (!play || !view_of(play).has_board()) return;
    if (view_of(play).play_state() != Block_play::kPlaying) return;
    fill_board(play);
    Play_setup::rise_count(*play, 1);
    play->add_line_(0);
    play->up_line_parti_effect(view_of(play).board_origin() + engine::Vec2f{250, 0});
    Play_setup::cleared_rows(*play, {4, 9});
    play->kill_line_effect();
    play->paint_board();
}

void stop_busy_play() {
    engine::Director& director = engine::Director::shared();
    if (director.is_started()) director.shutdown();
    app::release_picture_caches();
}

}  // namespace bench
