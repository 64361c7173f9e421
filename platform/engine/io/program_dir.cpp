#include "platform/engine/io/program_dir.h"

#include <SDL.h>

namespace engine {

std::string program_dir() {
    char* base = SDL_GetBasePath();  // needs no SDL_Init; ends with a separator
    if (!base) return "";
    std::string dir = base;
    SDL_free(base);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace engine
