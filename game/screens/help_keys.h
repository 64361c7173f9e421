// The help screen's page of keys: what each key does on the menus and in play, or, while a
// game controller is connected, what each of its buttons does. The page is there once the
// player has used a key or a controller (a phone player never sees it).
#pragma once

#include "platform/engine/scene/node.h"

namespace screens {

// Whether the help screen shows the keys page now.
bool help_shows_keys();
// Whether the page describes a controller (one is connected) rather than the keyboard.
bool help_keys_for_controller();

// Fills `holder` (a page's content node, as large as the background) with the card.
void add_keys_card(engine::Node* holder, bool controller);

}  // namespace screens
