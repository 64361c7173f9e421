// --autoplay: the game plays itself through the input a person gives it. On the title, the pack
// and the level screens it taps the buttons of the game type, pack and level it was asked for
// (swiping the pages to them). In play it reads the screen through the play scene's view and
// touches: in the classic type it turns, slides and drops each piece with a person's gestures to
// the resting place that leaves the best stack after this piece and the next one; in the
// one-touch types it weighs every suggestion on every page the same way, and the hold, and a
// tool when the coins allow and it pays, turns the pages to the best and touches it, at the pace
// asked for. After a game it writes one line, taps retry for the next game and, after the games
// asked for, ends (and ends early on a screen that does not move on, the packs with no life left):
//   autoplay: game 1 type 2 pack 0 level 0 won rows 17 score 0 stars 1 seconds 182.3 coins 214 paid
//   30
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/autoplay_plan.h"
#include "platform/engine/core/geometry.h"

namespace engine {
class Scene;
}
class Play_view;
struct Result_node;

namespace app {

struct AutoplayResult {
    int type = 0, pack = 0, level = 0;
    bool won = false;
    int rows = 0;
    uint32_t score = 0;
    int stars = 0;         // level-based types
    double seconds = 0;    // game time from the scene's start to its end
    bool finished = true;  // false: the run ended during the game
    uint32_t coins = 0;    // the record's coins when the game ended
    int paid = 0;          // what the level's stars paid at its end
    std::string line() const;
};

struct AutoplaySettings {
    int games = 0;    // games before the run ends (0: on and on)
    int type = -1;    // the game type to choose on the title (-1: the record's, else classic)
    int level = 0;    // 1 to 126: this level of the type, opened in the record (0: the record's)
    double pace = 0;  // seconds per piece in the one-touch types (0: as fast as allowed)
};

class Autoplayer {
public:
    explicit Autoplayer(const AutoplaySettings& settings) : s_(settings) {}
    // Decides and gives this frame's input; `dt` is the frame's time.
    void before_frame(int frame, double dt);
    bool finished() const { return s_.games > 0 && static_cast<int>(results_.size()) >= s_.games; }
    // At the end of the run: a game still going is written as unfinished, with its rows so far.
    void report_unfinished() const;
    const std::vector<AutoplayResult>& results() const { return results_; }

private:
    struct Touch {
        int frame;
        int phase;  // 0 down, 1 move, 2 up
        float x, y;
    };
    // What the one-touch game will do with the piece on show.
    struct Choice {
        enum Act { nothing, set_down, hold, best_block } act = nothing;
        int page = 0, slot = 0;
        int tool = 0;  // 0 none, 1 drill, 2 melt: bought before the touch
        double value = 0;
    };
    void open_asked_level();
    void navigate(const std::string& scene, int frame);
    void play_frame(int frame);
    void play_one_touch(const Play_view& view, int frame);
    Choice choose(const Play_view& view) const;
    void plan_classic(const Play_view& view, int frame);
    void queue(int frame, int phase, float x, float y);
    void tap(int frame, engine::Vec2f at);
    // Frames a person takes between two gestures.
    int gesture_frames() const;
    static constexpr int kTapsBeforeStuck = 5;

    AutoplaySettings s_;
    double dt_ = 1.0 / 60;
    bool level_opened_ = false;
    std::vector<AutoplayResult> results_;
    std::vector<Touch> pending_;
    int wait_until_ = 0;           // no new decision before this frame
    const void* scene_ = nullptr;  // the play scene being played
    // The classic piece planned for, with its row when planned.
    const void* piece_ = nullptr;
    int piece_row_ = -1;
    int target_x_ = 0, target_turn_ = 0;
    bool target_ok_ = false;
    int turns_left_ = 0;
    bool dropped_ = false;
    double piece_since_ = 0;  // game seconds when the piece on show could first be placed
    // The one-touch piece on show: when it came, and the choice made for it on this board.
    bool waiting_ = false;
    Choice choice_;
    bool chosen_ = false;
    Stack chosen_on_;
    char chosen_kind_ = 0;
    bool game_over_ = false;
    int over_at_ = 0;
    uint32_t coins_playing_ = 0;  // the coins in the game's last playing frame
    double game_seconds_ = 0;
    const engine::Scene* last_screen_ = nullptr;  // the screen of the last navigation tap
    int taps_here_ = 0;
};

}  // namespace app
