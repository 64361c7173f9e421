// The asset manifest: every file and frame name the game loads, by section.
// Shared by the asset compiler's final check and the asset tests.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace assetc {

struct Manifest {
    std::map<std::string, std::vector<std::string>> sections;  // "sheets", "frames", ...
    const std::vector<std::string>& operator[](const std::string& section) const {
        static const std::vector<std::string> none;
        auto it = sections.find(section);
        return it == sections.end() ? none : it->second;
    }
};

// Lines are "[section]" headers, names, blanks and "#" comments. Returns false
// when the file cannot be read.
inline bool read_manifest(const std::string& path, Manifest& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line, section;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            out.sections[section];
            continue;
        }
        out.sections[section].push_back(line);
    }
    return true;
}

}  // namespace assetc
