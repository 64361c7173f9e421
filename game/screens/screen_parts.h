// What the screens outside play share beyond the framework's node helpers: the navigation
// timing, frame sizes from the sheets, the pages' content node and the dimming layer.
#pragma once

#include <string>

#include "framework/qv_nodes.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"

namespace screens {

inline constexpr float kSlide = 0.5f;  // every scene change: seconds and gap points
inline constexpr float kGap = 8;

// Half the width and height the sheet records for a frame.
engine::Vec2f half_size_of(const char* frame);

// A content node as large as `like`, placed by its centre at the middle of the view: the pages
// of the pack and level screens hold their buttons in one.
engine::Node* add_page_holder(engine::Node* page, engine::Node* like);

// The dimming layer (black, invisible until a panel asks for it) over the view.
engine::LayerColor* add_dimming(engine::Node* parent, int z, int tag);

inline engine::Color3b kWhite{255, 255, 255};

// The lives and coins of the top bar (pack and level screens alike, one size on both), made
// anew from the record: the lives on the lives bar, the coins right of the store button's coin.
void show_lives_and_coins(engine::Node* layer, engine::Node* lives_bar, engine::Node* store, int z,
                          int lives_tag, int coins_tag);

}  // namespace screens
