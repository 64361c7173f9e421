/*
 * Drives the one shared Director without a display, so that tests can play the game frame by
 * frame. The constructor starts it, show() puts a scene in, the touch methods inject input, and
 * step() lets frames run so that scenes can react. The object holds no state of its own: director,
 * seed override and autorelease pool are global, so two runs must not overlap. The free functions
 * search or print the node tree, and capture() with pixel_at() reads what was drawn.
 */
#include "tests/support/headless_run.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine/core/ref.h"
#include "services/qv_random.h"

namespace test_support {

using engine::Director;
using engine::Vec2f;

HeadlessRun::HeadlessRun(int width, int height) {
    std::string error;
    Director& d = Director::shared();
    if (d.is_started()) d.shutdown();  // a test that forgot to end its run
    if (!d.start_headless(width, height, error)) {
        std::fprintf(stderr, "headless run: %s\n", error.c_str());
        std::abort();
    }
}

HeadlessRun::~HeadlessRun() {
    qv_clear_seed_override();
    Director::shared().shutdown();
    // Drained after the shutdown, so that objects the closing scenes leave in the pool are
    // released too.
    engine::AutoreleasePool::shared().drain();
}

void HeadlessRun::seed(uint32_t seed) {
    // The override stays in force for every later clock seeding, not just the next, until the
    // destructor clears it.
    qv_seed_override(seed);
}

void HeadlessRun::show(engine::Scene* scene) {
    Director& d = Director::shared();
    // A scene may be queued but not yet running, so both are checked before this one is treated as
    // the first.
    if (d.running_scene() || d.next_scene())
        d.replace_scene(scene);
    else
        d.run_with_scene(scene);
    step();
}

void HeadlessRun::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Director::shared().step_frame(dt);
}

// The condition is tested before each frame and once more after the last: with max_frames 3 it is
// asked after 0, 1, 2 and 3 frames. With 0 it is asked once and nothing moves.
bool HeadlessRun::step_until(const std::function<bool()>& done, int max_frames, float dt) {
    for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        step(1, dt);
    }
    return done();
}

void HeadlessRun::touch_down(Vec2f p, int id) {
    Director::shared().inject_touch_began(id, p);
}
void HeadlessRun::touch_move(Vec2f p, int id) {
    Director::shared().inject_touch_moved(id, p);
}
void HeadlessRun::touch_up(Vec2f p, int id) {
    Director::shared().inject_touch_ended(id, p);
}
void HeadlessRun::touch_cancel(int id) {
    Director::shared().inject_touch_cancelled(id);
}

void HeadlessRun::tap(Vec2f p, int id) {
    touch_down(p, id);
    step();
    touch_up(p, id);
    step();
}

void HeadlessRun::drag(Vec2f from, Vec2f to, int steps, int id) {
    touch_down(from, id);
    step();
    // At least one move is made, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Going from x 100 to 200 in 4 steps gives 125, 150, 175 and 200, so the last move lands
        // on the end point before the release.
        const float t = static_cast<float>(i) / steps;
        touch_move(from + (to - from) * t, id);
        step();
    }
    touch_up(to, id);
    step();
}

void HeadlessRun::back_key() {
    Director::shared().dispatch_back_key();
}

engine::Image HeadlessRun::capture() {
    engine::Image frame;
    std::string error;
    if (!Director::shared().capture_frame(frame, error))
        std::fprintf(stderr, "headless run: %s\n", error.c_str());
    return frame;
}

// The mapping uses the director's present window, so the frame should come from the same run and
// size.
const uint8_t* HeadlessRun::pixel_at(const engine::Image& frame, Vec2f design) {
    const Vec2f px = Director::shared().design_to_pixel(design);
    // Rounding down keeps -0.4 outside as -1, where a plain cast would make it 0 and read the edge
    // pixel.
    const int x = static_cast<int>(std::floor(px.x)), y = static_cast<int>(std::floor(px.y));
    if (frame.empty() || x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
        // Static, because the caller receives a pointer that must outlive this call.
        static const uint8_t kOutside[4] = {0, 0, 0, 0};
        return kOutside;
    }
    return frame.pixel(x, y);
}

bool HeadlessRun::save(const engine::Image& frame, const std::string& path) {
    std::string error;
    if (engine::save_png(path, frame, error)) return true;
    std::fprintf(stderr, "headless run: %s\n", error.c_str());
    return false;
}

// A parent is tested before its children, and children in their stored order, so the first match
// wins when several nodes fit.
engine::Node* find_node(engine::Node* root, const std::function<bool(engine::Node*)>& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (engine::Node* child : root->children())
        if (engine::Node* found = find_node(child, match)) return found;
    return nullptr;
}

engine::Node* find_by_tag(engine::Node* root, int tag) {
    return find_node(root, [tag](engine::Node* n) { return n->tag() == tag; });
}

// The root is const and could not be returned as a mutable node, so the search begins at its
// children.
engine::Node* find_below(const engine::Node* root,
                         const std::function<bool(engine::Node*)>& match) {
    if (!root) return nullptr;
    for (engine::Node* child : root->children())
        if (engine::Node* found = find_node(child, match)) return found;
    return nullptr;
}

}  // namespace test_support

namespace test_support {

static void describe(const engine::Node* node, int depth, std::string& out) {
    int status = 0;
    // The demangled name is allocated with malloc and must be freed below; if demangling fails,
    // the raw type name is printed instead.
    char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    char line[256];
    std::snprintf(line, sizeof line, "%*s%s tag=%d pos=(%.1f,%.1f) size=(%.1f,%.1f) z=%d%s%s\n",
                  depth * 2, "", status == 0 && name ? name : typeid(*node).name(), node->tag(),
                  node->position().x, node->position().y, node->content_size().x,
                  node->content_size().y, node->z_order(), node->is_visible() ? "" : " hidden",
                  node->is_running() ? "" : " not-running");
    std::free(name);
    out += line;
    for (const engine::Node* child : node->children()) describe(child, depth + 1, out);
}

// A null root gives an empty string.
std::string describe_tree(const engine::Node* root) {
    std::string out;
    if (root) describe(root, 0, out);
    return out;
}

}  // namespace test_support
