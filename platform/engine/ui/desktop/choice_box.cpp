#include "platform/engine/ui/choice_box.h"

#include <SDL.h>

#include <cstring>

namespace engine {

bool has_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

PictureShared share_picture(const std::string& /*text*/, const std::string& /*path*/) {
    return PictureShared::No;  // a desktop has no share sheet: the picture is kept in the pictures
                               // folder
}

}  // namespace engine
