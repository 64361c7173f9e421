// The framework-wide table of vertical anchor corrections for bitmap fonts whose glyph boxes sit
// high or low: an ordered map from a font-path fragment to a delta. Empty at start.
#pragma once

#include <string>

// A delta other than 0 enters or replaces the fragment's entry; 0 removes it.
void qv_setFNTanchorDeltaY(const std::string& fragment, float delta);
// The delta of the longest fragment found anywhere inside `fnt` (the first in table order among
// equally long ones); 0 when none matches.
float qv_getFNTanchorDeltaY(const std::string& fnt);

namespace qv {
void clear_fnt_anchor_table();
}
