// The screen factory convention every screen class X (a layer) follows:
//   static QvScene* __scene1() { return qv_scene1<X>("X", &X::qv_clone); }
//   static QvScene* qv_clone() { return __scene1(); }
//   static QvScene* __scene2(const char* file, int line) { return qv_scene2(file, line,
//   &X::qv_clone); }
// Screens derive from QvLayer so that keys and game controllers move the focus between their
// buttons and the back key (Escape, pad B) does what their back button does (qv_focus.h).
#pragma once

#include "framework/qv_focus.h"
#include "framework/qv_init.h"
#include "framework/qv_layout.h"
#include "framework/qv_plist.h"
#include "framework/qv_scene.h"
#include "platform/engine/scene/scene.h"

class QvLayer : public engine::Layer {
public:
    void back_key_clicked() override { QvFocus::shared().back(this); }
    void key_pressed(engine::Key key) override { QvFocus::shared().key(this, key); }
    // Whether the focus ring belongs on this screen now (not while the keys play a game).
    virtual bool shows_focus() const { return true; }

    // The window changed shape. A screen that keeps its state in the record is simply built
    // again from its clone function: that is the default (false). A screen holding more than
    // the record (a game in progress) moves its nodes for the new view itself and returns true.
    virtual bool relayout_in_place() { return false; }
    // Called on the rebuilt layer with the one it replaces, for what the record does not hold
    // but a player would miss (the help page being read, say).
    virtual void take_over_from(QvLayer* /*previous*/) {}
    // A screen whose layout is part of what it holds (the play screen: its board's height comes
    // from the view) keeps the view it was built for while it is on the stack: a window that
    // changes shape then shows that view whole, scaled to fit, and nothing is rebuilt.
    virtual bool keeps_its_view() const { return false; }
    // The narrowest view, in design points, the screen's parts fit as drawn (most are drawn
    // side by side for the reference phone's qv::kReferenceWidth): on a narrower view (a taller
    // phone) it is built for a view that wide and shown scaled down whole (qv::narrow_fit)
    // rather than losing its sides. 0: the screen fits any width.
    virtual float narrowest_view() const { return 0; }
    // The view the screen was built for: the one on show, or the wider one of a narrow fit.
    // Nodes a screen makes after its init() are placed in it (qv::ScopedView).
    const qv::ViewFacts& built_view() const { return built_view_; }

private:
    friend void qv_build_for_view(QvLayer* layer, void (*build)(QvLayer*));
    qv::ViewFacts built_view_;
};

// Runs `build` (the layer's init) for the view the layer is to be built for, and fits the layer
// to the view on show; a scaled screen's full-screen pictures that `build` left as they were
// then cover the whole view.
void qv_build_for_view(QvLayer* layer, void (*build)(QvLayer*));

// Builds screen X's scene: drops frames no longer in use, makes the layer and its scene (which
// becomes the bottom of the stack when the stack is empty), runs the layer's init(), and gives
// it the keys, the back key and the focus ring.
template <class X>
QvScene* qv_scene1(const char* name, QvCloneFunc clone) {
    qv_plist_remove_unused_png1();
    X* layer = new X();
    QvScene* scene = QvScene::create(name, layer, clone);
    qv_set_first_scene_stack_item(scene);
    scene->add_child(layer);
    qv_build_for_view(layer, [](QvLayer* l) { static_cast<X*>(l)->init(); });
    layer->autorelease();
    layer->set_back_key_enabled(true);
    layer->set_keys_enabled(true);
    QvFocusRing::add_to(scene);
    return scene;
}

// The navigation entry of a screen: framework start-up, the calling site, the version check,
// then the screen's scene.
inline QvScene* qv_scene2(const char* file, int line, QvCloneFunc clone) {
    qv_init();
    qv_set_last_scene_site(file, line);
    qv_show_version(kQvVersionMajor, kQvVersionMinor);
    return qv_get_launch_scene(clone);
}
