// Reads a built picture back as straight RGBA, top row first, with stb_image: the preview tool
// and the asset tests look at the compiler's output through this one reader. Include it after
// <stb_image.h> (each program builds stb_image's implementation in the file that includes it).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace assetc {

static inline bool read_picture_rgba(const std::string& path, int& width, int& height,
                                     std::vector<unsigned char>& rgba) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace assetc
