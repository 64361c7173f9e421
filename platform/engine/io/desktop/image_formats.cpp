// The desktop ships its pictures as PNG and its sounds as WAV and MP3, under their own names.
#include "platform/engine/io/image_formats.h"

namespace engine {

std::string shipped_name(const std::string&) {
    return {};
}

OtherFormat decode_other_format(const uint8_t*, size_t, Image&, std::string&, bool&) {
    return OtherFormat::NotMine;
}

}  // namespace engine
