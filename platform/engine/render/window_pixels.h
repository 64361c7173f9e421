// The window's picture when our rasteriser draws it into the window's own surface. A desktop
// window shows the surface as it is. A browser's canvas may hold more pixels than the surface
// (one per device pixel, where the surface has one per point) and would show the surface in its
// corner: it is made to hold the surface's pixels, which the browser stretches over the canvas.
#pragma once

namespace engine {

// Called before each present of a `width` x `height` window surface. True when the window's
// pixels were remade, and so blank: the whole surface must then be shown again.
bool fit_window_pixels(int width, int height);

}  // namespace engine
