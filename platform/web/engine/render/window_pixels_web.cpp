// The canvas holds exactly the surface's pixels; its place on the page (CSS) stays as the page
// set it. SDL sizes the canvas for device pixels whenever the window's size changes, so this
// is checked at every present: a property read while nothing changed.
#include <emscripten/html5.h>

#include "platform/engine/render/window_pixels.h"

namespace engine {

bool fit_window_pixels(int width, int height) {
    int w = 0, h = 0;
    if (emscripten_get_canvas_element_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    if (w == width && h == height) return false;
    return emscripten_set_canvas_element_size("#canvas", width, height) ==
           EMSCRIPTEN_RESULT_SUCCESS;
}

}  // namespace engine
