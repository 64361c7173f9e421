// The play scene "Block_play": one layer that holds a whole game, its rules and its screen.
//
// The rules run on the engine's scheduler through three schedules: the per-frame tick (update),
// the clock (times) and one-shot callbacks. Each rule has its file: block_play.cpp (starting a
// game, the tick, spawning and settling), fall_speed.cpp (how fast the game runs, the fall
// step, the progress bar's ticks), piece_queue.cpp (next, hold, best block), touch_controls.cpp and
// key_controls.cpp, line_clearing.cpp (cleared and rising rows), tools.cpp (drill and melt),
// time_goal.cpp (the level's time goal, win and loss) and pay.cpp (stars, coins, best scores). The
// screen (play_screen.cpp, ready_go.cpp, results.cpp, board_painter.cpp) only shows what the rules
// decided. With painting switched off (set_painting) the same game runs without building a
// single board sprite, which is how tests and the autoplayer play many games fast.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/qv_screen.h"
#include "game/model/block_entity.h"
#include "game/model/board_entity.h"
#include "game/model/polar_coor.h"
#include "game/search/one_touch_block.h"
#include "platform/engine/core/geometry.h"
#include "platform/engine/core/ref.h"

namespace engine {
class LayerColor;
class Node;
class ParticleSystem;
class ProgressTimer;
class Touch;
}  // namespace engine
class QvLabelBMFont;
class QvMenu;
class QvSprite;
struct Game_record;

// The play screen's buttons and tool-price labels switched on and off together.
struct function_set {
    // Enabled and white, or disabled and grey.
    void button_enable(QvMenu* button, bool enabled) const;
};

class Block_play : public QvLayer {
public:
    // play_state
    static constexpr int kPlaying = 0;
    static constexpr int kLost = 2;
    static constexpr int kWon = 3;
    static constexpr int kCountdown = 4;
    static constexpr int kPlacing = 5;
    // piece_mode
    static constexpr int kModeNormal = 0;
    static constexpr int kModeDrill = 1;
    static constexpr int kModeMelt = 2;
    static constexpr int kModeBestBlock = 3;
    static constexpr int kModeSettled = 4;

    // Tags on the play layer.
    static constexpr int kTagCounter = 888;
    static constexpr int kTagPriceDrill = 1024;   // + 1 melt, + 2 best block
    static constexpr int kTagClassicCoins = 889;  // the coins the classic tools are priced in
    static constexpr int kTagBoard = 818;
    static constexpr int kTagEffect = 100;  // the dim layer and every particle effect
    static constexpr int kTagClock = 11111;
    static constexpr int kTagReady = 54321;
    static constexpr int kTagGo = 543210;
    static constexpr int kTagProgress = 63;
    static constexpr int kTagHighlight = 64;  // the picked suggestion's rim
    static constexpr int kTagBestBlockSprite = 1314;
    // Overlay tags.
    static constexpr int kTagResultMenu = 200;  // 201 level list, 202 retry, 203 next level
    static constexpr int kTagRetry = kTagResultMenu + 2;  // the lost overlays' retry too
    static constexpr int kTagNextLevelLost = 5;
    static constexpr int kTagShownCoins = 8888;

    // Tool prices in button order: drill, melt, best block.
    static constexpr uint32_t kPrices[3] = {40, 130, 80};
    // Coins per star level 0 to 5.
    static constexpr int32_t kStarCoins[6] = {0, 30, 50, 100, 200, 320};
    // Pay per line check for 1 to 4 rows at once.
    static constexpr int32_t kLinePay[5] = {0, 2, 4, 7, 12};
    // A level of the level-based types lasts this many seconds.
    static constexpr int kLevelSeconds = 180;

    static QvScene* __scene1();
    static QvScene* qv_clone();
    static QvScene* __scene2(const char* file, int line);
    // The play layer of the running play scene, or null.
    static Block_play* running();
    // Painting on (default) or off for every play scene: off, the rules run unchanged but no
    // board, ghost or clock node is built.
    static void set_painting(bool on);
    static bool painting();

    Block_play();
    ~Block_play() override;

    bool init();
    void on_enter() override;
    void on_exit() override;
    void cleanup() override;

    // ---- play core -------------------------------------------------------------------------
    void update(float dt) override;  // the per-frame tick
    void start_tick();
    void stop_tick();
    void start_clock();
    void stop_clock();
    bool tick_running() const { return tick_on_; }
    bool clock_running() const { return clock_on_; }

    // ---- piece queue -----------------------------------------------------------------------
    void hold_block(QvMenu* button);
    void best_block(QvMenu* button);

    // ---- touch controls --------------------------------------------------------------------
    bool touch_began(engine::Touch* touch) override;
    void touch_moved(engine::Touch* touch) override;
    void touch_ended(engine::Touch* touch) override;
    void touch_cancelled(engine::Touch* touch) override;
    void circle_block(QvMenu* button);
    void update_one_touch();

    // ---- keys and game controllers (key_controls.cpp) ---------------------------------------
    // Each key does what its touch counterpart does, through the same functions, and only
    // when that touch or button would be taken.
    void key_pressed(engine::Key key) override;
    void key_released(engine::Key key) override;
    // The keys play the game; once it has ended they move the focus on its overlay.
    bool shows_focus() const override { return play_state == kLost || play_state == kWon; }
    // The game keeps the view it was laid out for: its board's height comes from it.
    bool keeps_its_view() const override { return true; }
    float narrowest_view() const override { return qv::kReferenceWidth; }
    // The suggestion the keys have picked: its page and slot in planner.pages (-1: none yet).
    // Shown once a key has been used in this game; it rests on the first suggestion of the
    // page on show until the keys move it.
    int highlight_slot() const;
    // Seconds before a held arrow acts again the first time, and then between times.
    static constexpr float kKeyRepeatDelay = 0.17f;
    static constexpr float kKeyRepeatEvery = 0.05f;

    // ---- line clearing and rising rows -----------------------------------------------------
    void kill_line();
    void fall_line(float dt);
    void add_line_(float dt);
    void rise_check();

    // ---- tools -----------------------------------------------------------------------------
    void power_block(QvMenu* button);
    void melt_block(QvMenu* button);

    // ---- screen ----------------------------------------------------------------------------
    void buttonEnable(bool flag);
    void update_coin_or_score();
    void kill_line_effect();
    void up_line_parti_effect(engine::Vec2f point);
    void go_coin_store(QvMenu* button);
    void do_pause(QvMenu* button);
    // The game went to the background (the window lost the focus, was minimised, the page was
    // hidden) or a controller was pulled out: a game in progress is paused, so the player comes
    // back to the pause panel.
    static void pause_in_progress();
    void do_Share(QvMenu* button);
    void do_MoreApps(QvMenu* button);

    // ---- ready-go, clock, progress bar -----------------------------------------------------
    void times(float dt);

    // ---- time goal, win and loss (time_goal.cpp) -------------------------------------------
    void win();
    void lost(float dt);

    // ---- pay (pay.cpp) ---------------------------------------------------------------------
    int getStar_level() const;
    // The date text of a best score: "24th December 2026", "1st", "2nd", "3rd" and so on.
    static std::string top_score_date(int day, int month, int year);

    // ---- results (results.cpp) -------------------------------------------------------------
    void back_to_level(QvMenu* button);
    void resetGame(QvMenu* button);

    // ---- board painter ---------------------------------------------------------------------
    void paint_board();

    // What the game type, pack and level were when the scene was made.
    int game_type() const { return game_type_; }
    int pack() const { return pack_; }
    int level() const { return level_; }

private:
    // The scene's own steps: what its schedules, callbacks, buttons and overlays run.
    // ---- play core -------------------------------------------------------------------------
    void init_elem();
    void getnextBlock();
    void turn_next_blk(float dt);
    void begin_next_proc(float dt);

    // ---- fall and speed (fall_speed.cpp) ------------------------------------------------------
    // fall_interval (classic) or tick_interval (level-based) from the score or the clock.
    void apply_speed_rule();
    void fall_down_block();
    void processBar(float dt);

    // ---- piece queue -----------------------------------------------------------------------
    void fresh_next_block();
    void getnextBlock_from_hold();
    void updata_hold_block();
    void updata_nextA_best_block();
    void show_buttons_block();
    void call_block_final_stc(QvSprite* sprite);
    void bestblk_ani_callback(QvSprite* sprite);
    void go_best_blk(float dt);

    // ---- touch controls --------------------------------------------------------------------
    void circle_action_and_sound();
    void block_step_down(float dt);
    void one_touch_put_blk(polar_coor& target, Rotation rotation);
    void do_hint(float dt);

    // ---- keys and game controllers (key_controls.cpp) ---------------------------------------
    // The row where the waiting piece of the one-touch types is shown: its top cell in the
    // board's top row.
    int waiting_row(const Block_entity& piece) const;
    // Chooses the picked suggestion as a touch on it does; false when there is none.
    bool choose_highlighted();

    // ---- tools -----------------------------------------------------------------------------
    void star_tool_action(float dt);
    void power_down(float dt);
    void melt_static(float dt);
    void fall_down_melt_block();
    void fall_down_melt_block(float dt);
    void tool_effect(engine::Vec2f at);
    void end_tool_action();
    void power_sound(float dt);

    // ---- screen ----------------------------------------------------------------------------
    void init_main();
    void show_tool_price();
    void init_aph_ly();
    void auto_disable_func_button();
    void effect_sound(const char* path);
    void go_top_score(QvMenu* button);
    void rank_of_score(QvMenu* button);

    // ---- ready-go, clock, progress bar -----------------------------------------------------
    void ready_go(float dt);
    void ready_scale_ani(engine::Node* sprite);
    void go_scale_ani(engine::Node* sprite);
    void ready_sound(float dt);
    void go_sound(float dt);
    void hide_sp(engine::Node* node);
    void end_ready();
    void init_process_bar();

    // ---- time goal, win and loss (time_goal.cpp) -------------------------------------------
    // A level-based game has reached its last second.
    bool time_is_up() const;
    // Wins or loses the level by its rows (and, in type 3, by the stones left).
    void end_at_time_goal();

    // ---- pay (pay.cpp) ---------------------------------------------------------------------
    // Pays the coins of star level `n` over the best this level had, and keeps `n` as its best;
    // false (nothing paid) when `n` is no better. The caller saves.
    bool pay_star_improvement(int n);
    // Enters the classic score into the best scores with today's date, and saves.
    void refresh_max_score();

    // ---- results (results.cpp) -------------------------------------------------------------
    // The end's sound, the board dimmed and the buttons off.
    void show_game_end(const char* sound);
    // The result overlay of a won level, with its `n` stars.
    void show_win(int n);
    // The coins paid counting up on the result (1) or lost (2) overlay.
    void show_reward(uint8_t target);
    void show_star(int n);
    void init_result_ly();
    void init_hiden_lost_ly();
    void init_class_lost_ly();
    void init_other_lost_ly();
    void show_result_inf();
    void show_lost_ly_num();
    void layer_L_movein(engine::Node* layer);
    void layer_L_in_Coin_reward(engine::Node* layer);
    void startReward_coin();
    void money_reward(float dt);
    void money_reward_ani(engine::Node* layer);
    void call_funP(QvMenu* button);
    void back_to_mainMenu(QvMenu* button);
    void next_level(QvMenu* button);

    // ---- board painter ---------------------------------------------------------------------
    void paint_demo_blk();
    void set_demo_bl_anchor_p(engine::Node* node, engine::Vec2f& offset) const;

    // ---- game state ------------------------------------------------------------------------
    uint32_t score = 0;
    int32_t level_index = 0;
    int32_t held_kind = 0;
    engine::RefPtr<Board_entity> board;
    engine::RefPtr<Block_entity> current;
    engine::RefPtr<Block_entity> melt_cells[4];
    int32_t next_kind = 0;
    engine::Vec2f drag_anchor{0, 0};
    engine::Vec2f last_touch{0, 0};
    uint8_t tap_pending = 0;
    float fall_interval = 0.7f;
    uint8_t drop_pending = 0;
    int32_t lines_cleared = 0;
    std::vector<int> cleared_rows;
    std::vector<int> collapse_rows;
    uint8_t hold_allowed = 1;
    int32_t piece_mode = kModeNormal;
    int32_t drill_left = 3;
    std::vector<polar_coor> route_cells;
    std::vector<Rotation> route_turns;
    one_touch_block planner;
    int32_t page = 0;
    uint8_t placing = 0;
    Result_node chosen = one_touch_block::empty_result();
    uint8_t melting = 0;
    float tick_interval = 0.15f;
    int32_t play_state = 0;
    int32_t rise_count = 0;
    uint8_t spawn_pending = 0;
    int32_t rises_left = 3;
    uint32_t pieces_spawned = 0;  // queue spawns of this game, for tests and statistics

    // Shared by every play scene of the program.
    static float total_time_sum;
    static float step_timer;
    static float rise_timer;
    static int32_t drill_steps;

    // Clock.
    float clock_time = 0;
    int32_t clock_seconds = 0;

    // Results.
    uint8_t won = 0;
    int32_t lives_at_start = 0;
    uint8_t scores_recorded = 0;
    uint32_t shown_coins = 0;
    int32_t reward_coins = 0;
    int32_t reward_step = 0;
    uint8_t reward_target = 100;

    // ---- nodes -----------------------------------------------------------------------------
    QvSprite* next_box = nullptr;
    QvSprite* clock_box = nullptr;
    engine::Vec2f board_origin{0, 0};
    engine::Layer* board_layer = nullptr;
    engine::LayerColor* dim_layer = nullptr;
    QvSprite* caption_sprite = nullptr;
    engine::ProgressTimer* progress_bar = nullptr;
    engine::Layer* result_layer = nullptr;
    engine::Layer* lost_layer = nullptr;
    QvMenu* store_button = nullptr;
    QvMenu* top_score_button = nullptr;
    QvMenu* pause_button = nullptr;
    QvMenu* share_button = nullptr;
    QvMenu* more_apps_button = nullptr;
    QvMenu* hold_button = nullptr;
    QvMenu* rotate_button = nullptr;
    QvMenu* drill_button = nullptr;
    QvMenu* melt_button = nullptr;
    QvMenu* best_button = nullptr;
    engine::Node* level_label = nullptr;
    function_set functions;

    // The read-only view (play_view.h) through which the autoplayer, the trace, the overlays and
    // the tests read what a player sees.
    friend class Play_view;
    // Tests and benchmarks set up states that playing would take minutes to reach (a stack half
    // built, the clock a moment before the goal, a score on a speed threshold) through this one
    // door, tests/support/play_setup.h; they read the game through Play_view like everyone else.
    friend struct Play_setup;
    // The debug log's account of the game (play_trace.cpp).
    static bool tracing();
    std::string piece_text() const;
    void trace_piece(const char* event, bool with_stack = false) const;
    void trace_key(engine::Key key, bool again) const;
    void trace_key_up(engine::Key key) const;
    void key_action(engine::Key key);
    bool key_repeats(engine::Key key) const;
    void key_repeat_tick(float dt);
    void move_highlight(int step);
    bool takes_touch() const;
    bool suggestion_at(int page, int slot) const;
    bool keys_used_ = false;
    int highlight_slot_ = -1;
    int highlight_page_ = -1;
    engine::Key repeat_key_ = engine::Key::None;
    double repeat_wait_ = 0;
    bool level_based() const { return game_type_ != 0; }
    Game_record& record() const;
    // Spawns `current` anew: kind letter and orientation, at the spawn place, lifted when
    // blocked (both spawns share this).
    void spawn_piece(char kind, Rotation rotation);
    void getnextBlock_later(float dt);
    // The last stop of the tick, 2.3 s after a game has ended.
    void stop_tick_after_end();
    void add_effect(engine::ParticleSystem* system, engine::Vec2f at, int z, float duration);
    void set_counter_text(uint32_t value);
    void show_clock_label();
    void place_after_caption(QvLabelBMFont* label, engine::Node* caption);
    engine::Node* preview_next_ = nullptr;
    engine::Node* preview_hold_ = nullptr;
    engine::Node* preview_best_ = nullptr;
    QvSprite* best_sprite_ = nullptr;
    QvSprite* classic_coins_bar_ = nullptr;
    uint32_t classic_coins_shown_ = 0;
    void show_classic_coins();
    engine::Color3b best_mark_colour_{255, 255, 255};  // the button rules' colour for the mark

    int game_type_ = 0;
    int pack_ = 0;
    int level_ = 0;
    bool tick_on_ = false;
    bool clock_on_ = false;
    engine::Vec2f built_centre() const { return built_view().origin + built_view().view * 0.5f; }
};
