// The state table behind QvSprite: the record layout, frame timing, callbacks, and the misuse
// that ends the program.
#include "framework/qv_state_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// Eight 8 x 8 frames cut side by side from one 64 x 8 texture. The object owns them and hands out
// plain pointers, so tests declare it before the table and it outlives the table.
class Frames {
public:
    Frames() {
        engine::Image img;
        img.resize(64, 8);
        texture_ = engine::Texture::make(std::move(img), engine::PixelFormat::RGBA8888);
        for (int i = 0; i < 8; ++i) {
            frames_.push_back(engine::SpriteFrame::make(
                texture_, engine::Rectf{static_cast<float>(i * 8), 0, 8, 8}));
        }
    }
    ~Frames() {}
    engine::SpriteFrame* operator[](int i) const { return frames_[static_cast<size_t>(i)]; }

private:
    engine::RefPtr<engine::Texture> texture_;
    std::vector<engine::RefPtr<engine::SpriteFrame>> frames_;
};

// The methods are empty because the tests compare selectors and do not call them. Deriving from
// Ref makes the holds on the target countable.
class Listener : public engine::Ref {
public:
    void on_a(QvSprite*) {}
    void on_b(QvSprite*) {}
};

QvStateTable::Callback cb(Listener* l, void (Listener::*m)(QvSprite*)) {
    return QvStateTable::Callback{l, qv_sprite_selector(m)};
}

TEST(StateTable, FirstStateIsCurrentAndFrameCountsAreKept) {
    Frames f;
    QvStateTable t;
    EXPECT_FALSE(t.hasState());
    // An empty table already counts one record, the unused one at the start.
    EXPECT_EQ(t.recordCount(), 1);
    t.add("a", f[0], 0.1f, {});
    t.add("a", f[1], 0.1f, {});
    t.add("b", f[2], 0.1f, {});
    EXPECT_EQ(t.currentName(), "a");
    EXPECT_EQ(t.currentFrame(), f[0]);
    EXPECT_EQ(t.recordCount(), 6);  // unused record, header a, two frames, header b, one frame
    EXPECT_EQ(t.frameCount("a"), 2);
    EXPECT_EQ(t.frameCount("b"), 1);
    // A null name asks about the current state, which is "a" here.
    EXPECT_EQ(t.frameCount(nullptr), 2);
    EXPECT_EQ(t.frameCount("c"), 0);
    EXPECT_FALSE(t.select("c"));
    EXPECT_EQ(t.currentName(), "a") << "an unknown name changes nothing";
    EXPECT_TRUE(t.select("b"));
    EXPECT_EQ(t.currentFrame(), f[2]);
}

TEST(StateTable, AFrameStepsOnlyOnceElapsedExceedsItsEnd) {
    Frames f;
    QvStateTable t;
    t.add("a", f[0], 0.125f, {});
    t.add("a", f[1], 0.125f, {});
    t.add("a", f[2], 0.125f, {});
    QvStateTable::Callback run;
    EXPECT_FALSE(t.update(0.125f, run)) << "reaching the end time is not enough";
    EXPECT_TRUE(t.update(0.001f, run));
    EXPECT_EQ(t.frameIndex(), 1);
    EXPECT_EQ(t.currentFrame(), f[1]);
    // Elapsed is now 5.126 s, far beyond the last frame's end, yet one update moves one frame at
    // most.
    EXPECT_TRUE(t.update(5.0f, run)) << "a hitch";
    EXPECT_EQ(t.frameIndex(), 2) << "advances one frame only";
    // No time is added, but 5.126 still exceeds the end at 0.375, so the step that was held back
    // happens now and wraps.
    EXPECT_TRUE(t.update(0, run));
    EXPECT_EQ(t.frameIndex(), 0) << "wraps around";
    EXPECT_NEAR(t.elapsed(), 5.126f - 0.375f, 1e-4) << "the state's total is taken off";

    // Selecting the current state again restarts it.
    EXPECT_TRUE(t.update(0, run));
    // The update above moved to frame 1 on the leftover time, so going back to frame 0 with
    // elapsed 0 shows a real restart.
    EXPECT_TRUE(t.select("a"));
    EXPECT_EQ(t.frameIndex(), 0);
    EXPECT_FLOAT_EQ(t.elapsed(), 0);
}

TEST(StateTable, CallbacksOfFramesAndTheWrapAround) {
    Frames f;
    Listener* l = new Listener();
    {
        QvStateTable t;
        t.add("a", f[0], 0.1f, cb(l, &Listener::on_a));
        t.add("a", f[1], 0.1f, {});
        t.add("a", f[2], 0.1f, cb(l, &Listener::on_b));
        // One reference is the test's own and two belong to the frames that carry callbacks.
        EXPECT_EQ(l->reference_count(), 3) << "callback targets are retained";
        QvStateTable::Callback run;
        // Starting with 0.11 keeps elapsed 0.01 past the frame ends at 0.1, 0.2 and 0.3, so the
        // strict comparison does not hang on rounding. The callback handed out is that of the
        // frame being entered.
        ASSERT_TRUE(t.update(0.11f, run));
        EXPECT_FALSE(run) << "frame 1 has no callback";
        ASSERT_TRUE(t.update(0.1f, run));
        EXPECT_EQ(run.selector, qv_sprite_selector(&Listener::on_b));
        ASSERT_TRUE(t.update(0.1f, run));
        EXPECT_EQ(run.selector, qv_sprite_selector(&Listener::on_a))
            << "without a wrap callback the first frame's runs on wrapping";

        t.setWrapCallback("a", cb(l, &Listener::on_b));
        t.setWrapCallback("zz", cb(l, &Listener::on_b));  // unknown: ignored
        // The 0.01 s left over from a wrap carries into the next lap, so three updates of 0.1 make
        // one lap. The second lap shows that the wrap callback stays set after use.
        for (int lap = 0; lap < 2; ++lap) {
            ASSERT_TRUE(t.update(0.1f, run));
            ASSERT_TRUE(t.update(0.1f, run));
            ASSERT_TRUE(t.update(0.1f, run));
            EXPECT_EQ(t.frameIndex(), 0);
            EXPECT_EQ(run.selector, qv_sprite_selector(&Listener::on_b)) << "lap " << lap;
        }
        run = {};  // the callback handed out holds the target while it is kept
        // The test's own reference, two frame callbacks and the wrap callback make four; the one
        // for the unknown state "zz" was not kept.
        EXPECT_EQ(l->reference_count(), 4);
    }
    EXPECT_EQ(l->reference_count(), 1) << "the table lets go of every target";
    l->release();
}

TEST(StateTable, ZeroDelayBecomesAQuarterSecond) {
    Frames f;
    QvStateTable t;
    t.add("a", f[0], 0, {});
    // A negative delay is treated like zero.
    t.add("a", f[1], -1, {});
    std::vector<QvStateTable::FrameCopy> copy = t.frames();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_FLOAT_EQ(copy[0].delay, 0.25f);
    EXPECT_FLOAT_EQ(copy[1].delay, 0.25f);
}

TEST(StateTable, GrowsPastItsFirstCapacity) {
    Frames f;
    QvStateTable t;
    // Single-frame states take two records each, so the table must grow by whole states.
    for (int i = 0; i < 40; ++i) t.add(("s" + std::to_string(i)).c_str(), f[i % 8], 0.1f, {});
    // The unused record plus 40 states of a header and one frame each: 1 + 40 x 2 = 81.
    EXPECT_EQ(t.recordCount(), 81);
    EXPECT_GE(t.capacity(), 82);
    ASSERT_TRUE(t.select("s39"));
    EXPECT_EQ(t.currentFrame(), f[39 % 8]);
}

TEST(StateTable, CopiesListStatesInNameOrderWithTheirOwnDelays) {
    Frames f;
    Listener* l = new Listener();
    {
        QvStateTable t;
        t.add("walk", f[0], 0.2f, {});
        t.add("walk", f[1], 0.3f, cb(l, &Listener::on_a));
        t.add("idle", f[2], 0.5f, {});
        std::vector<QvStateTable::FrameCopy> copy = t.frames();
        ASSERT_EQ(copy.size(), 3u);
        // "walk" was added first, but the copy goes by state name. Within a state the frames keep
        // the order they were added in, so copy[2] is the second "walk" frame.
        EXPECT_EQ(copy[0].state, "idle");
        EXPECT_EQ(copy[1].state, "walk");
        EXPECT_FLOAT_EQ(copy[2].delay, 0.3f);
        EXPECT_EQ(copy[2].frame, f[1]);
        EXPECT_EQ(copy[2].callback.target, l);
    }
    l->release();
}

TEST(StateTable, ThirtyOneCharacterNamesAreAccepted) {
    Frames f;
    QvStateTable t;
    // The longest name the table takes; one character more ends the program, as the death test
    // shows.
    const std::string name(31, 'n');
    t.add(name.c_str(), f[0], 0.1f, {});
    EXPECT_EQ(t.currentName(), name);
}

TEST(StateTableDeath, MisuseEndsTheProgramWithItsMessage) {
    Frames f;
    // The block runs in a child process, so the exit does not end the test run. Both the exit code
    // and the message on stderr must match.
    EXPECT_EXIT(
        {
            QvStateTable t;
            t.add(std::string(32, 'n').c_str(), f[0], 0.1f, {});
        },
        ::testing::ExitedWithCode(1), "text=状态名称长度不动超过31。");
    // select applies the length limit too: an overlong name ends the program, whereas a short
    // unknown one just returns false.
    EXPECT_EXIT(
        {
            QvStateTable t;
            t.add("a", f[0], 0.1f, {});
            t.select(std::string(32, 'n').c_str());
        },
        ::testing::ExitedWithCode(1), "text=状态名称长度不动超过31。");
    // A state's frames lie together behind its header, so "a" cannot take another frame once "b"
    // has been started.
    EXPECT_EXIT(
        {
            QvStateTable t;
            t.add("a", f[0], 0.1f, {});
            t.add("b", f[1], 0.1f, {});
            t.add("a", f[2], 0.1f, {});
        },
        ::testing::ExitedWithCode(1),
        "text=不能交错状态增加帧，如先加a状态，后加b状态，接着又加a状态。");
}

}  // namespace
