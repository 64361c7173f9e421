// A picture of what is on screen now, as a sprite: screens that open over another one (the
// pause screen over a game) show it greyed behind their panel.
#pragma once

namespace engine {
class Sprite;
}

// The pixels on screen read into a texture, shown by a sprite at the centre of the view and
// scaled to the view's width. Autoreleased; an empty sprite when nothing can be read.
engine::Sprite* qv_screen_sprite();
