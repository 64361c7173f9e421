// Particle files: property list, settings, and the picture they may carry inside (Base64,
// compressed or not).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/io/plist.h"
#include "platform/engine/particles/particle_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::PlistValue root;
    if (!engine::parse_plist(text, "fuzz.plist", root, error)) return 0;
    engine::ParticleConfig particles;
    engine::read_particle_config(root, "fuzz.plist", particles, error);
    return 0;
}
