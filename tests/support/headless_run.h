// Headless runs of the real engine for tests: a director with no display at a chosen window
// size, frames stepped with a fixed dt, touches injected at design points, nodes found in the
// scene graph, frames captured (and written as PNG for people to look at).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/io/image.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"

namespace test_support {

inline constexpr float kFrameDt = 1.0f / 60;

class HeadlessRun {
public:
    // Starts the director headless with a window of `width` x `height` pixels (the default has
    // the design's proportions at full size). Aborts the test program when SDL cannot start.
    explicit HeadlessRun(int width = 768, int height = 1280);
    // Shuts the director down (scenes exit and clean up, exit hooks run, the pool drains).
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    engine::Director& director() { return engine::Director::shared(); }
    // Every game started from now on seeds its random sequence with `seed` instead of the
    // clock (the program's --seed); the run's end forgets it.
    void seed(uint32_t seed);

    // Runs `scene` (or replaces the running one) and steps one frame so it has entered.
    void show(engine::Scene* scene);
    void step(int frames = 1, float dt = kFrameDt);
    // Steps until `done` answers true or `max_frames` passed; returns whether it did.
    bool step_until(const std::function<bool()>& done, int max_frames, float dt = kFrameDt);

    // Touches at design points; id 0 is the mouse.
    void touch_down(engine::Vec2f point, int id = 0);
    void touch_move(engine::Vec2f point, int id = 0);
    void touch_up(engine::Vec2f point, int id = 0);
    void touch_cancel(int id = 0);
    // Down, one frame, up, one frame.
    void tap(engine::Vec2f point, int id = 0);
    // Down at `from`, `steps` moves (one frame each) to `to`, up.
    void drag(engine::Vec2f from, engine::Vec2f to, int steps = 10, int id = 0);
    void back_key();

    // The current scene drawn now, straight RGBA, top row first.
    engine::Image capture();
    // The colour of the captured pixel under a design point.
    static const uint8_t* pixel_at(const engine::Image& frame, engine::Vec2f design);
    // Writes `frame` to `path`; returns false (with a message on stderr) on failure.
    static bool save(const engine::Image& frame, const std::string& path);
};

// Depth-first search under `root` (root included).
engine::Node* find_node(engine::Node* root, const std::function<bool(engine::Node*)>& match);
engine::Node* find_by_tag(engine::Node* root, int tag);
// The same under a node one may only look at (a play scene's overlay, say), root excluded.
engine::Node* find_below(const engine::Node* root, const std::function<bool(engine::Node*)>& match);
// One line per node, indented by depth: class, tag, position, content size, z, and whether it
// is hidden or not running. For failure messages of screen tests.
std::string describe_tree(const engine::Node* root);
template <class T>
T* find_node_of_type(engine::Node* root) {
    return static_cast<T*>(
        find_node(root, [](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
}

}  // namespace test_support

// Where screenshots of a test run go (inside the build tree).
#ifdef RAINFOLD_TEST_OUTPUT_DIR
inline std::string test_output_path(const std::string& name) {
    return std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/" + name;
}
#endif
