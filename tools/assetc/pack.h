// Packing images into one texture (sheets and font pages alike).
#pragma once

#include <utility>
#include <vector>

#include "tools/assetc/image.h"

namespace assetc {

// Packs the images into the smallest texture that holds them, sized in 64-pixel
// steps (smallest area first, then the squarer one), with `padding` transparent
// pixels around each, bled with the neighbouring colours. `places` receives the
// top-left corner of every image. Images without pixels take no room. Returns
// an empty image when even 4096 x 4096 is too small.
Image pack_images(const std::vector<const Image*>& images, int padding,
                  std::vector<std::pair<int, int>>& places);

}  // namespace assetc
