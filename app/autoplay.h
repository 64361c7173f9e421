// --autoplay: the game plays itself through the input a person gives it. On the title, the pack
// and the level screens it taps the buttons of the game type, pack and level the record holds. In
// play it touches the board: in the classic type it takes the resting places the placement planner
// finds, picks the one that leaves the best stack, and gets there with the classic gestures (taps
// to turn, a sideways drag, the downward stroke); in the one-touch types it touches the suggestion
// on show that leaves the best stack. After a game it writes one line, taps retry for the next game
// and, after the games asked for, ends (and ends early on a screen that does not move on, the packs
// with no life left):
//   autoplay: game 1 type 2 pack 0 level 0 lost rows 17 score 0 stars 2 seconds 180.0
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/geometry.h"

namespace engine {
class Scene;
}

namespace app {

struct AutoplayResult {
    int type = 0, pack = 0, level = 0;
    bool won = false;
    int rows = 0;
    uint32_t score = 0;
    int stars = 0;         // level-based types
    double seconds = 0;    // game time from the scene's start to its end
    bool finished = true;  // false: the run ended during the game
    std::string line() const;
};

class Autoplayer {
public:
    // `games`: how many games to play before the run ends (0: on and on).
    // `type`: the game type whose title button it presses (-1: the one the record holds, or
    // the classic type when the record holds none yet).
    Autoplayer(int games, int type) : games_(games), type_(type) {}
    // Decides and gives this frame's input; `dt` is the frame's time.
    void before_frame(int frame, double dt);
    bool finished() const { return games_ > 0 && static_cast<int>(results_.size()) >= games_; }
    // At the end of the run: a game still going is written as unfinished, with its rows so far.
    void report_unfinished() const;
    const std::vector<AutoplayResult>& results() const { return results_; }

private:
    struct Touch {
        int frame;
        int phase;  // 0 down, 1 move, 2 up
        float x, y;
    };
    void navigate(const std::string& scene, int frame);
    void play_frame(int frame);
    void plan_classic(int frame);
    void queue(int frame, int phase, float x, float y);
    void tap(int frame, engine::Vec2f at);
    static constexpr int kTapsBeforeStuck = 5;

    int games_;
    int type_;
    std::vector<AutoplayResult> results_;
    std::vector<Touch> pending_;
    int wait_until_ = 0;           // no new decision before this frame
    const void* scene_ = nullptr;  // the play scene being played
    const void* piece_ = nullptr;  // the piece planned for, with its row when planned
    int piece_row_ = -1;
    int target_x_ = 0, target_turn_ = 0;
    bool target_ok_ = false;
    int turns_left_ = 0;
    bool dropped_ = false;
    bool game_over_ = false;
    int over_at_ = 0;
    double game_seconds_ = 0;
    const engine::Scene* last_screen_ = nullptr;  // the screen of the last navigation tap
    int taps_here_ = 0;
};

}  // namespace app
