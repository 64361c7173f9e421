// Building one sprite sheet: frames rendered, trimmed, packed into one PNG and
// described by a property list in format 2.
#pragma once

#include <string>
#include <vector>

#include "tools/assetc/image.h"
#include "tools/assetc/svg_frames.h"

namespace assetc {

// Design canvas of the reference phone and the sheet space that the game's
// position lookup maps onto the visible area (x from 24 over 720, y over 1024).
constexpr double kCanvasW = 768, kCanvasH = 1280;
constexpr double kSheetH = 1024;
constexpr double kSheetFromScreenY = kSheetH / kCanvasH;  // 0.8

struct PlacedFrame {
    std::string name;
    Image image;                        // trimmed (or exact) pixels
    double offset_x = 0, offset_y = 0;  // centre of the image relative to the source centre, y up
    double source_w = 0, source_h = 0;
    int x = 0, y = 0;  // place in the sheet texture
};

// Works out the trimmed image, offset and source size of every frame of the
// document (see svg_frames.h for the placement rules). Throws on a bad source.
std::vector<PlacedFrame> cut_frames(const SvgDocument& doc, const std::string& source_name);

// Packs the frames into the smallest power-of-two texture that holds them and
// fills in their x, y. Returns the texture; throws when nothing fits 4096².
Image pack_frames(std::vector<PlacedFrame>& frames, const std::string& sheet_name);

std::string sheet_plist(const std::vector<PlacedFrame>& frames, const std::string& texture_file,
                        int texture_w, int texture_h);

}  // namespace assetc
