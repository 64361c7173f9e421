// Screens for the scene-stack tests: tiny framework screens built by the factory convention,
// each filling the view with its own colour, and a headless director to run them on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/qv_init.h"
#include "framework/qv_plist.h"
#include "framework/qv_scene.h"
#include "framework/qv_scissor.h"
#include "framework/qv_screen.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "tests/framework/framework_fixtures.h"

namespace fw {

inline int& screens_built() {
    static int count = 0;
    return count;
}

// Screen<N> is the screen named "S<N>", painted in a colour of its own, built by the factory
// convention.
template <int N>
class Screen : public QvLayer {
public:
    static QvScene* __scene1() {
        ++screens_built();
        return qv_scene1<Screen>(name(), &Screen::qv_clone);
    }
    static QvScene* qv_clone() { return __scene1(); }
    static const char* name() {
        static const std::string n = "S" + std::to_string(N);
        return n.c_str();
    }
    static engine::Color4b colour() {
        return engine::Color4b{static_cast<uint8_t>(40 + 17 * N),
                               static_cast<uint8_t>(200 - 13 * N),
                               static_cast<uint8_t>(90 + 11 * N), 255};
    }
    void init() {
        engine::LayerColor* paint = engine::LayerColor::create(colour());
        add_child(paint, -1);
    }
};

// A headless 9:16 phone (720 x 1280 pixels: the design area with 24 points cut each side).
class SceneStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv_init();  // the framework's scheduler goes in before anything schedules
        std::string error;
        ASSERT_TRUE(engine::Director::shared().start_headless(720, 1280, error)) << error;
        qv::reset_scene_stack();
        screens_built() = 0;
    }
    void TearDown() override {
        engine::Director::shared().shutdown();
        qv::reset_scene_stack();
    }
    static void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine::Director::shared().step_frame(dt);
    }
    // Starts the stack with screen S<N> as the first scene, shown.
    template <int N>
    void launch() {
        engine::Director::shared().run_with_scene(qv_get_launch_scene(&Screen<N>::qv_clone));
        frames(1);
    }
    static std::string names() {
        std::string s;
        for (const std::string& n : qv_get_scene_stack_name_array())
            s += (s.empty() ? "" : " ") + n;
        return s;
    }
    static QvScene* running() {
        return dynamic_cast<QvScene*>(engine::Director::shared().running_scene());
    }
    ReportCapture capture_;
};

// The same phone with the game's title sheet registered.
class TitleSheetTest : public SceneStackTest {
protected:
    void SetUp() override {
        SceneStackTest::SetUp();
        qv::reset_sheet_registry();
        use_game_assets();
        qv_reg_plist("image/Block_main.plist", -1, -1);
    }
    void TearDown() override {
        SceneStackTest::TearDown();
        forget_pictures();
    }
};

}  // namespace fw
