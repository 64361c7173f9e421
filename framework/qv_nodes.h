// The few lines every screen repeats for each node it adds: a button or a state sprite from a
// sheet frame (at the place its sheet records), a bitmap-font label, each added to a parent.
#pragma once

#include <string>

#include "framework/qv_label_bmfont.h"
#include "framework/qv_menu.h"
#include "framework/qv_sprite.h"
#include "platform/engine/scene/node.h"

// A button from `frame` calling `method` of `target`, added to `parent` with `z` and `tag`.
template <class T>
QvMenu* qv_add_button(T* target, engine::Node* parent, const char* frame,
                      void (T::*method)(QvMenu*), int tag = -1, int z = 0) {
    QvMenu* button =
        QvMenu::create(nullptr, frame, target, menu_new_selector(nullptr, 0, nullptr, method));
    parent->add_child(button, z, tag);
    return button;
}
// The same, added to the target itself.
template <class T>
QvMenu* qv_add_button(T* target, const char* frame, void (T::*method)(QvMenu*), int tag = -1,
                      int z = 0) {
    return qv_add_button(target, target, frame, method, tag, z);
}

QvSprite* qv_add_sprite(engine::Node* parent, const char* frame, int tag = -1, int z = 0);

QvLabelBMFont* qv_add_label(engine::Node* parent, const std::string& text, const char* font,
                            engine::Color3b colour, engine::Vec2f position, int z = 0,
                            int tag = -1);
