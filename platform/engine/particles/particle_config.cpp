/*
 * Turns a particle property list into a ParticleConfig. load_particle_file() parses the file and
 * passes the root to read_particle_config(), which reads numbers, colours and flags through
 * Reader, then checks ranges, derives the emission rate and unpacks an embedded picture with
 * inflate_bytes(). A failing step returns false with a message in `error`, and the first failure
 * ends the reading. Apart from the particle limit and some form of texture, keys may be missing.
 */
#include "platform/engine/particles/particle_config.h"

#include <zlib.h>

#include <cmath>

namespace engine {

// Inflates in chunks of 32768 bytes until zlib reports the end of the stream. A false return
// leaves `out` empty.
bool inflate_bytes(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out,
                   std::string& error) {
    out.clear();
    if (in.empty()) {
        error = "no compressed data";
        return false;
    }
    z_stream z{};
    // 15 window bits + 32: accept both gzip and zlib headers.
    if (inflateInit2(&z, 15 + 32) != Z_OK) {
        error = "cannot start inflating";
        return false;
    }
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    uint8_t chunk[1 << 15];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        // No progress is possible and the input is used up, so the data stopped before its end
        // mark.
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            error = "compressed data is truncated";
            inflateEnd(&z);
            out.clear();
            return false;
        }
        if (rc != Z_OK && rc != Z_STREAM_END) {
            error =
                std::string("corrupt compressed data (") + (z.msg ? z.msg : "inflate error") + ")";
            inflateEnd(&z);
            out.clear();
            return false;
        }
        const size_t got = sizeof chunk - z.avail_out;
        // Checked before the append, so `out` never exceeds the limit. With a limit of 100000,
        // three full chunks give 98304 bytes; 1696 more fit and 1697 fail.
        if (out.size() + got > limit) {
            error = "compressed data expands beyond " + std::to_string(limit) + " bytes";
            inflateEnd(&z);
            out.clear();
            return false;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_OK && got == 0 && z.avail_in == 0) {
            error = "compressed data is truncated";
            inflateEnd(&z);
            out.clear();
            return false;
        }
    }
    inflateEnd(&z);
    return true;
}

namespace {
// Typed access to the root's keys that puts the name in front of its messages. It holds
// references, so root, name and error must outlive it.
class Reader {
public:
    Reader(const PlistValue& root, const std::string& name, std::string& error)
        : root_(root), name_(name), error_(error) {}

    // A numeric key; missing keeps `out`; present but not a number is an error.
    bool num(const char* key, float& out) {
        const PlistValue* v = root_.find(key);
        if (!v) return true;
        double d = 0;
        // Refuses infinities, NaN and magnitudes above ten million, which also keeps the later
        // casts to int in range.
        if (!v->to_number(d) || !std::isfinite(d) || std::fabs(d) > 1e7) {
            error_ = name_ + ": key \"" + key + "\" is not a number";
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
    // Goes through num(), so a fraction is cut: 2.9 gives 2. Whole numbers within num()'s bound
    // fit a float exactly, so 771 stays 771.
    bool integer(const char* key, int& out) {
        float f = static_cast<float>(out);
        if (!num(key, f)) return false;
        out = static_cast<int>(f);
        return true;
    }
    // Builds four keys from the prefix, such as "startColorRed". A missing component keeps its
    // default, so a colour may be given in part.
    bool color(const char* prefix, Color4f& c) {
        const std::string p = prefix;
        return num((p + "Red").c_str(), c.r) && num((p + "Green").c_str(), c.g) &&
               num((p + "Blue").c_str(), c.b) && num((p + "Alpha").c_str(), c.a);
    }
    bool flag(const char* key, bool& out) {
        const PlistValue* v = root_.find(key);
        if (!v) return true;
        if (!v->to_bool(out)) {
            error_ = name_ + ": key \"" + key + "\" is not a boolean";
            return false;
        }
        return true;
    }
    bool fail(const std::string& what) {
        error_ = name_ + ": " + what;
        return false;
    }

private:
    const PlistValue& root_;
    const std::string& name_;
    std::string& error_;
};
}  // namespace

bool read_particle_config(const PlistValue& root, const std::string& name, ParticleConfig& c,
                          std::string& error) {
    // Resets old settings, so a reused config cannot carry values over. On failure `c` may be
    // partly filled.
    c = ParticleConfig{};
    if (!root.is_dict()) {
        error = name + ": particle file root is not a dictionary";
        return false;
    }
    Reader r(root, name, error);
    float max_particles = 0;
    // num() accepts a missing key, so this one is tested separately.
    if (!root.find("maxParticles")) return r.fail("key \"maxParticles\" is missing");
    int mode = 0, position_type = 0;
    // The chain stops at the first bad key, so its message is not overwritten. Fields go in with
    // their defaults in place: without "finishParticleSize", end_size stays -1, which means the
    // start size.
    const bool ok =
        r.num("maxParticles", max_particles) && r.num("duration", c.duration) &&
        r.num("particleLifespan", c.life) && r.num("particleLifespanVariance", c.life_var) &&
        r.num("angle", c.angle) && r.num("angleVariance", c.angle_var) &&
        r.color("startColor", c.start_color) && r.color("startColorVariance", c.start_color_var) &&
        r.color("finishColor", c.end_color) && r.color("finishColorVariance", c.end_color_var) &&
        r.num("startParticleSize", c.start_size) &&
        r.num("startParticleSizeVariance", c.start_size_var) &&
        r.num("finishParticleSize", c.end_size) &&
        r.num("finishParticleSizeVariance", c.end_size_var) &&
        r.num("rotationStart", c.start_spin) && r.num("rotationStartVariance", c.start_spin_var) &&
        r.num("rotationEnd", c.end_spin) && r.num("rotationEndVariance", c.end_spin_var) &&
        r.num("sourcePositionx", c.source_position.x) &&
        r.num("sourcePositiony", c.source_position.y) &&
        r.num("sourcePositionVariancex", c.position_var.x) &&
        r.num("sourcePositionVariancey", c.position_var.y) &&
        r.integer("positionType", position_type) && r.integer("blendFuncSource", c.blend_src) &&
        r.integer("blendFuncDestination", c.blend_dst) && r.integer("emitterType", mode) &&
        r.num("gravityx", c.gravity.x) && r.num("gravityy", c.gravity.y) &&
        r.num("speed", c.speed) && r.num("speedVariance", c.speed_var) &&
        r.num("radialAcceleration", c.radial_accel) &&
        r.num("radialAccelVariance", c.radial_accel_var) &&
        r.num("tangentialAcceleration", c.tangential_accel) &&
        r.num("tangentialAccelVariance", c.tangential_accel_var) &&
        r.flag("rotationIsDir", c.rotation_is_dir) && r.num("maxRadius", c.start_radius) &&
        r.num("maxRadiusVariance", c.start_radius_var) && r.num("minRadius", c.end_radius) &&
        r.num("minRadiusVariance", c.end_radius_var) &&
        r.num("rotatePerSecond", c.rotate_per_second) &&
        r.num("rotatePerSecondVariance", c.rotate_per_second_var);
    if (!ok) return false;
    if (max_particles < 0 || max_particles > kMaxParticles)
        return r.fail("\"maxParticles\" must lie between 0 and " + std::to_string(kMaxParticles));
    c.max_particles = static_cast<int>(max_particles);
    if (mode != 0 && mode != 1) return r.fail("\"emitterType\" must be 0 (gravity) or 1 (radius)");
    c.mode = static_cast<EmitterMode>(mode);
    if (position_type < 0 || position_type > 2) return r.fail("\"positionType\" must be 0, 1 or 2");
    c.position_type = static_cast<PositionType>(position_type);
    if (c.life < 0 || c.life_var < 0) return r.fail("particle life cannot be negative");
    // Files rarely give a rate: by default the system keeps its pool full over one lifetime.
    c.emission_rate = c.life > 0 ? static_cast<float>(c.max_particles) / c.life : 0;
    if (!r.num("emissionRate", c.emission_rate)) return false;
    if (c.emission_rate < 0) return r.fail("\"emissionRate\" cannot be negative");

    c.texture_file = root.string_or("textureFileName", "");
    if (const PlistValue* data = root.find("textureImageData")) {
        std::vector<uint8_t> packed;
        if (data->is_string()) {
            // An empty string counts as no embedded picture and leaves `packed` empty.
            if (!data->text().empty() && !base64_decode(data->text(), packed))
                return r.fail("\"textureImageData\" is not valid Base64");
        } else if (data->type() == PlistValue::Type::Data) {
            packed = data->data();
        } else {
            return r.fail("\"textureImageData\" is not a string");
        }
        if (!packed.empty()) {
            std::vector<uint8_t> file;
            std::string why;
            // Data that is not compressed at all is taken as the picture file itself.
            const bool gzip = packed.size() > 2 && packed[0] == 0x1f && packed[1] == 0x8b;
            // A zlib header has 8 in the low four bits of its first byte, and its first two bytes
            // form a multiple of 31: 0x78 0x9c is 30876 = 31 * 996. A PNG starts with 0x89, whose
            // low bits are 9, so it is passed on as it is.
            const bool zlib = packed.size() > 2 && (packed[0] & 0x0f) == 8 &&
                              ((packed[0] << 8) | packed[1]) % 31 == 0;
            const bool compressed = gzip || zlib;
            if (compressed && !inflate_bytes(packed, kMaxImageFileBytes, file, why))
                return r.fail("\"textureImageData\": " + why);
            if (!compressed) file = std::move(packed);
            if (!decode_image(file.data(), file.size(), c.embedded_image, why))
                return r.fail("\"textureImageData\": " + why);
        }
    }
    // One source is enough; when both are given, both are kept in the config.
    if (c.texture_file.empty() && c.embedded_image.empty())
        return r.fail("no texture (neither \"textureFileName\" nor \"textureImageData\")");
    return true;
}

bool load_particle_file(const std::string& path, ParticleConfig& out, std::string& error) {
    PlistValue root;
    if (!load_plist_file(path, root, error)) return false;
    // The path serves as the name, so messages point to the file.
    return read_particle_config(root, path, out, error);
}

}  // namespace engine
