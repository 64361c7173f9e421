// The framework's slide transitions. Each scene is drawn inside a clip of its own that moves with
// it, and the edges where the two scenes meet are pulled in by half the gap each, so a strip of
// `gap` points stays uncovered between them while they slide.
#pragma once

#include "platform/engine/scene/transition.h"

class QvTransitionSlide : public engine::TransitionSlideIn {
public:
    // A child of the running scene with this tag is removed when a transition is made.
    static constexpr int kRemovedOverlayTag = 125372543;

    float halfGap() const { return halfGap_; }
    void draw_scenes(engine::DrawList& list, const engine::Affine& parent_world) override;
    void on_enter() override;

protected:
    bool initSlide(float duration, engine::Scene* scene, engine::SlideFrom from, float gap);

private:
    void drawClipped(engine::DrawList& list, const engine::Affine& parent_world,
                     engine::Scene* scene, bool incoming);
    float halfGap_ = 0;
};

// A class name cannot stand in parentheses, so the macro's arguments go bare.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QV_DECLARE_SLIDE(Name)                                                \
    class Name : public QvTransitionSlide {                                   \
    public:                                                                   \
        static Name* create(float duration, engine::Scene* scene, float gap); \
    };
QV_DECLARE_SLIDE(QvTransitionSlideInL)
QV_DECLARE_SLIDE(QvTransitionSlideInR)
QV_DECLARE_SLIDE(QvTransitionSlideInT)
QV_DECLARE_SLIDE(QvTransitionSlideInB)
#undef QV_DECLARE_SLIDE
// NOLINTEND(bugprone-macro-parentheses)
