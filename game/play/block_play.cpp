// The play core: starting a game, the per-frame tick, falling, spawning and settling.
#include "game/play/block_play.h"

#include <algorithm>

#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_sprite.h"
#include "game/record/page_data.h"
#include "platform/engine/sprites/progress_timer.h"
#include "platform/engine/text/label_bmfont.h"
#include "services/qv_ads.h"
#include "services/qv_random.h"

float Block_play::total_time_sum = 0;
float Block_play::step_timer = 0;
float Block_play::rise_timer = 0;
int32_t Block_play::drill_steps = 0;

namespace {
Block_play* g_running = nullptr;
bool g_painting = true;

// Spawn orientation of each queue index (0 I ... 6 O): I flat, T, J and L upside down.
constexpr Rotation kQueueRotation[7] = {1, 2, 0, 0, 2, 2, 0};
}  // namespace

QvScene* Block_play::__scene1() {
    return qv_scene1<Block_play>("Block_play", &Block_play::qv_clone);
}

QvScene* Block_play::qv_clone() {
    return __scene1();
}

QvScene* Block_play::__scene2(const char* file, int line) {
    return qv_scene2(file, line, &Block_play::qv_clone);
}

Block_play* Block_play::running() {
    return g_running;
}

void Block_play::set_painting(bool on) {
    g_painting = on;
}

bool Block_play::painting() {
    return g_painting;
}

Block_play::Block_play() = default;

Block_play::~Block_play() {
    if (g_running == this) g_running = nullptr;
}

Game_record& Block_play::record() const {
    return *PageData::shareData();
}

bool Block_play::init() {
    // Seeded first: the stones of Unblock and the stack of Speed are the game's first draws.
    qv_srand_now();
    init_elem();
    clock_time = 0;
    clock_seconds = 0;
    start_clock();
    init_main();
    show_tool_price();
    init_aph_ly();
    if (level_based()) init_process_bar();
    init_result_ly();
    fresh_next_block();
    show_buttons_block();
    getnextBlock();
    set_touch_enabled(true);
    set_keys_enabled(true);
    paint_board();
    Game_record& r = record();
    if (r.store_return != kStoreReturnNone) {
        r.store_return = kStoreReturnNone;  // not saved: the next save takes it along
        schedule_once(&Block_play::ready_go, 0.01f);
    } else {
        schedule_once(&Block_play::ready_go, 0.5f);
    }
    play_state = kCountdown;
    start_tick();
    return true;
}

void Block_play::init_elem() {
    Game_record& r = record();
    // A damaged record must not send the game outside its tables: an unknown type plays
    // classic, and pack and level stay inside their type.
    game_type_ = r.game_type <= 3 ? r.game_type : 0;
    pack_ = std::clamp<int>(r.pack, 0, kPacksPerType - 1);
    level_ = std::clamp<int>(r.level, 0, kLevelsPerPack - 1);

    score = 0;
    level_index = level_based() ? ::level_index(game_type_, pack_, level_) : 0;
    held_kind = 0;
    board = Board_entity::loard_level(level_);
    board->cols = 10;
    // The rows of the screen's height, less what a phone's notch and home indicator cover
    // (the board stands on the pos area's foot).
    board->rows =
        std::clamp(static_cast<int>(qv_pos_height() / 50), 4, Board_entity::kStoredRows - 3);
    board->settling = 0;
    // Speed starts on a half-built stack that grows with the level; Kids starts clean.
    if (game_type_ == 2) board->init_speed_board(level_);
    if (game_type_ == 3) {
        int placed = 0;
        board->init_unblock_board(placed, level_);
    }
    current.reset();
    for (auto& cell : melt_cells) cell.reset();
    next_kind = 0;
    drag_anchor = last_touch = engine::Vec2f{0, 0};
    tap_pending = 0;
    fall_interval = 0.7f;
    drop_pending = 0;
    lines_cleared = 0;
    cleared_rows.clear();
    collapse_rows.clear();
    hold_allowed = 1;
    piece_mode = kModeNormal;
    drill_left = 3;
    route_cells.clear();
    route_turns.clear();
    page = 0;
    placing = 0;
    chosen = one_touch_block::empty_result();
    melting = 0;
    tick_interval = 0.15f;
    play_state = 0;
    spawn_pending = 0;
    rises_left = 3;
    total_time_sum = 0;

    won = 0;
    lives_at_start = r.lives;
    scores_recorded = 0;
    shown_coins = r.coins;
    reward_coins = 0;
    reward_step = 0;
    reward_target = 100;
}

void Block_play::on_enter() {
    QvLayer::on_enter();
    g_running = this;
    qv_show_ad_or_moreapps(-1);
}

void Block_play::on_exit() {
    if (g_running == this) g_running = nullptr;
    QvLayer::on_exit();
}

void Block_play::cleanup() {
    // The best-block animation's callbacks hold this layer; a scene that ends during the
    // animation lets go of them so that neither outlives it.
    if (best_sprite_) {
        best_sprite_->setStateCallBack("change", nullptr, nullptr);
        best_sprite_->setStateCallBack("stay", nullptr, nullptr);
        best_sprite_ = nullptr;
    }
    QvLayer::cleanup();
}

void Block_play::start_tick() {
    if (tick_on_) return;
    tick_on_ = true;
    schedule_update();
}

void Block_play::stop_tick() {
    tick_on_ = false;
    unschedule_update();
}

void Block_play::start_clock() {
    clock_on_ = true;
    schedule(&Block_play::times);
}

void Block_play::stop_clock() {
    clock_on_ = false;
    unschedule(&Block_play::times);
}

void Block_play::update(float dt) {
    if (play_state == kLost || play_state == kWon) {
        unschedule(&Block_play::begin_next_proc);
        stop_tick();
    }
    if (board->is_lost()) {
        stop_tick();
        stop_clock();
        lost(0);
    }
    total_time_sum += dt;
    step_timer += dt;
    rise_timer += dt;

    if (!level_based()) {
        paint_board();
        updata_nextA_best_block();
        if (step_timer > fall_interval) {
            step_timer = 0;
            if (piece_mode == kModeMelt)
                fall_down_melt_block();
            else
                fall_down_block();
            paint_board();
            show_buttons_block();
            kill_line();
        }
        return;
    }
    if (step_timer > tick_interval) {
        step_timer = 0;
        processBar(0);
        paint_board();
        if (!placing && play_state != kCountdown && !spawn_pending) paint_demo_blk();
        show_buttons_block();
        kill_line();
        rise_check();
    }
}

void Block_play::getnextBlock_later(float) {
    getnextBlock();
}

void Block_play::spawn_piece(char kind, Rotation rotation) {
    Block_entity* piece = new Block_entity();
    piece->kind = kind;
    piece->rotation = rotation;
    piece->getBlock_array();
    piece->position = polar_coor(5 - piece->box_cols / 2, board->rows);
    current = engine::RefPtr<Block_entity>::adopt(piece);
    trace_piece("enters", true);
    if (board->can_add_block(*current)) return;
    // The spawn row is blocked: the stack has reached the top. Lift the piece at most two
    // rows, write it there so the topping-out test sees it, and let one tick run now.
    for (int lift = 1; lift <= 2; ++lift) {
        current->position.y = board->rows + lift;
        if (board->can_add_block(*current)) {
            Block_entity copy(*current);
            board->add_block(copy);
            update(fall_interval);
            return;
        }
    }
    current->position.y = board->rows;
}

void Block_play::getnextBlock() {
    spawn_pending = 0;
    ++pieces_spawned;
    piece_mode = kModeNormal;
    const int k = std::clamp(next_kind, 0, 6);
    spawn_piece(Block_entity::kKinds[k], kQueueRotation[k]);
    hold_allowed = 1;
    page = 0;
    fresh_next_block();
    if (level_based()) update_one_touch();
}

void Block_play::turn_next_blk(float) {
    if (current) {
        board->add_block(*current);
        trace_piece("rests");
    }
    // The rows this piece completes are cleared now, before the next piece is planned: a touch
    // in the moment before the tick's own line check would otherwise choose a place on rows
    // that are about to collapse, and the piece would end up hanging in the air.
    kill_line();
    stop_tick();
    begin_next_proc(0);
    placing = 0;
}

void Block_play::begin_next_proc(float) {
    // A piece that settles after the game has ended brings no next piece.
    if (play_state == kLost || play_state == kWon) return;
    schedule_once(&Block_play::getnextBlock_later, 0.05f);
    spawn_pending = 1;
    if (progress_bar) progress_bar->set_percentage(0);
    start_tick();
    page = 0;
    play_state = kPlaying;
}

void Block_play::update_one_touch() {
    if (current) planner.plan(board, current);
}
