/*
 * Draws two sliding scenes, each within its own clip, and builds the four directional variants. A
 * create function allocates the transition and passes its side and gap to initSlide, which stores
 * half the gap before the base class is initialised. On each draw, draw_scenes picks the order of
 * the scenes and drawClipped turns the side into the one edge to pull in. Every clip is closed
 * before the next scene's is set.
 */
#include "framework/qv_transition.h"

#include "framework/qv_scene.h"
#include "framework/qv_scissor.h"
#include "platform/engine/scene/director.h"

bool QvTransitionSlide::initSlide(float duration, engine::Scene* scene, engine::SlideFrom from,
                                  float gap) {
    // The cast gives null when no scene is running or it is not a QvScene, and then there is no
    // overlay to remove.
    if (QvScene* running = dynamic_cast<QvScene*>(engine::Director::shared().running_scene())) {
        if (engine::Node* overlay = running->child_by_tag(kRemovedOverlayTag)) {
            running->remove_child(overlay, true);
        }
    }
    halfGap_ = gap / 2;
    return init(duration, scene, from);
}

// Which edges each scene pulls in: the incoming scene's edge that faces the outgoing one and
// the outgoing scene's edge that faces the incoming one.
void QvTransitionSlide::drawClipped(engine::DrawList& list, const engine::Affine& parent_world,
                                    engine::Scene* scene, bool incoming) {
    // Returning before the clip is set keeps set and close paired.
    if (!scene) return;
    float left = 0, right = 0, bottom = 0, top = 0;
    const float h = halfGap_;
    // With a gap of 10 and from() Left, the incoming scene loses 5 at its right edge and the
    // outgoing one 5 at its left; the other edges stay at 0.
    switch (from()) {
        case engine::SlideFrom::Left:
            (incoming ? right : left) = h;
            break;
        case engine::SlideFrom::Right:
            (incoming ? left : right) = h;
            break;
        case engine::SlideFrom::Bottom:
            (incoming ? top : bottom) = h;
            break;
        case engine::SlideFrom::Top:
            (incoming ? bottom : top) = h;
            break;
    }
    const bool horizontal = from() == engine::SlideFrom::Left || from() == engine::SlideFrom::Right;
    s_set_clip_rect_full(scene, horizontal, left, right, bottom, top);
    draw_scene(list, parent_world, scene);
    s_close_clip_rect();
}

void QvTransitionSlide::draw_scenes(engine::DrawList& list, const engine::Affine& parent_world) {
    QvScissorStack* clips = QvScissorStack::shareQvScissorStack();
    clips->AssertIsNull();
    // The scene drawn last lies on top, so only the order differs between the branches.
    if (is_in_scene_on_top()) {
        drawClipped(list, parent_world, out_scene(), false);
        drawClipped(list, parent_world, in_scene(), true);
    } else {
        drawClipped(list, parent_world, in_scene(), true);
        drawClipped(list, parent_world, out_scene(), false);
    }
    clips->AssertIsNull();
}

void QvTransitionSlide::on_enter() {
    engine::TransitionSlideIn::on_enter();
    // This runs after the base class has entered, and the is_running test keeps a scene that is
    // already running from being entered twice.
    if (out_scene() && !out_scene()->is_running()) out_scene()->on_enter();
}

// Class and enumerator names cannot stand in parentheses, so the arguments go bare.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QV_DEFINE_SLIDE(Name, side)                                         \
    Name* Name::create(float duration, engine::Scene* scene, float gap) {   \
        Name* t = new Name();                                               \
        if (!t->initSlide(duration, scene, engine::SlideFrom::side, gap)) { \
            t->release();                                                   \
            return nullptr;                                                 \
        }                                                                   \
        t->autorelease();                                                   \
        return t;                                                           \
    }
// On failure the new object is released and null returned; on success it is autoreleased, so a
// caller that wants to keep it must retain it.
QV_DEFINE_SLIDE(QvTransitionSlideInL, Left)
QV_DEFINE_SLIDE(QvTransitionSlideInR, Right)
QV_DEFINE_SLIDE(QvTransitionSlideInT, Top)
QV_DEFINE_SLIDE(QvTransitionSlideInB, Bottom)
#undef QV_DEFINE_SLIDE
// NOLINTEND(bugprone-macro-parentheses)
