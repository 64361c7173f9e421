// Pictures, then what a texture does with one: the transparent edges bled and the pixels
// quantised to the 16-bit formats the game draws with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/io/image.h"
#include "platform/engine/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    std::string error;
    if (!engine::decode_image(data, size, image, error)) return 0;
    const size_t pixels = image.pixels.size();
    for (engine::PixelFormat format : {engine::PixelFormat::RGBA4444, engine::PixelFormat::RGB565,
                                       engine::PixelFormat::RGBA8888}) {
        engine::RefPtr<engine::Texture> t = engine::Texture::make(image, format);
        if (!t || t->width() != image.width || t->height() != image.height) __builtin_trap();
    }
    engine::bleed_transparent_edges(image);
    if (image.pixels.size() != pixels) __builtin_trap();
    return 0;
}
