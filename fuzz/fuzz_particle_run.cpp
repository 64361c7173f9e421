// Particle files, then what the game does with one: a system made from it, run for two
// seconds of frames and drawn each frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/core/log.h"
#include "platform/engine/io/plist.h"
#include "platform/engine/particles/particle_config.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/render/texture.h"

// Runs a particle system built from the input through its life: create, enter, update and draw,
// exit. Input that fails as a property list or as particle settings ends early. Nothing is checked
// about the picture drawn, so a failure shows only as a crash or sanitizer report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_level(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::PlistValue root;
    if (!engine::parse_plist(text, "fuzz.plist", root, error)) return 0;
    engine::ParticleConfig config;
    if (!engine::read_particle_config(root, "fuzz.plist", config, error)) return 0;
    // Made once and shared by all inputs; 4 by 4 pixels of four bytes each, all 0xff.
    static engine::RefPtr<engine::Texture> dot = [] {
        engine::Image image;
        image.width = image.height = 4;
        image.pixels.assign(4 * 4 * 4, 0xff);
        return engine::Texture::make(std::move(image));
    }();
    engine::RefPtr<engine::ParticleSystem> system = engine::ParticleSystem::create(config, dot);
    if (!system) return 0;
    // Seeding from the input's size makes the same input replay the same way.
    system->seed(size);
    system->set_position({384, 640});
    system->on_enter();
    engine::DrawList list;
    for (int frame = 0; frame < 120; ++frame) {
        system->update(1.0f / 60);
        // Emptied each frame so the list does not grow over the 120 frames.
        list.clear();
        system->draw(list, engine::Affine{});
    }
    system->on_exit();
    return 0;
}
