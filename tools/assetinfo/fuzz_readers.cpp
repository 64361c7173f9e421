// libFuzzer target for the readers of outside data: property lists (and the sheets and particle
// settings read from them), .fnt fonts, Base64, compressed data and pictures. The first byte
// picks the reader; the rest is its input. Build with clang; run e.g. `fuzz_readers -max_len=4096`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/bmfont.h"
#include "platform/engine/image.h"
#include "platform/engine/particle_config.h"
#include "platform/engine/plist.h"
#include "platform/engine/sprite_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t which = data[0] % 5;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    switch (which) {
        case 0: {
            engine::PlistValue root;
            if (engine::parse_plist(text, "fuzz.plist", root, error)) {
                engine::SheetInfo sheet;
                engine::read_sheet(root, "fuzz.plist", sheet, error);
                engine::ParticleConfig particles;
                engine::read_particle_config(root, "fuzz.plist", particles, error);
            }
            break;
        }
        case 1: {
            engine::BMFontData font;
            engine::parse_bmfont(text, "fuzz.fnt", font, error);
            break;
        }
        case 2: {
            std::vector<uint8_t> out;
            engine::base64_decode(text, out);
            break;
        }
        case 3: {
            std::vector<uint8_t> in(data + 1, data + size), out;
            engine::inflate_bytes(in, 1 << 20, out, error);
            break;
        }
        default: {
            engine::Image image;
            engine::decode_image(data + 1, size - 1, image, error);
            break;
        }
    }
    return 0;
}
