/*
 * Carries out navigation between screens. A push or replace is noted in g_stack by record() and
 * given to the director, wrapped in a transition when a slide is asked for. Pops go through
 * __qv_pop_to, which shortens the record and the director's stack step by step, then shows the
 * kept scene, a rebuilt one or a given replacement. The top entry is stored with a null scene
 * pointer, so code that needs the screen on top asks the director for its running scene. Screens
 * built for an earlier view are laid out again on top or on their way back.
 */
#include "framework/qv_scene.h"

#include <cstring>

#include "framework/qv_atexit.h"
#include "framework/qv_focus.h"
#include "framework/qv_layout.h"
#include "framework/qv_report.h"
#include "framework/qv_screen.h"
#include "framework/qv_texts.h"
#include "framework/qv_transition.h"
#include "platform/engine/core/log.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"

namespace {

// The stack never holds more than this many screens.
constexpr size_t kMaxEntries = 12;

// Bottom first. The scene pointers in the entries are plain ones, so an entry does not keep its
// scene alive by itself.
std::vector<PUSH_INFO> g_stack;
QvScene* g_newest = nullptr;
// Calling site of the last scene creation or pop, handed on by the pop-and-replace functions,
// which take no file and line of their own.
const char* g_site_file = nullptr;
int g_site_line = 0;

engine::Director& director() {
    return engine::Director::shared();
}

// Null when nothing runs and also when the running scene is of another kind, so callers must check
// the result.
QvScene* running_qv_scene() {
    return dynamic_cast<QvScene*>(director().running_scene());
}

// Exit (when still on screen) and clean-up for a scene the engine no longer shows.
void retire(engine::Scene* scene) {
    if (!scene) return;
    // on_exit must come before cleanup, and is skipped for a scene that has already left the
    // screen.
    if (scene->is_running()) scene->on_exit();
    scene->cleanup();
}

// At shutdown the scenes kept below the top leave the screen properly.
void retire_kept_scenes(void*) {
    // The top entry normally has a null scene and is passed over here.
    for (PUSH_INFO& e : g_stack) {
        if (e.scene) retire(e.scene);
    }
}

// The transition that brings `scene` in from `slide`, or the scene itself for no slide.
engine::Scene* wrap(SLIDE_ARRAY slide, float duration, engine::Scene* scene, float gap) {
    // With a slide the director is given the transition, not the scene itself, so until it ends
    // the running scene is not the new screen.
    switch (slide) {
        case SLIDE_LEFT:
            return QvTransitionSlideInL::create(duration, scene, gap);
        case SLIDE_RIGHT:
            return QvTransitionSlideInR::create(duration, scene, gap);
        case SLIDE_TOP:
            return QvTransitionSlideInT::create(duration, scene, gap);
        case SLIDE_BOTTOM:
            return QvTransitionSlideInB::create(duration, scene, gap);
        case SLIDE_NORMAL:
            break;
    }
    return scene;
}

// A null name matches no entry, not even one recorded with an empty name.
bool same_name(const std::string& a, const char* b) {
    return b && a == b;
}

// Records a push or a replace; false (with its message) when the record refuses it.
bool record(SLIDE_ARRAY slide, float duration, float gap, const char* name, bool replace) {
    // A push onto 12 entries is refused here; a replace keeps the depth and so is not limited.
    if (!replace && g_stack.size() >= kMaxEntries) {
        qv_report_gbk("", "%s", qv::text::kStackFull);
        return false;
    }
    // The top entry is left out of the search. With A > B > C, the name B is refused because
    // popping to B would become ambiguous, while C is accepted, which lets a screen be replaced by
    // a fresh copy of itself.
    for (size_t i = 0; i + 1 < g_stack.size(); ++i) {
        if (same_name(g_stack[i].name, name)) {
            qv_report_gbk("", "%s%s%s\r\n%s",
                          replace ? qv::text::kCannotReplaceWith : qv::text::kCannotPush, name,
                          qv::text::kAlreadyBelow, qv_get_scene_stack_string().c_str());
            return false;
        }
    }
    QvScene* running = running_qv_scene();
    if (!running) {
        qv_report_gbk(qv::text::kFatalTitle, "%s", qv::text::kNotQvScene);
        return false;
    }
    if (replace) {
        if (g_stack.empty()) return false;
        PUSH_INFO& top = g_stack.back();
        top.name = name ? name : "";
        // A switch without a slide keeps the entrance already recorded, so leaving the screen
        // later still slides back the way the entry first came in.
        if (slide != SLIDE_NORMAL) {
            top.slide = slide;
            top.duration = duration;
            top.gap = gap;
        }
    } else {
        // The screen being covered is remembered in its own entry, from where a pop takes it back;
        // the new top entry starts with null.
        if (!g_stack.empty()) g_stack.back().scene = running;
        g_stack.push_back(PUSH_INFO{slide, duration, gap, nullptr, name ? name : ""});
    }
    return true;
}

// The record is made before the director is told, while the screen being covered is still the
// running one that record() stores.
void push(QvScene* scene, SLIDE_ARRAY slide, float duration, float gap) {
    record(slide, duration, gap, scene->getSceneName(), false);
    director().push_scene(wrap(slide, duration, scene, gap));
    qv_setNewestSceneForMenu(scene);
}

// The top entry is rewritten rather than a new one added, so a later pop still leads to the same
// screen below.
void replace(QvScene* scene, SLIDE_ARRAY slide, float duration, float gap) {
    director().replace_scene(wrap(slide, duration, scene, gap));
    record(slide, duration, gap, scene->getSceneName(), true);
    qv_setNewestSceneForMenu(scene);
}

// `scene` laid out for the present view: itself, moved in place by its layer, or a rebuild
// from its clone function that has taken over from it.
QvScene* laid_out(QvScene* scene) {
    // The cheapest way is tried first: nothing to do, then nodes moved in place, then a rebuild. A
    // caller that gets a different pointer back must put that scene on show itself.
    if (!scene || scene->isLaidOutForView()) return scene;
    auto* layer = dynamic_cast<QvLayer*>(scene->getSceneLayer());
    if (layer && layer->relayout_in_place()) {
        scene->setLaidOutForView();
        return scene;
    }
    QvScene* fresh = scene->cloneScene();
    if (!fresh) {
        scene->setLaidOutForView();  // nothing to rebuild it from: keep it as it is
        return scene;
    }
    auto* fresh_layer = dynamic_cast<QvLayer*>(fresh->getSceneLayer());
    // Done before the caller switches scenes, while the old layer still exists to be read from.
    if (fresh_layer && layer) fresh_layer->take_over_from(layer);
    return fresh;
}

// The screen on top laid out again: the one about to be switched to when there is one, else
// the running one. A transition is left alone; the scene it brings catches up on arrival.
void relayout_top() {
    // Before the first scene shows there is nothing to replace: it catches up when it arrives.
    if (!director().running_scene()) return;
    engine::Scene* next = director().next_scene();
    auto* top = dynamic_cast<QvScene*>(next ? next : director().running_scene());
    if (!top) return;
    QvScene* shown = laid_out(top);
    // The same pointer back means no rebuild was needed, and nothing is switched. SLIDE_NORMAL
    // leaves the recorded slide of the entry untouched.
    if (shown != top) replace(shown, SLIDE_NORMAL, 0, 0);
}

// Points into the record, so it is good only until the bottom entry changes; callers copy it
// before popping.
const char* bottom_name() {
    return g_stack.empty() ? "" : g_stack.front().name.c_str();
}

}  // namespace

SLIDE_ARRAY qv_reverse_slide(SLIDE_ARRAY slide) {
    switch (slide) {
        case SLIDE_LEFT:
            return SLIDE_RIGHT;
        case SLIDE_RIGHT:
            return SLIDE_LEFT;
        case SLIDE_TOP:
            return SLIDE_BOTTOM;
        case SLIDE_BOTTOM:
            return SLIDE_TOP;
        case SLIDE_NORMAL:
            break;
    }
    return SLIDE_NORMAL;
}

// View generation, size and origin are sampled at construction. A later difference in generation
// shows that the screen was built for an earlier view; size and origin are what on_enter() asks
// the director to hold.
QvScene::QvScene(const char* name, engine::Layer* layer, QvCloneFunc clone)
    : sceneName_(name),
      sceneLayer_(layer),
      cloneFunc_(clone),
      viewGeneration_(director().view_generation()),
      builtForSize_(director().visible_size()),
      builtForOrigin_(director().visible_origin()) {}

bool QvScene::isLaidOutForView() const {
    // A scene holding its view shows the view it was built for, whatever the window does.
    return holdsView_ || viewGeneration_ == director().view_generation();
}

// Marks the scene as current without moving anything, so the layout must be done, or deliberately
// given up, before this is called. The size and origin taken at construction stay.
void QvScene::setLaidOutForView() {
    viewGeneration_ = director().view_generation();
}

void QvScene::on_enter_transition_did_finish() {
    engine::Scene::on_enter_transition_did_finish();
    // Which screens a run went through (RAINFOLD_LOG=debug), for bug reports and soak runs.
    engine::log_debug("screen %s", getSceneName());
    // The scheduled function captures nothing: it works on whichever screen is on top when it
    // runs, and checks again whether that one is out of date.
    if (isLaidOutForView()) return;
    // The transition that brought it is still the running scene at this moment: catch up at
    // the start of the next frame.
    schedule_once(
        "qv_relayout", [](float) { relayout_top(); }, 0);
}

// The layout record is brought up to date first, because the screen laid out next is placed by it.
void qv_relayout_screens() {
    qv_set_auto_max_pos_size();
    relayout_top();
}

QvScene::~QvScene() {
    // Covers a scene destroyed while still holding its view. After cleanup() the flag is false and
    // the view is not released twice.
    if (holdsView_) director().release_view(this);
    // A later scene may be made where this one was: it must not find this one's focus.
    QvFocus::shared().forget(this);
}

void QvScene::on_enter() {
    engine::Scene::on_enter();
    auto* layer = dynamic_cast<QvLayer*>(sceneLayer_);
    // A scene covered by another enters again when it comes back, so the flag keeps it from taking
    // a second hold.
    if (holdsView_ || !layer || !layer->keeps_its_view()) return;
    holdsView_ = true;
    director().hold_view(this, builtForSize_, builtForOrigin_);
}

void QvScene::cleanup() {
    if (holdsView_) {
        // The flag is cleared so that the destructor does not release again, and a later
        // on_enter() could take a new hold.
        holdsView_ = false;
        director().release_view(this);
    }
    engine::Scene::cleanup();
}

QvScene* QvScene::create(const char* name, engine::Layer* layer, QvCloneFunc clone) {
    QvScene* scene = new QvScene(name, layer, clone);
    scene->autorelease();
    return scene;
}

// The push and replace variants differ only in the slide they pass. Those without a slide give 0
// for duration and gap, which wrap() does not use for SLIDE_NORMAL.
void qv_push_scene_from_normal(QvScene* s) {
    push(s, SLIDE_NORMAL, 0, 0);
}
void qv_push_scene_from_left(QvScene* s, float d, float g) {
    push(s, SLIDE_LEFT, d, g);
}
void qv_push_scene_from_right(QvScene* s, float d, float g) {
    push(s, SLIDE_RIGHT, d, g);
}
void qv_push_scene_from_top(QvScene* s, float d, float g) {
    push(s, SLIDE_TOP, d, g);
}
void qv_push_scene_from_bottom(QvScene* s, float d, float g) {
    push(s, SLIDE_BOTTOM, d, g);
}
void qv_replace_scene_from_normal(QvScene* s) {
    replace(s, SLIDE_NORMAL, 0, 0);
}
void qv_replace_scene_from_left(QvScene* s, float d, float g) {
    replace(s, SLIDE_LEFT, d, g);
}
void qv_replace_scene_from_right(QvScene* s, float d, float g) {
    replace(s, SLIDE_RIGHT, d, g);
}
void qv_replace_scene_from_top(QvScene* s, float d, float g) {
    replace(s, SLIDE_TOP, d, g);
}
void qv_replace_scene_from_bottom(QvScene* s, float d, float g) {
    replace(s, SLIDE_BOTTOM, d, g);
}

// Pops to the nearest entry named `target_name` below the top. With `scene` given, that scene
// takes the target's place and slides in from `slide`; otherwise the target itself returns,
// rebuilt if `recreate` or its own flag asks for it.
void __qv_pop_to(const char* file, int line, const char* target_name, bool recreate, QvScene* scene,
                 SLIDE_ARRAY slide, float duration, float gap) {
    // The name may point into the record itself, which the pops below shorten.
    const std::string target = target_name ? target_name : "";
    const char* name = target.c_str();
    qv_set_last_scene_site(file, line);
    // Taken before the first pop, so messages show the stack as it was when the call was made.
    std::string stack = qv_get_scene_stack_string();
    // Past this check a match is known to lie below the top, so the loop further down stops before
    // the record runs empty.
    if (!__qv_can_pop_to(name)) {
        qv_report_gbk("", "%s%s\r\n%s", qv::text::kPopToFailed, name, stack.c_str());
        return;
    }
    // Ends up as the entry directly above the target. With A > B > C and target A, C is popped,
    // then B, and `above` is B: the return undoes the slide that first covered A.
    PUSH_INFO above = g_stack.back();
    for (;;) {
        g_stack.pop_back();
        director().pop_scene();
        if (g_stack.back().name == target) break;
        above = g_stack.back();
    }
    // The scene on screen stays alive until its replacement has been handed over.
    engine::RefPtr<engine::Scene> leaving = director().running_scene();

    if (scene) {
        const char* replacement = scene->getSceneName();
        for (size_t i = 0; i + 1 < g_stack.size(); ++i) {
            if (same_name(g_stack[i].name, replacement)) {
                qv_report_gbk("", "%s%s%s%s\r\n%s", qv::text::kCannotPopTo, name,
                              qv::text::kThenReplaceWith, replacement, stack.c_str());
                return;
            }
        }
        // The kept target will not be shown again, so it is cleaned up before its entry is
        // exchanged for the replacement's.
        retire(g_stack.back().scene);
        g_stack.pop_back();
        g_stack.push_back(PUSH_INFO{slide, duration, gap, scene, replacement ? replacement : ""});
        // Reversed here because the call to wrap() below reverses it again: SLIDE_LEFT becomes
        // SLIDE_RIGHT and then SLIDE_LEFT, the side the caller asked for.
        above.slide = qv_reverse_slide(slide);
        above.duration = duration;
        above.gap = gap;
    }

    QvScene* show = g_stack.back().scene;
    // A rebuild already produces a layout for the present view, so the view check is needed only
    // in the other branch.
    if (!scene && show && (recreate || show->isNeedReCreateWhenPop())) {
        retire(show);
        show = show->cloneScene();
    } else if (!scene && show && !show->isLaidOutForView()) {
        // Kept below while the window changed shape: it comes back laid out for the new one.
        QvScene* fresh = laid_out(show);
        if (fresh != show) {
            retire(show);
            show = fresh;
        }
    }
    // A screen that came in from the right is left by bringing the old one in from the left, with
    // the same duration and gap.
    director().replace_scene(wrap(qv_reverse_slide(above.slide), above.duration, show, above.gap));
    qv_setNewestSceneForMenu(show);
    // The shown scene is on top again, so its pointer is dropped; record() fills it in when
    // another screen covers it.
    g_stack.back().scene = nullptr;
}

void __qv_pop_scene(const char* file, int line) {
    // With a single entry there is nothing to go back to, and the call does nothing.
    if (g_stack.size() >= 2) {
        __qv_pop_to(file, line, g_stack[g_stack.size() - 2].name.c_str(), false, nullptr,
                    SLIDE_NORMAL, 0, 0);
    }
}

void __qv_pop_scene_to_root(const char* file, int line) {
    if (g_stack.size() >= 2) {
        std::string root = bottom_name();
        __qv_pop_to(file, line, root.c_str(), false, nullptr, SLIDE_NORMAL, 0, 0);
    }
}

// Retires the kept root scene and shows a new one from its clone function, so state held in the
// old nodes is not carried over.
void __qv_pop_scene_to_root_and_recreate(const char* file, int line) {
    if (!g_stack.empty()) {
        std::string root = bottom_name();
        __qv_pop_to(file, line, root.c_str(), true, nullptr, SLIDE_NORMAL, 0, 0);
    }
}

namespace {
// Passes on the site stored last, which qv_scene2 sets when the replacement screen is created.
void pop_to_and_replace(const char* name, QvScene* scene, SLIDE_ARRAY slide, float duration,
                        float gap) {
    std::string target = name ? name : "";
    __qv_pop_to(g_site_file, g_site_line, target.c_str(), false, scene, slide, duration, gap);
}
void pop_to_root_and_replace(QvScene* scene, SLIDE_ARRAY slide, float duration, float gap) {
    pop_to_and_replace(bottom_name(), scene, slide, duration, gap);
}
}  // namespace

// The given scene becomes the bottom entry: A > B > C with a new scene D leaves just D.
void qv_pop_to_root_and_replace_from_normal(QvScene* s) {
    pop_to_root_and_replace(s, SLIDE_NORMAL, 0, 0);
}
void qv_pop_to_root_and_replace_from_left(QvScene* s, float d, float g) {
    pop_to_root_and_replace(s, SLIDE_LEFT, d, g);
}
void qv_pop_to_root_and_replace_from_right(QvScene* s, float d, float g) {
    pop_to_root_and_replace(s, SLIDE_RIGHT, d, g);
}
void qv_pop_to_root_and_replace_from_top(QvScene* s, float d, float g) {
    pop_to_root_and_replace(s, SLIDE_TOP, d, g);
}
void qv_pop_to_root_and_replace_from_bottom(QvScene* s, float d, float g) {
    pop_to_root_and_replace(s, SLIDE_BOTTOM, d, g);
}
void qv_pop_to_and_replace_from_normal(const char* n, QvScene* s) {
    pop_to_and_replace(n, s, SLIDE_NORMAL, 0, 0);
}
void qv_pop_to_and_replace_from_left(const char* n, QvScene* s, float d, float g) {
    pop_to_and_replace(n, s, SLIDE_LEFT, d, g);
}
void qv_pop_to_and_replace_from_right(const char* n, QvScene* s, float d, float g) {
    pop_to_and_replace(n, s, SLIDE_RIGHT, d, g);
}
void qv_pop_to_and_replace_from_top(const char* n, QvScene* s, float d, float g) {
    pop_to_and_replace(n, s, SLIDE_TOP, d, g);
}
void qv_pop_to_and_replace_from_bottom(const char* n, QvScene* s, float d, float g) {
    pop_to_and_replace(n, s, SLIDE_BOTTOM, d, g);
}

// The top entry does not count: for A > B > C the answer is true for A and B and false for C.
bool __qv_can_pop_to(const char* name) {
    for (size_t i = 0; i + 1 < g_stack.size(); ++i) {
        if (same_name(g_stack[i].name, name)) return true;
    }
    return false;
}

// Searches from the bottom and returns the layer, or null when the name is not found or its scene
// is not at hand.
engine::Layer* __qv_find_scene_in_statck(const char* name) {
    for (size_t i = 0; i < g_stack.size(); ++i) {
        if (i + 1 == g_stack.size()) {
            // The top entry has no scene pointer, so the running scene is asked for its name.
            // During a transition this finds nothing for the top.
            QvScene* running = running_qv_scene();
            if (running && running->getSceneName() && name &&
                std::strcmp(running->getSceneName(), name) == 0) {
                return running->getSceneLayer();
            }
        } else if (same_name(g_stack[i].name, name) && g_stack[i].scene) {
            return g_stack[i].scene->getSceneLayer();
        }
    }
    return nullptr;
}

void qv_try_pop_scene(engine::Layer* layer) {
    // Only the layer directly inside the running scene may go back. While a transition runs, the
    // transition is the running scene, so a back key pressed then is ignored.
    if (!layer || layer->parent() != director().running_scene()) return;
    if (g_stack.size() >= 2) {
        qv_set_last_scene_site(nullptr, 0);
        __qv_pop_scene(nullptr, 0);
        return;
    }
    // At the bottom of the stack there is nothing to pop; the screen goes back only if a scene was
    // registered through qv_reg_back_to_scene.
    QvScene* own = dynamic_cast<QvScene*>(layer->parent());
    if (!own || !own->isNeedBackToNewSceneWhenBackKey()) return;
    QvScene* back = own->getBackToScene();
    if (!back) return;
    // Built by the registered clone function, the scene replaces the bottom entry; slides take
    // half a second with a gap of 8 points.
    switch (own->getBackSceneCloneArray()) {
        case SLIDE_NORMAL:
            qv_replace_scene_from_normal(back);
            break;
        case SLIDE_LEFT:
            qv_replace_scene_from_left(back, 0.5f, 8);
            break;
        case SLIDE_RIGHT:
            qv_replace_scene_from_right(back, 0.5f, 8);
            break;
        case SLIDE_TOP:
            qv_replace_scene_from_top(back, 0.5f, 8);
            break;
        case SLIDE_BOTTOM:
            qv_replace_scene_from_bottom(back, 0.5f, 8);
            break;
    }
}

// Registers where the back key leads from the bottom screen. Without a name it is a global choice
// for whatever screen holds the layer; with one it applies only while that screen is running.
void qv_reg_back_to_scene(engine::Layer* layer, QvCloneFunc clone, SLIDE_ARRAY slide,
                          const char* name) {
    bool named = name && *name;
    QvScene* running = running_qv_scene();
    if (named && !director().running_scene()) return;
    QvScene* own = layer ? dynamic_cast<QvScene*>(layer->parent()) : nullptr;
    if (!own) return;
    // A named registration stays once made, whereas a global one may be overwritten by either
    // kind.
    bool free_slot = !own->isNeedBackToNewSceneWhenBackKey() || own->isGlobalBackTo();
    bool name_fits = !named || (running && running->getSceneName() &&
                                std::strcmp(running->getSceneName(), name) == 0);
    if (free_slot && name_fits) own->setBackSceneClone(clone, slide, !named);
}

// qv_scene1 calls this for every screen it builds; it has an effect only while the record is
// empty.
void qv_set_first_scene_stack_item(QvScene* scene) {
    if (!g_stack.empty() || !scene) return;
    g_stack.push_back(
        PUSH_INFO{SLIDE_NORMAL, 0, 0, nullptr, scene->getSceneName() ? scene->getSceneName() : ""});
    // Static, so the shutdown hook is registered once even if the record is cleared and started
    // again.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        qv_atexit(retire_kept_scenes, nullptr);
    }
}

QvScene* qv_get_launch_scene(QvCloneFunc clone) {
    return clone ? clone() : nullptr;
}

// Names run bottom first, joined as in A > B > C, between the fixed head and tail texts.
std::string qv_get_scene_stack_string() {
    std::string s = qv::text::kStackHead;
    for (size_t i = 0; i < g_stack.size(); ++i) {
        if (i) s += " > ";
        s += g_stack[i].name;
    }
    s += qv::text::kStackTail;
    return s;
}

std::vector<std::string> qv_get_scene_stack_name_array() {
    std::vector<std::string> names;
    names.reserve(g_stack.size());
    for (const PUSH_INFO& e : g_stack) names.push_back(e.name);
    return names;
}

void qv_setNewestSceneForMenu(QvScene* scene) {
    g_newest = scene;
}
QvScene* qv_getNewestSceneForMenu() {
    return g_newest;
}

void qv_set_last_scene_site(const char* file, int line) {
    g_site_file = file;
    g_site_line = line;
}

namespace qv {
// A reference to the live record, so its contents change with the next navigation; copy it to
// compare before and after.
const std::vector<PUSH_INFO>& scene_stack() {
    return g_stack;
}
// Only the record is forgotten: the scenes are neither retired nor removed from the director, and
// the shutdown hook stays registered.
void reset_scene_stack() {
    g_stack.clear();
    g_newest = nullptr;
    g_site_file = nullptr;
    g_site_line = 0;
}
}  // namespace qv
