// Picture and sound formats a build ships besides the ones every build reads (PNG pictures,
// WAV and MP3 sounds). The desktop ships those alone (image_formats.cpp); the browser build
// ships its pictures as lossless WebP and its sounds as Ogg Vorbis, which are smaller to
// download (platform/web/engine/io/image_formats_web.cpp). Files keep the names the game asks for
// but for their extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/io/image.h"

namespace engine {

// The name under which this build ships the file asked for as `name` ("image/play.webp" for
// "image/play.png"), or "" when it ships every file under its own name.
std::string shipped_name(const std::string& name);

enum class OtherFormat {
    NotMine,  // the data is in none of this build's other formats
    Decoded,  // `out` holds the picture, `prepared` says whether it is prepared for RGBA4444
    Failed,   // it is, but it is damaged: `error` says why
};
// Decodes picture data in one of this build's other formats.
OtherFormat decode_other_format(const uint8_t* data, size_t size, Image& out, std::string& error,
                                bool& prepared);

}  // namespace engine
