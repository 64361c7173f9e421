// Pictures. What decodes must be as large as its header said and no larger than we allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/io/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    std::string error;
    if (!engine::decode_image(data, size, image, error)) {
        if (!image.empty() || error.empty()) std::abort();
        return 0;
    }
    if (image.width > engine::kMaxImageSide || image.height > engine::kMaxImageSide ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
        std::abort();
    return 0;
}
