// The fatal-error path with whatever message an asset's fault may carry: the message box's
// text (GBK turned into UTF-8, wrapped to the screen), the exit hooks, the engine's shutdown
// with scenes, sprites and cached pictures alive, and the caches dropped. Instead of ending
// the program the path leaves by an exception, and the next input starts the engine again:
// nothing may be left behind (LeakSanitizer) or used after it went (AddressSanitizer).
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/qv_atexit.h"
#include "framework/qv_report.h"
#include "platform/engine/core/log.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/sprites/sprite.h"
#include "platform/engine/ui/message_box.h"
#include "services/qv_msg.h"

namespace {

struct Left {
    int status;
};

void leave(int status) {
    throw Left{status};
}

size_t g_wrapped = 0;
void present(const char* title, const char* text) {
    g_wrapped += engine::wrap_lines(title, 40).size() + engine::wrap_lines(text, 60).size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_level(engine::LogLevel::Off);
    qv_set_fatal_leave(leave);
    qv_set_msg_presenter(present);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string title = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    engine::Director& director = engine::Director::shared();
    std::string error;
    if (!director.start_headless(64, 64, error)) return 0;
    engine::Image image;
    image.width = image.height = 2;
    image.pixels.assign(16, 0x80);
    engine::Texture* picture =
        engine::TextureCache::shared().add("fuzz.png", engine::Texture::make(std::move(image)));
    engine::SpriteFrameCache::shared().add_frame(
        engine::SpriteFrame::make(picture, engine::Rectf{0, 0, 2, 2}), "fuzz.png");
    engine::Scene* scene = engine::Scene::create();
    scene->add_child(engine::Sprite::create_with_frame_name("fuzz.png"));
    director.run_with_scene(scene);
    director.step_frame(1.0f / 60);
    try {
        qv_report_gbk_fatal(title.c_str(), "%s", text.c_str());
    } catch (const Left& left) {
        if (left.status != 1) __builtin_trap();
    }
    if (director.is_started() || engine::TextureCache::shared().size() != 0) __builtin_trap();
    return 0;
}
