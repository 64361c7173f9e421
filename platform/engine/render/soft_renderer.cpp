#include "platform/engine/render/soft_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/render/span_kernels.h"
#include "platform/engine/render/texture.h"

namespace engine {

namespace {

// One vertex in pixels, y down; u, v in texels.
struct PixelVertex {
    float x, y, u, v;
    Colour c;
};

Plane plane(const PixelVertex& a, const PixelVertex& b, const PixelVertex& c, float fa, float fb,
            float fc, float inv_area) {
    Plane p;
    p.dx = ((fb - fa) * (c.y - a.y) - (fc - fa) * (b.y - a.y)) * inv_area;
    p.dy = ((fc - fa) * (b.x - a.x) - (fb - fa) * (c.x - a.x)) * inv_area;
    p.f0 = fa - p.dx * a.x - p.dy * a.y;
    return p;
}

// A pixel coordinate as a whole number, kept far enough inside int's range that sums of two
// stay there too; not-a-number counts as 0.
inline int pixel_int(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1e8f, 1e8f));
}

// pixel_int(std::ceil(v)) and pixel_int(std::floor(v)) without the library's rounding calls,
// which the baseline x86-64 has no instruction for.
inline int ceil_int(float v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -1e8f, 1e8f);
    const int i = static_cast<int>(v);  // towards zero
    return static_cast<float>(i) < v ? i + 1 : i;
}
inline int floor_int(float v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -1e8f, 1e8f);
    const int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
}

// An edge from `lo` to `hi` (lo.y <= hi.y): x_at gives the x where it crosses the row centre
// yc. Computed from the edge's ends in the same order whichever triangle asks, so two
// triangles sharing an edge split its pixels without a gap or an overlap.
struct Edge {
    float x, y, slope;
    Edge(const PixelVertex& lo, const PixelVertex& hi)
        : x(lo.x), y(lo.y), slope(hi.y != lo.y ? (hi.x - lo.x) / (hi.y - lo.y) : 0.0f) {}
    float x_at(float yc) const { return x + (yc - y) * slope; }
};

// Pixels whose centres lie inside the triangle, within `area`: left edges and top edges
// inside, right and bottom edges outside.
void fill_triangle(const PixelTarget& target, const PixelRect& area, const PixelVertex* tri[3],
                   const SpanSetup& setup, SpanFn fn) {
    const PixelVertex* v[3] = {tri[0], tri[1], tri[2]};
    std::sort(v, v + 3, [](const PixelVertex* a, const PixelVertex* b) {
        return a->y < b->y || (a->y == b->y && a->x < b->x);
    });
    const int row0 = std::max(area.y0, ceil_int(v[0]->y - 0.5f));
    const int row1 = std::min(area.y1, ceil_int(v[2]->y - 0.5f));
    const Edge long_edge(*v[0], *v[2]), upper(*v[0], *v[1]), lower(*v[1], *v[2]);
    for (int j = row0; j < row1; ++j) {
        const float yc = j + 0.5f;
        const float x_long = long_edge.x_at(yc);
        const float x_short = yc < v[1]->y ? upper.x_at(yc) : lower.x_at(yc);
        const float xl = std::min(x_long, x_short), xr = std::max(x_long, x_short);
        const int i0 = std::max(area.x0, ceil_int(xl - 0.5f));
        const int i1 = std::min(area.x1, ceil_int(xr - 0.5f));
        if (i1 <= i0) continue;
        fn(target.pixels + static_cast<size_t>(j) * target.pitch + i0, i1 - i0, setup, i0 + 0.5f,
           yc);
    }
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The pixels a batch may touch: its clip, or the whole target.
PixelRect batch_area(const DrawBatch& batch, const ViewTransform& view, const PixelTarget& t) {
    const PixelRect all{0, 0, t.width, t.height};
    if (!batch.clipped) return all;
    const ClipPixels c = clip_to_pixels(batch.clip, view);
    return intersect(all, PixelRect{c.x0, c.y0, c.x1, c.y1});
}

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t hash_bytes(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const uint8_t*>(data);
    // FNV-1a over the bytes, folded into h.
    uint64_t f = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) f = (f ^ p[i]) * 0x100000001B3ull;
    return mix(h, f);
}

// A rectangle lands on whole pixels: its corner and its size are cut to whole pixels (towards
// zero), and the texture is stretched over exactly those pixels, texel centres on pixel centres.
// `a` and `d` are opposite corners. Empty where it has no size.
PixelRect rect_pixels(const SoftRenderer::Point& a, const SoftRenderer::Point& d) {
    const int x = pixel_int(std::min(a.x, d.x)), y = pixel_int(std::min(a.y, d.y));
    const int w = pixel_int(std::fabs(d.x - a.x)), h = pixel_int(std::fabs(d.y - a.y));
    if (w <= 0 || h <= 0) return {};
    return {x, y, x + w, y + h};
}

// The texture planes of such a rectangle, `whole` its pixels.
void rect_planes(const SoftRenderer::Point& a, const SoftRenderer::Point& d, const PixelRect& whole,
                 int width, int height, SpanSetup& s) {
    // Texture coordinates at the rectangle's left and right, top and bottom pixel edges.
    const bool a_left = a.x <= d.x, a_top = a.y <= d.y;
    const float ul = (a_left ? a.u : d.u) * width;
    const float ur = (a_left ? d.u : a.u) * width;
    const float vt = (a_top ? a.v : d.v) * height;
    const float vb = (a_top ? d.v : a.v) * height;
    s.u.dx = (ur - ul) / (whole.x1 - whole.x0);
    s.u.f0 = ul - whole.x0 * s.u.dx;
    s.v.dy = (vb - vt) / (whole.y1 - whole.y0);
    s.v.f0 = vt - whole.y0 * s.v.dy;
}

// `c` the colour of all four corners.
// `copy`: the texels are the rectangle's own copy at its size, texel for pixel.
void draw_rect(const SoftRenderer::Point& a, const SoftRenderer::Point& d, const Vertex& c,
               const Texels* texels, bool copy, const PixelTarget& target, const PixelRect& box,
               SpanFn fn) {
    const PixelRect whole = rect_pixels(a, d);
    if (whole.empty()) return;
    const PixelRect r = intersect(box, whole);
    if (r.empty()) return;
    SpanSetup s;
    s.factors = factors_of(c.r, c.g, c.b, c.a);
    s.solid = solid_of(s.factors);
    if (texels && copy) {
        s.texels = texels;
        s.u = Plane{static_cast<float>(-whole.x0), 1, 0};
        s.v = Plane{static_cast<float>(-whole.y0), 0, 1};
    } else if (texels) {
        s.texels = texels;
        rect_planes(a, d, whole, texels->width, texels->height, s);
    } else if (s.solid == 0) {
        return;
    }
    for (int j = r.y0; j < r.y1; ++j)
        fn(target.pixels + static_cast<size_t>(j) * target.pitch + r.x0, r.x1 - r.x0, s,
           r.x0 + 0.5f, j + 0.5f);
}

// The first of `first` .. `last` - 1 where `past` holds, `past` going from false to true once.
template <typename F>
int first_where(int first, int last, F past) {
    while (first < last) {
        const int mid = first + (last - first) / 2;
        if (past(mid))
            last = mid;
        else
            first = mid + 1;
    }
    return first;
}

// Sprites at least this wide are asked where they are opaque.
constexpr int kWideSprite = 96;

// What a triangle draws in one band and its state, kept from one triangle to the next.
struct BatchState {
    uint32_t batch = UINT32_MAX;
    Texels texels;
    const SpanKernels* kernels = nullptr;
    SpanFn fn = nullptr;
    bool fetched = false;  // texels of the batch's texture looked up
    bool skip = false;
};

}  // namespace

void SoftRenderer::render(const DrawList& list, const ViewTransform& view,
                          const PixelTarget& target, std::vector<PixelRect>& changed) {
    changed.clear();
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    convert(list, view);
    find_changes(list, view, target, changed);
    // A band of one tile row at a time, cleared and then drawn by every triangle that reaches
    // it: its pixels stay in the cache while they are drawn over and over, instead of every
    // triangle going through the whole area in memory.
    for (const PixelRect& r : changed)
        for (int y = r.y0; y < r.y1; y += kTile) {
            const PixelRect band{r.x0, y, r.x1, std::min(r.y1, y + kTile)};
            draw_band(list, target, band, row_triangles_[static_cast<size_t>(y / kTile)]);
        }
    scaled_.end_frame();
}

const ScaledSprite* SoftRenderer::scaled_copy(const DrawList& list, uint32_t first,
                                              Texture& texture, float scale) {
    const std::vector<uint32_t>& ix = list.indices();
    const Point& a = pixels_[ix[first]];
    const Point& d = pixels_[ix[first + 4]];
    const PixelRect whole = rect_pixels(a, d);
    if (whole.empty()) return nullptr;
    const int w = texture.width(), h = texture.height();
    // The texture's edges of the rectangle, as rect_planes finds them: whole texels only.
    const bool a_left = a.x <= d.x, a_top = a.y <= d.y;
    int left, right, top, bottom;
    auto whole_texel = [](float t, int& out) {
        const float r = std::nearbyint(t);
        out = static_cast<int>(std::clamp(r, -1e8f, 1e8f));
        return std::fabs(t - r) < 1.0f / 256;
    };
    if (!whole_texel((a_left ? a.u : d.u) * w, left) ||
        !whole_texel((a_left ? d.u : a.u) * w, right) ||
        !whole_texel((a_top ? a.v : d.v) * h, top) || !whole_texel((a_top ? d.v : a.v) * h, bottom))
        return nullptr;
    SpriteKey key;
    key.flip_x = left > right;
    key.flip_y = top > bottom;
    key.x0 = std::min(left, right), key.x1 = std::max(left, right);
    key.y0 = std::min(top, bottom), key.y1 = std::max(top, bottom);
    if (key.x0 < 0 || key.y0 < 0 || key.x1 > w || key.y1 > h) return nullptr;
    const int tw = key.x1 - key.x0, th = key.y1 - key.y0;
    key.width = whole.x1 - whole.x0;
    key.height = whole.y1 - whole.y0;
    if (tw <= 0 || th <= 0) return nullptr;
    // Texel for pixel already.
    if (key.width == tw && key.height == th && !key.flip_x && !key.flip_y) return nullptr;
    key.serial = texture.serial();
    key.version = texture.version();
    if (const ScaledSprite* made = scaled_.find(key)) return made;
    // The size the window's scale gives it, cut to whole pixels as rect_pixels cuts it.
    auto at = [scale](int texels, int size) {
        const float exact = static_cast<float>(texels) * scale;
        return static_cast<int>(exact + 1e-3f) == size || static_cast<int>(exact - 1e-3f) == size;
    };
    const bool at_scale = at(tw, key.width) && at(th, key.height);
    if (!scaled_.worth_making(key, at_scale)) return nullptr;
    const uint32_t* pixels = texture.soft_pixels();
    return pixels ? scaled_.make(key, Texels{pixels, w, h, nullptr}) : nullptr;
}

void SoftRenderer::find_changed(const DrawList& list, const ViewTransform& view, int width,
                                int height, std::vector<PixelRect>& changed) {
    changed.clear();
    if (width <= 0 || height <= 0) return;
    convert(list, view);
    // No pixels of ours: the target is known by its size alone.
    static uint32_t nowhere;
    find_changes(list, view, PixelTarget{&nowhere, width, height, width}, changed);
}

// Two triangles as add_quad makes them (a b c, b d c) that form a rectangle upright in the
// window, with the texture upright on it and one colour: drawn as a whole-pixel rectangle.
bool SoftRenderer::is_upright_rect(const DrawList& list, uint32_t first) const {
    const std::vector<uint32_t>& ix = list.indices();
    const uint32_t a = ix[first], b = ix[first + 1], c = ix[first + 2];
    if (ix[first + 3] != b || ix[first + 5] != c) return false;
    const uint32_t d = ix[first + 4];
    const Point &pa = pixels_[a], &pb = pixels_[b], &pc = pixels_[c], &pd = pixels_[d];
    if (!(pa.y == pb.y && pc.y == pd.y && pa.x == pc.x && pb.x == pd.x)) return false;
    if (!(pa.v == pb.v && pc.v == pd.v && pa.u == pc.u && pb.u == pd.u)) return false;
    const std::vector<Vertex>& vs = list.vertices();
    auto same = [](const Vertex& p, const Vertex& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    return same(vs[a], vs[b]) && same(vs[a], vs[c]) && same(vs[a], vs[d]);
}

void SoftRenderer::convert(const DrawList& list, const ViewTransform& view) {
    const std::vector<Vertex>& vertices = list.vertices();
    pixels_.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        pixels_[i] = {(v.x - view.origin.x) * view.scale,
                      view.pixel_height - (v.y - view.origin.y) * view.scale, v.u, v.v};
    }
}

void SoftRenderer::find_changes(const DrawList& list, const ViewTransform& view,
                                const PixelTarget& target, std::vector<PixelRect>& changed) {
    const int tx = (target.width + kTile - 1) / kTile, ty = (target.height + kTile - 1) / kTile;
    const bool same_target =
        valid_ && target.pixels == last_pixels_ && target.width == last_width_ &&
        target.height == last_height_ && view.scale == last_view_.scale &&
        view.origin.x == last_view_.origin.x && view.origin.y == last_view_.origin.y &&
        view.pixel_height == last_view_.pixel_height;
    tiles_x_ = tx;
    tiles_y_ = ty;
    new_hash_.assign(static_cast<size_t>(tx) * ty, 0);
    triangles_.clear();
    row_triangles_.resize(static_cast<size_t>(ty));
    for (std::vector<uint32_t>& row : row_triangles_) row.clear();
    const std::vector<Vertex>& vertices = list.vertices();
    const std::vector<uint32_t>& indices = list.indices();
    const std::vector<DrawBatch>& batches = list.batches();
    for (uint32_t b = 0; b < batches.size(); ++b) {
        const DrawBatch& batch = batches[b];
        const PixelRect area = batch_area(batch, view, target);
        if (area.empty() || batch.index_count == 0) continue;
        uint64_t state = 0;
        if (batch.texture) {
            state = mix(batch.texture->serial(), batch.texture->version());
        }
        state = mix(state, static_cast<uint64_t>(batch.blend) + 1);
        state =
            mix(state, static_cast<uint64_t>(area.x0) << 48 ^ static_cast<uint64_t>(area.y0) << 32 ^
                           static_cast<uint64_t>(area.x1) << 16 ^ area.y1);
        for (uint32_t k = 0; k + 2 < batch.index_count; k += 3) {
            const uint32_t first = batch.first_index + k;
            const bool rect = k + 5 < batch.index_count && is_upright_rect(list, first);
            uint64_t h = state;
            PixelRect bounds;
            if (rect) {
                k += 3;
                // An upright rectangle draws its whole pixels from its texture's corners in
                // its colour, nothing else: one that moves or grows by less than a pixel
                // changes no pixel, and draws nothing again.
                const Point& a = pixels_[indices[first]];
                const Point& d = pixels_[indices[first + 4]];
                bounds = rect_pixels(a, d);
                const Vertex& c = vertices[indices[first]];
                const float corners[4] = {a.u, a.v, d.u, d.v};
                const uint8_t look[6] = {c.r, c.g, c.b, c.a, a.x <= d.x, a.y <= d.y};
                h = hash_bytes(&bounds, sizeof bounds, h);
                h = hash_bytes(corners, sizeof corners, h);
                h = hash_bytes(look, sizeof look, h);
            } else {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t idx = indices[first + c];
                    const Point& p = pixels_[idx];
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                    h = hash_bytes(&vertices[idx], sizeof(Vertex), h);
                }
                if (!(x0 <= x1 && y0 <= y1)) continue;  // not a number somewhere: nothing to draw
                bounds = {floor_int(x0), floor_int(y0), ceil_int(x1) + 1, ceil_int(y1) + 1};
            }
            bounds = intersect(bounds, area);
            if (bounds.empty()) continue;
            const ScaledSprite* scaled = rect && scaled_on_ && batch.texture
                                             ? scaled_copy(list, first, *batch.texture, view.scale)
                                             : nullptr;
            if (scaled) h = mix(h, scaled->id);
            const auto number = static_cast<uint32_t>(triangles_.size());
            triangles_.push_back({first, b, bounds, rect, scaled});
            for (int j = bounds.y0 / kTile; j <= (bounds.y1 - 1) / kTile; ++j) {
                row_triangles_[static_cast<size_t>(j)].push_back(number);
                for (int i = bounds.x0 / kTile; i <= (bounds.x1 - 1) / kTile; ++i) {
                    uint64_t& t = new_hash_[static_cast<size_t>(j) * tx + i];
                    t = mix(t, h);
                }
            }
        }
    }
    // Tiles whose triangles changed, joined into rows of tiles and then into rectangles of
    // equal rows one above the other.
    dirty_.assign(new_hash_.size(), 0);
    size_t dirty_count = 0;
    for (size_t i = 0; i < new_hash_.size(); ++i) {
        dirty_[i] =
            !same_target || tile_hash_.size() != new_hash_.size() || tile_hash_[i] != new_hash_[i];
        dirty_count += dirty_[i];
    }
    tile_hash_.swap(new_hash_);
    valid_ = true;
    last_pixels_ = target.pixels;
    last_width_ = target.width;
    last_height_ = target.height;
    last_view_ = view;
    if (dirty_count == 0) return;
    // Most of the screen: one rectangle costs less than many.
    if (dirty_count * 2 > dirty_.size()) {
        changed.push_back({0, 0, target.width, target.height});
        return;
    }
    std::vector<PixelRect>& open = open_;
    open.clear();
    for (int j = 0; j < ty; ++j) {
        const int y0 = j * kTile, y1 = std::min(target.height, y0 + kTile);
        size_t kept = 0;
        std::vector<PixelRect>& row = row_;
        row.clear();
        for (int i = 0; i < tx;) {
            if (!dirty_[static_cast<size_t>(j) * tx + i]) {
                ++i;
                continue;
            }
            int k = i;
            while (k < tx && dirty_[static_cast<size_t>(j) * tx + k]) ++k;
            row.push_back({i * kTile, y0, std::min(target.width, k * kTile), y1});
            i = k;
        }
        // A run just below an open rectangle of the same width grows it; the others close.
        for (PixelRect& r : row) {
            bool grown = false;
            for (PixelRect& o : open)
                if (o.y1 == y0 && o.x0 == r.x0 && o.x1 == r.x1) {
                    o.y1 = y1;
                    grown = true;
                    break;
                }
            if (!grown) open.push_back(r);
        }
        for (PixelRect& o : open) {
            if (o.y1 == y1)
                open[kept++] = o;
            else
                changed.push_back(o);
        }
        open.resize(kept);
    }
    changed.insert(changed.end(), open.begin(), open.end());
}

namespace {

// Draws triangle `t` of the list inside `box`.
void draw_triangle(const DrawList& list, const std::vector<SoftRenderer::Point>& points,
                   uint32_t first_index, bool rect, const ScaledSprite* scaled,
                   uint32_t batch_number, const PixelRect& box, const PixelTarget& target,
                   BatchState& st) {
    const std::vector<uint32_t>& indices = list.indices();
    const std::vector<Vertex>& vertices = list.vertices();
    const DrawBatch& batch = list.batches()[batch_number];
    if (batch_number != st.batch) {
        st.batch = batch_number;
        st.fn = st.kernels->span(batch.blend);
        st.fetched = false;
        st.texels = Texels{};
    }
    // A rectangle drawn from its copy does not read the texture's own texels: they are fetched
    // (and so kept, or read again) only for what draws from them.
    if (rect && scaled) {
        draw_rect(points[indices[first_index]], points[indices[first_index + 4]],
                  vertices[indices[first_index]], &scaled->texels, true, target, box, st.fn);
        return;
    }
    if (!st.fetched) {
        st.fetched = true;
        st.skip = false;
        if (batch.texture) {
            st.texels.pixels = batch.texture->soft_pixels();
            st.texels.width = batch.texture->width();
            st.texels.height = batch.texture->height();
            st.texels.runs = batch.texture->soft_runs();
            st.skip = !st.texels.pixels;
        }
    }
    if (st.skip) return;
    const Texels& texels = st.texels;
    if (rect) {
        draw_rect(points[indices[first_index]], points[indices[first_index + 4]],
                  vertices[indices[first_index]], texels.pixels ? &texels : nullptr, false, target,
                  box, st.fn);
        return;
    }
    PixelVertex tri[3];
    const PixelVertex* ptr[3];
    for (int c = 0; c < 3; ++c) {
        const uint32_t idx = indices[first_index + c];
        const Vertex& src = vertices[idx];
        const SoftRenderer::Point& p = points[idx];
        tri[c] = PixelVertex{p.x, p.y, p.u * static_cast<float>(texels.width),
                             p.v * static_cast<float>(texels.height),
                             Colour{src.r, src.g, src.b, src.a}};
        ptr[c] = &tri[c];
    }
    const float area2 = (tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) -
                        (tri[2].x - tri[0].x) * (tri[1].y - tri[0].y);
    if (!(std::fabs(area2) > 1e-9f)) return;  // no area (or not a number)
    const float inv = 1.0f / area2;
    SpanSetup s;
    const Colour& c0 = tri[0].c;
    s.varying =
        !(c0.r == tri[1].c.r && c0.g == tri[1].c.g && c0.b == tri[1].c.b && c0.a == tri[1].c.a &&
          c0.r == tri[2].c.r && c0.g == tri[2].c.g && c0.b == tri[2].c.b && c0.a == tri[2].c.a);
    s.factors = factors_of(c0.r, c0.g, c0.b, c0.a);
    s.solid = solid_of(s.factors);
    if (texels.pixels) {
        s.texels = &texels;
        s.u = plane(tri[0], tri[1], tri[2], tri[0].u, tri[1].u, tri[2].u, inv);
        s.v = plane(tri[0], tri[1], tri[2], tri[0].v, tri[1].v, tri[2].v, inv);
    }
    if (s.varying) {
        auto ch = [&](auto get) {
            return plane(tri[0], tri[1], tri[2], static_cast<float>(get(tri[0].c)),
                         static_cast<float>(get(tri[1].c)), static_cast<float>(get(tri[2].c)), inv);
        };
        s.r = ch([](const Colour& c) { return c.r; });
        s.g = ch([](const Colour& c) { return c.g; });
        s.b = ch([](const Colour& c) { return c.b; });
        s.a = ch([](const Colour& c) { return c.a; });
    } else if (!s.texels && s.solid == 0 && batch.blend != BlendMode::Opaque) {
        return;  // fully transparent colour: nothing changes
    }
    fill_triangle(target, box, ptr, s, st.fn);
}

}  // namespace

size_t SoftRenderer::CoreKeyHash::operator()(const CoreKey& k) const {
    uint64_t h = mix(k.serial, k.version);
    h = mix(h,
            static_cast<uint64_t>(static_cast<uint32_t>(k.x0)) << 32 | static_cast<uint32_t>(k.y0));
    h = mix(h,
            static_cast<uint64_t>(static_cast<uint32_t>(k.x1)) << 32 | static_cast<uint32_t>(k.y1));
    return static_cast<size_t>(h);
}

PixelRect SoftRenderer::texel_core(const TexelRuns* runs, uint64_t serial, uint32_t version, int x0,
                                   int y0, int x1, int y1) {
    const CoreKey key{serial, version, x0, y0, x1, y1};
    const auto found = cores_.find(key);
    if (found != cores_.end()) return found->second;
    PixelRect core;
    // The opaque run through the centre texel, and the rows above and below that are opaque
    // all along it.
    const int cx = x0 + (x1 - x0) / 2, cy = y0 + (y1 - y0) / 2;
    int a = 0, b = 0;
    if (runs && runs->opaque_run_at(cx, cy, a, b)) {
        auto holds = [&](int y) {
            int ra = 0, rb = 0;
            return runs->opaque_run_at(cx, y, ra, rb) && ra <= a && rb >= b;
        };
        int top = cy, bottom = cy + 1;
        while (top > y0 && holds(top - 1)) --top;
        while (bottom < y1 && holds(bottom)) ++bottom;
        core = {a, top, b, bottom};
    }
    if (cores_.size() > 4096) cores_.clear();  // sprites come and go: keep the map small
    cores_.emplace(key, core);
    return core;
}

// An upright rectangle in a colour of full alpha, blended normally, paints its source over
// whatever is beneath where every texel its filter reads is opaque (or everywhere, without a
// texture). Its core is those pixels, found with a texel to spare on every side for rounding.
PixelRect SoftRenderer::core_of(const DrawList& list, Triangle& t) {
    if (t.core_known) return t.core;
    t.core_known = true;
    t.core = {};
    if (!t.rect) return t.core;
    const DrawBatch& batch = list.batches()[t.batch];
    const std::vector<uint32_t>& ix = list.indices();
    if (batch.blend != BlendMode::Alpha || list.vertices()[ix[t.first_index]].a != 255)
        return t.core;
    const Point& a = pixels_[ix[t.first_index]];
    const Point& d = pixels_[ix[t.first_index + 4]];
    const PixelRect whole = intersect(rect_pixels(a, d), t.bounds);
    if (whole.empty()) return t.core;
    if (!batch.texture) {
        t.core = whole;
        return t.core;
    }
    if (t.scaled) {
        // The copy lands texel for pixel: its core is the pixels' (copies count apart from
        // textures by the top bit of their number).
        const Texels& c = t.scaled->texels;
        const PixelRect k =
            texel_core(c.runs, t.scaled->id | 1ull << 63, 0, 0, 0, c.width, c.height);
        if (k.empty()) return t.core;
        t.core =
            intersect(whole, {whole.x0 + k.x0, whole.y0 + k.y0, whole.x0 + k.x1, whole.y0 + k.y1});
        if (t.core.empty()) t.core = {};
        return t.core;
    }
    Texture& texture = *batch.texture;
    const int w = texture.width(), h = texture.height();
    if (!texture.soft_pixels() || w <= 0 || h <= 0) return t.core;
    SpanSetup s;
    rect_planes(a, d, rect_pixels(a, d), w, h, s);
    if (!(s.u.dx > 0) || !(s.v.dy > 0)) return t.core;  // mirrored: not worth it
    // The texel column and row a pixel's filter starts from, as the spans find them.
    auto column = [&](int i) { return to_fixed(s.u.at(i + 0.5f, 0.5f) - 0.5f) >> 16; };
    auto row = [&](int j) { return to_fixed(s.v.at(0.5f, j + 0.5f) - 0.5f) >> 16; };
    const int tx0 = std::clamp(column(whole.x0), 0, w - 1);
    const int tx1 = std::clamp(column(whole.x1 - 1) + 2, 1, w);
    const int ty0 = std::clamp(row(whole.y0), 0, h - 1);
    const int ty1 = std::clamp(row(whole.y1 - 1) + 2, 1, h);
    const PixelRect c =
        texel_core(texture.soft_runs(), texture.serial(), texture.version(), tx0, ty0, tx1, ty1);
    if (c.empty()) return t.core;
    // Reads past the picture's edge are clamped to it: a core that reaches the edge goes on.
    const int left = c.x0 == 0 ? INT32_MIN : c.x0 + 1, right = c.x1 == w ? INT32_MAX : c.x1 - 2;
    const int top = c.y0 == 0 ? INT32_MIN : c.y0 + 1, bottom = c.y1 == h ? INT32_MAX : c.y1 - 2;
    t.core.x0 = first_where(whole.x0, whole.x1, [&](int i) { return column(i) >= left; });
    t.core.x1 = first_where(t.core.x0, whole.x1, [&](int i) { return column(i) > right; });
    t.core.y0 = first_where(whole.y0, whole.y1, [&](int j) { return row(j) >= top; });
    t.core.y1 = first_where(t.core.y0, whole.y1, [&](int j) { return row(j) > bottom; });
    if (t.core.empty()) t.core = {};
    return t.core;
}

void SoftRenderer::draw_band(const DrawList& list, const PixelTarget& target, const PixelRect& band,
                             const std::vector<uint32_t>& which) {
    // Pixels that the opaque core of a wide sprite (a background, a panel) will hide need no
    // clearing: a whole screen's worth every frame, where a background covers it all.
    hiders_.clear();
    for (const uint32_t k : which) {
        Triangle& t = triangles_[k];
        if (!t.rect || t.bounds.x1 - t.bounds.x0 < kWideSprite) continue;
        const PixelRect core = intersect(core_of(list, t), band);
        if (!core.empty()) hiders_.push_back(core);
    }
    std::sort(hiders_.begin(), hiders_.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
    for (int j = band.y0; j < band.y1; ++j) {
        uint32_t* row = target.pixels + static_cast<size_t>(j) * target.pitch;
        int x = band.x0;
        for (const PixelRect& h : hiders_) {
            if (j < h.y0 || j >= h.y1 || h.x1 <= x) continue;
            if (h.x0 >= band.x1) break;
            if (h.x0 > x) std::fill(row + x, row + h.x0, 0xFF000000u);
            x = std::max(x, h.x1);
        }
        if (x < band.x1) std::fill(row + x, row + band.x1, 0xFF000000u);
    }
    BatchState state;
    state.kernels = kernels_;
    for (const uint32_t k : which) {
        const Triangle& t = triangles_[k];
        const PixelRect box = intersect(t.bounds, band);
        if (!box.empty())
            draw_triangle(list, pixels_, t.first_index, t.rect, t.scaled, t.batch, box, target,
                          state);
    }
}

}  // namespace engine
