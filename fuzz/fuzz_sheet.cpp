// Sprite sheets: the property-list reader and the sheet reader on top of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/io/plist.h"
#include "platform/engine/render/sprite_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::PlistValue root;
    if (!engine::parse_plist(text, "fuzz.plist", root, error)) return 0;
    engine::SheetInfo sheet;
    engine::read_sheet(root, "fuzz.plist", sheet, error);
    return 0;
}
