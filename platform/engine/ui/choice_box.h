// What the platform side asks of the system around the game: whether a display is there, and
// the share sheet for a picture. The game's questions themselves are its own in-game dialogs
// (framework/qv_dialog.h), never the system's boxes, which would stop the game's loop.
#pragma once

#include <string>

namespace engine {

// Hands the picture at `path` (a PNG) and the text to the system's share sheet. A browser
// without one for files downloads the picture instead; a desktop has neither.
enum class PictureShared { No, ShareSheet, Downloaded };
PictureShared share_picture(const std::string& text, const std::string& path);

// True while a real display is open (not the dummy or offscreen video driver).
bool has_display();

}  // namespace engine
