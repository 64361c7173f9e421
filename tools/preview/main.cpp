// rainfold-preview ASSET_DIR OUT_DIR: one PNG per screen and window shape.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/preview/canvas.h"

namespace preview {
// Each pair holds the start of the output file names and the function that draws the screen.
// Different functions run at the same time on several threads, so they must not change shared
// state.
std::vector<std::pair<std::string, std::function<void(Canvas&)>>> all_screens();
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rainfold-preview ASSET_DIR OUT_DIR\n");
        return 2;
    }
    // The reference phone (9:16), the design shape (3:5) and a tablet (3:4), each
    // as the part of the 768 x 1280 design area that the no-border policy shows.
    const std::vector<preview::Shape> shapes = {
        {"9x16", 720, 1280}, {"3x5", 768, 1280}, {"3x4", 768, 1024}};
    try {
        preview::Library lib(argv[1]);
        std::filesystem::create_directories(argv[2]);
        int written = 0;
        // Load every font and picture up front: the threads below only read the library.
        for (const char* f : {"MFont/cg-32.fnt", "MFont/cg-64.fnt", "MFont/cg-128.fnt"})
            lib.font(f);
        // Library keeps fonts and pictures in mutable maps, so even its const lookups can change
        // them. A screen that needs another font or picture should have it added here, before the
        // threads start.
        lib.picture("image/privacy_policy.png");
        const auto screens = preview::all_screens();
        // Screens are independent: draw them on a few threads.
        std::vector<std::string> errors(screens.size());
        // Each increment hands an index to exactly one thread, so errors[i] needs no lock. With 10
        // screens and 4 threads, next ends at 14, as every thread takes one index past the end.
        std::atomic<size_t> next{0};
        auto worker = [&] {
            for (size_t i; (i = next++) < screens.size();) {
                try {
                    std::vector<preview::Canvas> canvases;
                    for (const preview::Shape& shape : shapes) {
                        canvases.emplace_back(lib, shape);
                        screens[i].second(canvases.back());
                        std::string path = std::string(argv[2]) + "/" + screens[i].first + "-" +
                                           shape.name + ".png";
                        if (!canvases.back().write(path))
                            throw std::runtime_error(path + ": cannot write");
                    }
                    // Pointers are taken only after the last canvas is added, since growing the
                    // vector can move its elements.
                    std::vector<const preview::Picture*> pics;
                    pics.reserve(canvases.size());
                    for (const auto& c : canvases) pics.push_back(&c.result());
                    std::string all = std::string(argv[2]) + "/" + screens[i].first + "-all.png";
                    if (!preview::write_png(all, preview::side_by_side(pics)))
                        throw std::runtime_error(all + ": cannot write");
                } catch (const std::exception& e) {
                    // An exception leaving a thread would end the whole program, so its text is
                    // stored and the thread takes the next screen.
                    errors[i] = e.what();
                }
            }
        };
        std::vector<std::thread> threads;
        // hardware_concurrency may return 0 when unknown: 0 gives one thread, 16 gives four.
        for (unsigned t = 0; t < std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
             ++t)
            threads.emplace_back(worker);
        // Joining first makes the errors complete before they are read.
        for (auto& t : threads) t.join();
        for (const std::string& e : errors) {
            // Reports the first failure in screen order, not in time.
            if (!e.empty()) throw std::runtime_error(e);
        }
        // The "-all" pictures are not counted.
        written = static_cast<int>(screens.size() * shapes.size());
        std::printf("rainfold-preview: %d pictures in %s\n", written, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rainfold-preview: %s\n", e.what());
        return 1;
    }
    return 0;
}
