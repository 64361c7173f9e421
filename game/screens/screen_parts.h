// The pieces every screen outside play is made of: buttons and sprites from sheet frames,
// number labels in the bitmap fonts, and the bar of coins and lives with the store and back
// buttons that the pack and level screens share.
#pragma once

#include <string>

#include "framework/qv_label_bmfont.h"
#include "framework/qv_menu.h"
#include "framework/qv_sprite.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"

namespace screens {

inline constexpr float kSlide = 0.5f;  // every scene change: seconds and gap points
inline constexpr float kGap = 8;

// A button from a sheet frame, at the place its sheet records, calling `method` of `layer`.
template <class T>
QvMenu* add_button(T* layer, engine::Node* parent, const char* frame, void (T::*method)(QvMenu*),
                   int tag = -1, int z = 0) {
    QvMenu* button =
        QvMenu::create(nullptr, frame, layer, menu_new_selector(nullptr, 0, nullptr, method));
    parent->add_child(button, z, tag);
    return button;
}
template <class T>
QvMenu* add_button(T* layer, const char* frame, void (T::*method)(QvMenu*), int tag = -1,
                   int z = 0) {
    return add_button(layer, layer, frame, method, tag, z);
}

QvSprite* add_sprite(engine::Node* parent, const char* frame, int tag = -1, int z = 0);

// A label in one of the bitmap fonts.
QvLabelBMFont* add_label(engine::Node* parent, const std::string& text, const char* font,
                         engine::Color3b colour, engine::Vec2f position, int z = 0, int tag = -1);

// Half the width and height the sheet records for a frame.
engine::Vec2f half_size_of(const char* frame);

// A content node as large as `like`, placed by its centre at the middle of the view: the pages
// of the pack and level screens hold their buttons in one.
engine::Node* add_page_holder(engine::Node* page, engine::Node* like);

// The dimming layer (black, invisible until a panel asks for it) over the view.
engine::LayerColor* add_dimming(engine::Node* parent, int z, int tag);

inline engine::Color3b kWhite{255, 255, 255};

}  // namespace screens
