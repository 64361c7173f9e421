/*
 * Ignores both arguments and reports false, leaving everything as it was.
 */
#include "platform/engine/render/window_pixels.h"

namespace engine {

bool fit_window_pixels(int, int) {
    return false;
}

}  // namespace engine
