// Reading an SVG sheet source: its top-level groups are the frames.
//
// Every group with an id is one frame named by that id. How the frame is cut
// out and where the game places it is said by its data-place attribute:
//   screen (default)  trimmed; drawn where it stands on the reference phone
//                     (visible area x 24..744, y 0..1280 of the design canvas)
//   panel:ID          trimmed; keeps its distance to frame ID unscaled (the
//                     screens place such parts relative to their panel)
//   board             trimmed; its recorded point is its screen point as is
//   canvas            trimmed; a picture of the full 768 x 1280 design canvas
//   exact             the rectangle of data-rect="x y w h", margin and all
//                     (frames the code places, scales and rotates itself)
#pragma once

#include <string>
#include <vector>

#include "tools/assetc/image.h"

namespace assetc {

struct FrameSource {
    std::string name;   // the group id, e.g. "p6-05.png"
    std::string place;  // "screen", "panel", "board", "canvas" or "exact"
    std::string panel;  // for "panel": the frame it is placed against
    Rect rect;          // for "exact": the rectangle in canvas pixels
};

class SvgDocument {
public:
    // Throws std::runtime_error with a message naming the file on any problem.
    explicit SvgDocument(const std::string& path);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    const std::vector<FrameSource>& frames() const { return frames_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The frame's group rendered alone onto the whole canvas, `scale` times its size
    // (the icon is drawn once and rendered at every size the desktop asks for).
    Image render(const FrameSource& frame, double scale = 1.0) const;

private:
    std::string path_;
    void* handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<FrameSource> frames_;
};

}  // namespace assetc
