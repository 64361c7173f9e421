// The framework's scenes and the scene stack. Every screen is a QvScene showing exactly one
// layer. The engine keeps its own stack of scenes; the framework keeps a parallel record of it
// (one PUSH_INFO per scene) so that a screen can ask whether a named screen lies below it, pop
// back to it by name, have it rebuilt on the way back, and leave by sliding in the opposite
// direction to the one it came in from. All navigation goes through the functions below.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/scene/scene.h"

// The side from which a new scene enters.
enum SLIDE_ARRAY {
    SLIDE_NORMAL = 0,  // no transition, the scene is switched at once
    SLIDE_LEFT = 1,
    SLIDE_RIGHT = 2,
    SLIDE_TOP = 3,
    SLIDE_BOTTOM = 4,
};
// Left and right swap, top and bottom swap, none stays none.
SLIDE_ARRAY qv_reverse_slide(SLIDE_ARRAY slide);

class QvScene;
using QvCloneFunc = QvScene* (*)();

class QvScene : public engine::Scene {
public:
    // An initialised, autoreleased scene. `name` is not copied: screens pass a literal.
    static QvScene* create(const char* name, engine::Layer* layer, QvCloneFunc clone);
    QvScene(const char* name, engine::Layer* layer, QvCloneFunc clone);
    ~QvScene() override;

    const char* getSceneName() const { return sceneName_; }
    engine::Layer* getSceneLayer() const { return sceneLayer_; }
    QvScene* cloneScene() const { return cloneFunc_ ? cloneFunc_() : nullptr; }
    void needReCreateWhenPop(bool flag) { reCreateWhenPop_ = flag; }
    bool isNeedReCreateWhenPop() const { return reCreateWhenPop_; }
    void setBackSceneClone(QvCloneFunc clone, SLIDE_ARRAY slide, bool global) {
        backSceneClone_ = clone;
        backSceneArray_ = slide;
        globalBackTo_ = global;
    }
    QvCloneFunc getBackSceneCloneSelector() const { return backSceneClone_; }
    SLIDE_ARRAY getBackSceneCloneArray() const { return backSceneArray_; }
    bool isGlobalBackTo() const { return globalBackTo_; }
    bool isNeedBackToNewSceneWhenBackKey() const { return backSceneClone_ != nullptr; }
    QvScene* getBackToScene() const { return backSceneClone_ ? backSceneClone_() : nullptr; }
    // Whether the scene is laid out for the window's present shape; a scene kept below the top,
    // or one on its way in, while the window changed is not.
    bool isLaidOutForView() const;
    void setLaidOutForView();
    // A scene that arrives out of date lays itself out again as soon as it is on top.
    void on_enter_transition_did_finish() override;
    // A screen that keeps its view holds it from its first entrance until it leaves for good.
    void on_enter() override;
    void cleanup() override;

private:
    const char* sceneName_;
    engine::Layer* sceneLayer_;
    QvCloneFunc cloneFunc_;
    bool reCreateWhenPop_ = false;
    QvCloneFunc backSceneClone_ = nullptr;
    SLIDE_ARRAY backSceneArray_ = SLIDE_NORMAL;
    bool globalBackTo_ = false;
    uint64_t viewGeneration_;
    engine::Vec2f builtForSize_, builtForOrigin_;  // the visible area it was laid out for
    bool holdsView_ = false;
};

// One entry of the scene stack.
struct PUSH_INFO {
    SLIDE_ARRAY slide;  // how this entry's scene came in
    float duration;     // seconds of that transition
    float gap;          // points of its gap strip
    QvScene* scene;     // kept only while another entry lies above it; null on the top entry
    std::string name;
};

// Navigation. `duration` in seconds, `gap` in points.
void qv_push_scene_from_normal(QvScene* scene);
void qv_push_scene_from_left(QvScene* scene, float duration, float gap);
void qv_push_scene_from_right(QvScene* scene, float duration, float gap);
void qv_push_scene_from_top(QvScene* scene, float duration, float gap);
void qv_push_scene_from_bottom(QvScene* scene, float duration, float gap);
void qv_replace_scene_from_normal(QvScene* scene);
void qv_replace_scene_from_left(QvScene* scene, float duration, float gap);
void qv_replace_scene_from_right(QvScene* scene, float duration, float gap);
void qv_replace_scene_from_top(QvScene* scene, float duration, float gap);
void qv_replace_scene_from_bottom(QvScene* scene, float duration, float gap);

void __qv_pop_to(const char* file, int line, const char* name, bool recreate, QvScene* scene,
                 SLIDE_ARRAY slide, float duration, float gap);
void __qv_pop_scene(const char* file, int line);
void __qv_pop_scene_to_root(const char* file, int line);
void __qv_pop_scene_to_root_and_recreate(const char* file, int line);

void qv_pop_to_root_and_replace_from_normal(QvScene* scene);
void qv_pop_to_root_and_replace_from_left(QvScene* scene, float duration, float gap);
void qv_pop_to_root_and_replace_from_right(QvScene* scene, float duration, float gap);
void qv_pop_to_root_and_replace_from_top(QvScene* scene, float duration, float gap);
void qv_pop_to_root_and_replace_from_bottom(QvScene* scene, float duration, float gap);
void qv_pop_to_and_replace_from_normal(const char* name, QvScene* scene);
void qv_pop_to_and_replace_from_left(const char* name, QvScene* scene, float duration, float gap);
void qv_pop_to_and_replace_from_right(const char* name, QvScene* scene, float duration, float gap);
void qv_pop_to_and_replace_from_top(const char* name, QvScene* scene, float duration, float gap);
void qv_pop_to_and_replace_from_bottom(const char* name, QvScene* scene, float duration, float gap);

// The window changed shape (the app calls this when the director says so): the layout record
// follows the new view, the screen on top is laid out again at once, and a screen kept below
// it or on its way in is laid out again when it arrives on top.
void qv_relayout_screens();

// Queries and registration.
bool __qv_can_pop_to(const char* name);
engine::Layer* __qv_find_scene_in_statck(const char* name);
void qv_try_pop_scene(engine::Layer* layer);
void qv_reg_back_to_scene(engine::Layer* layer, QvCloneFunc clone, SLIDE_ARRAY slide,
                          const char* name);
void qv_set_first_scene_stack_item(QvScene* scene);
QvScene* qv_get_launch_scene(QvCloneFunc clone);
std::string qv_get_scene_stack_string();
std::vector<std::string> qv_get_scene_stack_name_array();

// The scene the last navigation brought up; buttons of any other scene do nothing.
void qv_setNewestSceneForMenu(QvScene* scene);
QvScene* qv_getNewestSceneForMenu();

// The calling site of the last scene creation (kept for messages; the game passes null, 0).
void qv_set_last_scene_site(const char* file, int line);

namespace qv {
// The stack record, bottom first (read-only view for tests and tools).
const std::vector<PUSH_INFO>& scene_stack();
// Forgets the stack record and the newest scene, for a fresh start in tests.
void reset_scene_stack();
}  // namespace qv
