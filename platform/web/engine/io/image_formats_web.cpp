// The browser build's own formats: pictures as lossless WebP (a third to a quarter of the PNG's
// bytes, the same pixels), sounds as Ogg Vorbis, which SDL_mixer tells from WAV by their
// content. The page's assets are converted by platform/web/web_assets.sh; a sheet that the
// asset compiler prepared for RGBA4444 says so in the WebP's XMP chunk, as its PNG did in a
// chunk of ours.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "platform/engine/io/image_formats.h"

namespace engine {

namespace {

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool is_webp(const uint8_t* data, size_t size) {
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool says_prepared(const uint8_t* data, size_t size) {
    const WebPData whole{data, size};
    WebPDemuxer* demux = WebPDemux(&whole);
    if (!demux) return false;
    bool prepared = false;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "XMP ", 1, &chunk)) {
        const size_t n = std::strlen(kPreparedText);
        prepared = chunk.chunk.size >= n && std::memcmp(chunk.chunk.bytes, kPreparedText, n) == 0;
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return prepared;
}

}  // namespace

std::string shipped_name(const std::string& name) {
    if (ends_with(name, ".png")) return name.substr(0, name.size() - 4) + ".webp";
    if (ends_with(name, ".wav")) return name.substr(0, name.size() - 4) + ".ogg";
    return {};
}

OtherFormat decode_other_format(const uint8_t* data, size_t size, Image& out, std::string& error,
                                bool& prepared) {
    if (!data || !is_webp(data, size)) return OtherFormat::NotMine;
    out = Image{};
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
        error = "corrupt WebP picture (its header cannot be read)";
        return OtherFormat::Failed;
    }
    if (features.width <= 0 || features.height <= 0 || features.width > kMaxImageSide ||
        features.height > kMaxImageSide) {
        error = "WebP picture of an unacceptable size";
        return OtherFormat::Failed;
    }
    Image image;
    image.resize(features.width, features.height);
    if (!WebPDecodeRGBAInto(data, size, image.pixels.data(), image.pixels.size(),
                            features.width * 4)) {
        error = "corrupt WebP picture";
        return OtherFormat::Failed;
    }
    prepared = says_prepared(data, size);
    out = std::move(image);
    return OtherFormat::Decoded;
}

}  // namespace engine
