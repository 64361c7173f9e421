/*
 * Finds a texture size by trial: candidate sizes are listed, ordered by preference, and given to
 * stb_rect_pack until one holds every image. The images are then copied in, and their colours are
 * bled into the gaps.
 */
#include "tools/assetc/pack.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <algorithm>
#include <cstdlib>

namespace assetc {

Image pack_images(const std::vector<const Image*>& images, int padding,
                  std::vector<std::pair<int, int>>& places) {
    long area = 0;
    int widest = 0, tallest = 0;
    for (const Image* img : images) {
        area += static_cast<long>(img->width + padding) * (img->height + padding);
        widest = std::max(widest, img->width + 2 * padding);
        tallest = std::max(tallest, img->height + 2 * padding);
    }
    std::vector<std::pair<int, int>> sizes;
    for (int w = 64; w <= 4096; w += 64) {
        for (int h = 64; h <= 4096; h += 64) {
            // Discards only sizes that could not work, since the padded images must fit both by
            // extent and by total area.
            if (w >= widest && h >= tallest && static_cast<long>(w) * h >= area)
                sizes.push_back({w, h});
        }
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        long aa = static_cast<long>(a.first) * a.second, ba = static_cast<long>(b.first) * b.second;
        if (aa != ba) return aa < ba;
        // 128 x 128 and 64 x 256 have equal areas, and the square one goes first.
        return std::abs(a.first - a.second) < std::abs(b.first - b.second);
    });
    for (auto [tw, th] : sizes) {
        std::vector<stbrp_rect> rects(images.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            rects[i].id = static_cast<int>(i);
            rects[i].w = images[i]->width + padding;
            rects[i].h = images[i]->height + padding;
        }
        std::vector<stbrp_node> nodes(tw);
        stbrp_context ctx;
        // Each rectangle carries padding on its left and top, and the target is reduced by padding
        // to leave the right and bottom margins. With padding 2, a 10-pixel image at r.x 0 covers
        // columns 2 to 11, and a neighbour at r.x 12 starts at 14.
        stbrp_init_target(&ctx, tw - padding, th - padding, nodes.data(), tw);
        if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) continue;
        Image tex(tw, th);
        places.assign(images.size(), {0, 0});
        for (const stbrp_rect& r : rects) {
            const Image& img = *images[r.id];
            if (img.width == 0 || img.height == 0) continue;
            places[r.id] = {r.x + padding, r.y + padding};
            blit(tex, img, r.x + padding, r.y + padding);
        }
        bleed_edges(tex, padding);
        return tex;
    }
    return {};
}

}  // namespace assetc
