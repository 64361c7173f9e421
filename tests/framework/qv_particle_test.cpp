// Particle templates: read once per file, cloned for every use with the template's settings.
#include "framework/qv_particle.h"

#include <gtest/gtest.h>

#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/texture.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// Checks that clones of one particle template are separate objects which carry the settings of
// their plist and share its texture. Each test runs on the game's own assets, and TearDown clears
// the templates and then the pictures, so a test does not start from what the one before it read.
class Particles : public ::testing::Test {
protected:
    void SetUp() override { fw::use_game_assets(); }
    void TearDown() override {
        qv::clear_particle_templates();
        fw::forget_pictures();
    }
};

TEST_F(Particles, ClonesShareTheTemplatesSettingsAndTexture) {
    engine::ParticleSystem* a = qv_particle_clone("effect/kill_line.plist");
    engine::ParticleSystem* b = qv_particle_clone("effect/kill_line.plist");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->texture(), nullptr);
    EXPECT_EQ(a->texture(), b->texture()) << "one template, one texture";
    // The plist is parsed again straight through the engine, so the clone is compared with the
    // file itself and not with another clone.
    engine::ParticleConfig file;
    std::string error;
    ASSERT_TRUE(engine::load_particle_file(engine::resolve_resource_path("effect/kill_line.plist"),
                                           file, error))
        << error;
    EXPECT_EQ(a->config().max_particles, file.max_particles);
    EXPECT_FLOAT_EQ(a->config().emission_rate, file.emission_rate);
    EXPECT_FLOAT_EQ(a->config().duration, file.duration);
    EXPECT_FLOAT_EQ(a->config().start_size, file.start_size);
    EXPECT_FLOAT_EQ(a->config().life, file.life);
    EXPECT_EQ(a->config().mode, file.mode);
    EXPECT_EQ(a->config().blend_dst, file.blend_dst);
    // A clone is the caller's to change.
    a->set_duration(0.25f);
    // A third clone, taken after the first was set to 0.25, still has the file's duration.
    EXPECT_FLOAT_EQ(qv_particle_clone("effect/kill_line.plist")->duration(), file.duration);
}

TEST_F(Particles, AMissingFileEndsTheProgramNamingIt) {
    // The exit happens in the death test's child process, so the test program itself goes on.
    EXPECT_EXIT(qv_particle_add("effect/none.plist"), ::testing::ExitedWithCode(1),
                "effect/none\\.plist");
}

}  // namespace
