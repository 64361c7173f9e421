/*
 * Keeps one process-wide map from font-path fragments to vertical deltas and picks the most
 * specific fragment for a font path.
 */
#include "framework/qv_fnt_anchor.h"

#include <map>

namespace {
std::map<std::string, float>& table() {
    static std::map<std::string, float> entries;
    return entries;
}
}  // namespace

void qv_setFNTanchorDeltaY(const std::string& fragment, float delta) {
    if (delta != 0) {
        table()[fragment] = delta;
    } else {
        table().erase(fragment);
    }
}

float qv_getFNTanchorDeltaY(const std::string& fnt) {
    const std::pair<const std::string, float>* best = nullptr;
    for (const auto& entry : table()) {
        if (fnt.find(entry.first) == std::string::npos) continue;
        // If both "cg" and "cg-32" occur in the path, the 5-character entry wins wherever it
        // stands in the map.
        if (!best || entry.first.size() > best->first.size()) best = &entry;
    }
    return best ? best->second : 0;
}

namespace qv {
void clear_fnt_anchor_table() {
    table().clear();
}
}  // namespace qv
