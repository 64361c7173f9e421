// The real start-up, headless, with the built assets: what the player's first screen is.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "framework/qv_init.h"
#include "framework/qv_layout.h"
#include "framework/qv_scene.h"
#include "framework/qv_scheduler.h"
#include "game/record/page_data.h"
#include "game/screens/block_main.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/render/texture.h"
#include "tests/framework/fresh_start.h"
#include "tests/game/record/fresh_record.h"
#include "tests/support/headless_run.h"

namespace testing_app {

class TitleRun : public ::testing::Test {
protected:
    // Every test keeps its saved data apart (ctest runs them side by side), starting
    // from a first start unless it saves something before start().
    void SetUp() override { data_dir_ = test_record::fresh_folder("title-data"); }
    // Reads the saved record back from the store file, as the next start would.
    static void reload_saved() { test_record::reload(); }
    // Starts the game in a window of the given pixels and draws its first frame.
    void start(int width = 720, int height = 1280) {
        static bool assets_added = false;
        if (!assets_added) engine::add_resource_directory(RAINFOLD_ASSET_DIR);
        assets_added = true;
        run_ = std::make_unique<test_support::HeadlessRun>(width, height);
        fw::fresh_framework_start(run_->director());
        desktop::install_platform();  // as the program does before start-up
        ASSERT_TRUE(delegate_.application_did_finish_launching());
        run_->step();
    }
    void TearDown() override {
        if (!run_) return;
        run_.reset();
        qv::reset_scene_stack();
        app::release_picture_caches();
    }

    test_support::HeadlessRun& run() { return *run_; }
    QvScene* scene() { return dynamic_cast<QvScene*>(run_->director().running_scene()); }
    std::string scene_name() {
        QvScene* s = scene();
        return s ? s->getSceneName() : "";
    }
    Block_Main* title() {
        return scene() ? dynamic_cast<Block_Main*>(scene()->getSceneLayer()) : nullptr;
    }
    engine::Node* node(int tag) { return title() ? title()->child_by_tag(tag) : nullptr; }
    // Where a node's centre is, in design points (the scene stands at the origin).
    static engine::Vec2f centre(const engine::Node* n) {
        engine::Vec2f size = n->content_size();
        return n->convert_to_world_space({size.x / 2, size.y / 2});
    }
    void tap(const engine::Node* n) { run_->tap(centre(n)); }
    // A point of the sound button's blue ball, below its white speaker, in design points (the
    // button stands at its sheet place, by its centre).
    static engine::Vec2f sound_ball() {
        const engine::Vec2f place = qv_point_of("p1-09.png1");
        return qv_pos(place.x, place.y) - engine::Vec2f{0, qv_size_of("p1-09.png1").y * 0.27f};
    }
    // Frames of 1/60 s until `s` more seconds have passed.
    void seconds(float s) {
        int n = static_cast<int>(s * 60 + 0.5f);
        run_->step(n);
        frames_ += n;
    }
    // Frames until `s` seconds have passed since the title entered (its actions' clock).
    void at(float s) {
        int target = static_cast<int>(s * 60 + 0.5f);
        ASSERT_GE(target, frames_) << "times must go forward";
        run_->step(target - frames_);
        frames_ = target;
    }

    int frames_ = 0;  // frames stepped since start()
    std::filesystem::path data_dir_;
    app::AppDelegate delegate_;
    std::unique_ptr<test_support::HeadlessRun> run_;
};

}  // namespace testing_app
