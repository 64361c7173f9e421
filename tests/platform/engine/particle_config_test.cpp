/*
 * Builds particle property lists as text, parses them with parse_plist and hands the resulting
 * tree to read_particle_config, checking either the filled config or the error. Two tests cover
 * the accepted forms, a gravity emitter naming a texture file and a radius emitter carrying its
 * picture inside the list. The last feeds in one broken list after another, and each must parse as
 * a list so that the refusal comes from the config reader.
 */
#include "platform/engine/particles/particle_config.h"

#include <gtest/gtest.h>

#include "tests/platform/engine/picture_fixtures.h"

namespace {

// std::to_string writes six decimals, so 0.5 becomes 0.500000 and whole numbers such as
// maxParticles also arrive as reals.
std::string key(const char* k, double v) {
    return std::string("<key>") + k + "</key><real>" + std::to_string(v) + "</real>";
}

// A gravity-mode file: the keys a particle editor writes.
std::string gravity_file(const std::string& texture) {
    // The texture argument lands just before the closing tag, after the other keys, so a caller
    // can pass any extra keys there, or an empty string for a list without a texture. The red,
    // green and blue finish colours are left out on purpose of the defaults check: only
    // finishColorAlpha is given.
    return fixtures::plist(
        "<dict>" + key("maxParticles", 50) + key("duration", -1) + key("particleLifespan", 0.5) +
        key("particleLifespanVariance", 0.1) + key("angle", 90) + key("angleVariance", 10) +
        key("speed", 100) + key("speedVariance", 5) + key("gravityx", 0) + key("gravityy", -300) +
        key("radialAcceleration", 1) + key("tangentialAcceleration", 2) + key("startColorRed", 1) +
        key("startColorGreen", 0.5) + key("startColorBlue", 0.25) + key("startColorAlpha", 1) +
        key("finishColorAlpha", 0) + key("startParticleSize", 16) +
        key("startParticleSizeVariance", 4) + key("finishParticleSize", -1) +
        key("rotationStart", 0) + key("rotationEnd", 180) + key("sourcePositionVariancex", 250) +
        "<key>emitterType</key><integer>0</integer>"
        "<key>blendFuncSource</key><integer>770</integer>"
        "<key>blendFuncDestination</key><integer>1</integer>" +
        texture + "</dict>");
}

TEST(ParticleConfig, ReadsGravityModeWithATextureFile) {
    engine::PlistValue root;
    engine::ParticleConfig c;
    std::string error;
    ASSERT_TRUE(
        engine::parse_plist(gravity_file("<key>textureFileName</key><string>spark.png</string>"),
                            "g.plist", root, error));
    ASSERT_TRUE(engine::read_particle_config(root, "g.plist", c, error)) << error;
    EXPECT_EQ(c.mode, engine::EmitterMode::Gravity);
    EXPECT_EQ(c.max_particles, 50);
    EXPECT_EQ(c.duration, -1);
    EXPECT_FLOAT_EQ(c.gravity.y, -300);
    EXPECT_FLOAT_EQ(c.speed, 100);
    EXPECT_FLOAT_EQ(c.start_color.g, 0.5f);
    EXPECT_FLOAT_EQ(c.end_color.a, 0);
    EXPECT_FLOAT_EQ(c.end_color.r, 1) << "colours default to white";
    EXPECT_FLOAT_EQ(c.end_size, -1);
    EXPECT_FLOAT_EQ(c.end_spin, 180);
    EXPECT_FLOAT_EQ(c.position_var.x, 250);
    EXPECT_EQ(c.blend_src, engine::kBlendSrcAlpha);
    EXPECT_EQ(c.blend_dst, engine::kBlendOne);
    // No key gives the rate; it is derived as 50 particles / 0.5 s of life = 100 per second.
    EXPECT_FLOAT_EQ(c.emission_rate, 100) << "max particles over one lifetime";
    EXPECT_EQ(c.texture_file, "spark.png");
    EXPECT_TRUE(c.embedded_image.empty());
}

TEST(ParticleConfig, ReadsRadiusModeWithAnEmbeddedTexture) {
    // Width and height differ, so a reader that swapped them would fail the width check below.
    engine::Image dot = fixtures::solid(4, 2, 0xff8000ff);
    const std::string path = fixtures::out_dir("particles") + "/dot.png";
    fixtures::write_png(path, dot);
    // The same PNG is packed once as gzip and once as zlib; the reader has to accept both
    // wrappers.
    for (bool gzip : {true, false}) {
        const std::string data =
            fixtures::base64(fixtures::compress(fixtures::read_bytes(path), gzip));
        // Here emitterType is a real, while gravity_file writes it as an integer, so both number
        // forms are exercised.
        const std::string xml = fixtures::plist(
            "<dict>" + key("maxParticles", 20) + key("duration", 0.4) + key("particleLifespan", 1) +
            key("maxRadius", 80) + key("maxRadiusVariance", 8) + key("minRadius", 0) +
            key("rotatePerSecond", 360) + key("rotatePerSecondVariance", 30) +
            "<key>emitterType</key><real>1</real><key>textureImageData</key><string>" + data +
            "</string></dict>");
        engine::PlistValue root;
        engine::ParticleConfig c;
        std::string error;
        ASSERT_TRUE(engine::parse_plist(xml, "r.plist", root, error)) << error;
        ASSERT_TRUE(engine::read_particle_config(root, "r.plist", c, error)) << error;
        EXPECT_EQ(c.mode, engine::EmitterMode::Radius);
        EXPECT_FLOAT_EQ(c.duration, 0.4f);
        EXPECT_FLOAT_EQ(c.start_radius, 80);
        EXPECT_FLOAT_EQ(c.end_radius, 0);
        EXPECT_FLOAT_EQ(c.rotate_per_second, 360);
        ASSERT_EQ(c.embedded_image.width, 4);
        // Compares raw pixels after the whole trip: PNG, compression, Base64, property list and
        // back.
        EXPECT_EQ(c.embedded_image.pixels, dot.pixels);
    }
}

TEST(ParticleConfig, BrokenFilesAreRefusedClearly) {
    const std::string png_path = fixtures::out_dir("particles") + "/dot2.png";
    fixtures::write_png(png_path, fixtures::solid(4, 4, 0xffffffff));
    std::vector<uint8_t> packed = fixtures::compress(fixtures::read_bytes(png_path), true);
    // Keeps the first half only: the gzip header is intact but the stream stops before its end.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> flipped = packed;
    // XOR with a non-zero value is certain to change the byte, whatever the compressor put there.
    // The length stays the same, so this case differs from the truncated one, and only the key's
    // name is expected in its message.
    flipped[flipped.size() / 2] ^= 0x5a;
    // These bytes are compressed properly before embedding, so Base64 and unpacking succeed and
    // the refusal comes from the picture step.
    const std::vector<uint8_t> not_png = {'j', 'u', 'n', 'k', ' ', 'd', 'a', 't', 'a'};
    auto embedded = [](const std::string& data) {
        return gravity_file("<key>textureImageData</key><string>" + data + "</string>");
    };
    // Each case pairs a list with a fragment its error must contain. The "bad mode" case repeats
    // emitterType, which gravity_file has already written as 0, so it depends on the later value,
    // 7, being the one that is read.
    struct Case {
        const char* what;
        std::string xml;
        const char* expect;
    } cases[] = {
        {"truncated gzip", embedded(fixtures::base64(cut)), "truncated"},
        {"corrupt gzip", embedded(fixtures::base64(flipped)), "textureImageData"},
        {"not base64", embedded("%%%%"), "not valid Base64"},
        {"not a picture", embedded(fixtures::base64(fixtures::compress(not_png, true))),
         "not a picture"},
        {"no texture", gravity_file(""), "no texture"},
        {"text number",
         fixtures::plist("<dict><key>maxParticles</key><string>many</string></dict>"),
         "\"maxParticles\" is not a number"},
        {"no max", fixtures::plist("<dict><key>duration</key><real>1</real></dict>"),
         "\"maxParticles\" is missing"},
        {"too many", fixtures::plist("<dict>" + key("maxParticles", 1e6) + "</dict>"),
         "must lie between"},
        {"bad mode",
         gravity_file("<key>textureFileName</key><string>a.png</string><key>emitterType</"
                      "key><integer>7</integer>"),
         "\"emitterType\""},
    };
    for (const Case& c : cases) {
        engine::PlistValue root;
        engine::ParticleConfig cfg;
        std::string error;
        // A list that failed here would never reach the reader under test, hence the fatal
        // assertion.
        ASSERT_TRUE(engine::parse_plist(c.xml, "p.plist", root, error)) << c.what << error;
        EXPECT_FALSE(engine::read_particle_config(root, "p.plist", cfg, error)) << c.what;
        // rfind with position 0 can match only at the very start, so this requires the message to
        // begin with the file name.
        EXPECT_EQ(error.rfind("p.plist: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
