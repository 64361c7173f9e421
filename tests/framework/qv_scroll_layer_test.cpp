// The paged scroll layer driven by touches on a headless director: the slide threshold, page
// snapping, the ends of the row, the indicator squares, and the page arithmetic.
#include "framework/qv_scroll_layer.h"

#include <gtest/gtest.h>

#include "framework/qv_init.h"
#include "platform/engine/io/image.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// Records what the layer announces. Pages are kept in order of arrival, so a test can tell both
// how many moves finished and where they ended.
class Notices : public QvScrollLayerDelegate {
public:
    void scrollLayerScrollingStarted(QvScrollLayer*) override { ++started; }
    void scrollLayerScrolledToPageNumber(QvScrollLayer*, int page) override {
        pages.push_back(page);
    }
    int started = 0;
    std::vector<int> pages;
};

class ScrollLayer : public ::testing::Test {
protected:
    void SetUp() override {
        qv_init();  // the framework's scheduler goes in before anything schedules
        std::string error;
        ASSERT_TRUE(director().start_headless(720, 1280, error)) << error;
        scene_ = engine::Scene::create();
        pager_ = QvScrollLayer::create();
        pager_->setDelegate(&notices_);
        for (int i = 0; i < 3; ++i) pager_->addPage(engine::Layer::create());
        scene_->add_child(pager_);
        director().run_with_scene(scene_);
        frames(30);  // the page moves started by addPage run out
        // The moves from addPage also announce pages, and those must not count in the tests.
        // started needs no reset, as no drag has happened yet.
        notices_.pages.clear();
    }
    void TearDown() override { director().shutdown(); }
    static engine::Director& director() { return engine::Director::shared(); }
    static void frames(int n) {
        // Frames last 1/60 s, so 18 of them make the 0.3 s a page move takes.
        for (int i = 0; i < n; ++i) director().step_frame(1.0f / 60);
    }
    // A horizontal drag: `lead` points to start the layer sliding (the swipe is measured from
    // where sliding started), then `dx` more in small steps, then the release.
    void swipe(float dx, bool release = true, float lead = 30) {
        const float y = 600, x0 = 400;
        const float sign = dx < 0 ? -1.0f : 1.0f;
        director().inject_touch_began(1, {x0, y});
        frames(1);
        director().inject_touch_moved(1, {x0 + sign * lead, y});
        frames(1);
        // For swipe(-60) the finger goes down at 400, jumps to 370 where sliding starts, and then
        // moves on to 310 in ten steps of 6 points.
        const float start = x0 + sign * lead;
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            director().inject_touch_moved(1, {start + dx * i / steps, y});
            frames(1);
        }
        if (release) {
            director().inject_touch_ended(1, {start + dx, y});
            frames(1);
        }
    }
    // A drag of `dx` points from the press, without release.
    void drag_only(float dx) {
        // The finger stays down afterwards, so the caller has to end touch 1 itself before
        // starting another drag.
        director().inject_touch_began(1, {400, 600});
        frames(1);
        director().inject_touch_moved(1, {400 + dx, 600});
        frames(1);
    }
    engine::Scene* scene_ = nullptr;
    QvScrollLayer* pager_ = nullptr;
    Notices notices_;
};

TEST_F(ScrollLayer, ShortDragsSnapBackAndLongOnesTurnThePage) {
    swipe(-60);
    // The page is decided on release, while the layer is still travelling back.
    EXPECT_EQ(pager_->getCurrentScreen(), 0);
    EXPECT_LT(pager_->position().x, 0) << "still on its way back";
    frames(18);
    EXPECT_FLOAT_EQ(pager_->position().x, 0) << "back in place after 0.3 s";
    EXPECT_EQ(notices_.started, 1);
    // Snapping back is a page move too, and announces the page it returns to.
    ASSERT_EQ(notices_.pages.size(), 1u);
    EXPECT_EQ(notices_.pages[0], 0);

    // 60 points past the start of the slide were not enough to turn the page, 70 are. Leftward
    // goes to the next page, one page width of 768 further on.
    swipe(-70);
    EXPECT_EQ(pager_->getCurrentScreen(), 1);
    frames(18);
    EXPECT_FLOAT_EQ(pager_->position().x, -768);
    ASSERT_EQ(notices_.pages.size(), 2u);
    EXPECT_EQ(notices_.pages[1], 1);

    swipe(75);
    frames(18);
    EXPECT_EQ(pager_->getCurrentScreen(), 0);
    EXPECT_FLOAT_EQ(pager_->position().x, 0);
}

TEST_F(ScrollLayer, BelowTheSlideThresholdNothingMoves) {
    drag_only(-29);
    EXPECT_EQ(pager_->state(), 0);
    EXPECT_FLOAT_EQ(pager_->position().x, 0);
    // The press at 400 less the 29 points dragged gives 371.
    director().inject_touch_ended(1, {371, 600});
    frames(20);
    EXPECT_EQ(notices_.started, 0);
    EXPECT_TRUE(notices_.pages.empty()) << "a tap moves to no page";

    // The threshold includes 30 itself: the state changes and the delegate hears of it during the
    // drag, before the release.
    drag_only(-30);
    EXPECT_EQ(pager_->state(), 1);
    EXPECT_EQ(notices_.started, 1);
    director().inject_touch_moved(1, {360, 600});
    frames(1);
    // Sliding began with the finger at 370, so at 360 the layer has moved by 10. The first 30
    // points are not made up for.
    EXPECT_FLOAT_EQ(pager_->position().x, -10) << "from there on it follows the finger";
    director().inject_touch_ended(1, {360, 600});
    frames(20);
    EXPECT_FLOAT_EQ(pager_->position().x, 0);
}

TEST_F(ScrollLayer, TheEndsOfTheRowStay) {
    // The swipe is long enough to turn a page, but there is none before page 0, so the layer
    // returns.
    swipe(120);
    frames(18);
    EXPECT_EQ(pager_->getCurrentScreen(), 0) << "rightward on the first page";
    EXPECT_FLOAT_EQ(pager_->position().x, 0);
    pager_->selectPage(2);
    // selectPage jumps without animation, so the position is right before any frame is stepped: 2
    // x 768 = 1536.
    EXPECT_FLOAT_EQ(pager_->position().x, -1536);
    swipe(-120);
    frames(18);
    EXPECT_EQ(pager_->getCurrentScreen(), 2) << "leftward on the last page";
    EXPECT_FLOAT_EQ(pager_->position().x, -1536);
}

TEST_F(ScrollLayer, PageArithmetic) {
    // The page changes just past its half width of 384: -384 is still page 0 and -385 is page 1,
    // and likewise at 1152 and 1153. Positions beyond either end are held to the first or last
    // page.
    struct Case {
        float x;
        int page;
    } cases[] = {
        {0, 0},     {-383, 0},  {-384, 0},  {-385, 1}, {-768, 1},
        {-1152, 1}, {-1153, 2}, {-5000, 2}, {300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pager_->pageNumberForPosition({c.x, 0}), c.page) << c.x;
    EXPECT_FLOAT_EQ(pager_->positionForPageWithNumber(2).x, -1536);
    pager_->setPagesWidthOffset(68);
    // The offset narrows the step between pages to 768 - 68 = 700, and two steps make 1400.
    EXPECT_FLOAT_EQ(pager_->positionForPageWithNumber(2).x, -1400);

    pager_->moveToPage(3);
    frames(20);
    EXPECT_TRUE(notices_.pages.empty()) << "no page 3 among three";
    EXPECT_EQ(pager_->getCurrentScreen(), 0);
    // The layer is not sent to the page, yet the delegate still gets its notice for page 1.
    pager_->selectPageWithoutMove(1);
    frames(20);
    ASSERT_EQ(notices_.pages.size(), 1u);
    EXPECT_EQ(notices_.pages[0], 1);
}

TEST_F(ScrollLayer, PagesComeAndGo) {
    pager_->selectPage(2);
    // Removing the shown last page moves the current index from 2 down to 1, so it keeps naming a
    // page that exists.
    pager_->removePageWithNumber(2);
    EXPECT_EQ(pager_->getTotalScreens(), 2);
    EXPECT_EQ(pager_->getCurrentScreen(), 1) << "the current page was beyond the last";
    // A number outside the row is ignored and the count stays as it was.
    pager_->removePageWithNumber(7);
    EXPECT_EQ(pager_->getTotalScreens(), 2);
    engine::Layer* first = engine::Layer::create();
    pager_->addPage(first, 0);
    EXPECT_EQ(pager_->getPage(0), first);
    EXPECT_FLOAT_EQ(pager_->getPage(1)->position().x, 768) << "pages are laid out again";
    EXPECT_EQ(first->parent(), pager_);
    pager_->removePage(first);
    EXPECT_EQ(first->parent(), nullptr);
}

TEST_F(ScrollLayer, IndicatorSquaresStandInARowThatDoesNotScroll) {
    // This point is the centre of the row. With three pages the middle square stands on it and the
    // others 32 points to either side.
    pager_->setPagesIndicatorPosition({384, 200});
    pager_->selectPage(1);
    frames(1);
    engine::Image frame;
    std::string error;
    ASSERT_TRUE(director().capture_frame(frame, error)) << error;
    std::string png = std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/framework/scroll_indicators.png";
    std::filesystem::create_directories(std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/framework");
    engine::save_png(png, frame, error);
    // Design (x, y) on the 720 x 1280 phone: pixel (x - 24, 1280 - y).
    auto pixel = [&](float x, float y) {
        const uint8_t* p = frame.pixel(static_cast<int>(x - 24), static_cast<int>(1280 - y));
        return engine::Color3b{p[0], p[1], p[2]};
    };
    // The expected greys are 150 for a page not shown, 255 for the shown one and 0 for the
    // background. The squares reach 6 points from their centre, so an offset of 5.5 is inside and
    // 7 is outside.
    struct Probe {
        float x, y;
        uint8_t grey;
    } probes[] = {
        {384 - 32, 200, 150},  // page 0: normal colour
        {384, 200, 255},       // page 1, shown: selected colour
        {384 + 32, 200, 150},   {384 + 32 + 5.5f, 200 + 5.5f, 150},  // inside the 12-point square
        {384 + 32 + 7, 200, 0},                                      // just outside it
        {384 + 16, 200, 0},                                          // between two squares
    };
    for (const Probe& p : probes) {
        engine::Color3b c = pixel(p.x, p.y);
        EXPECT_EQ(c.r, p.grey) << p.x << "," << p.y;
        EXPECT_EQ(c.g, p.grey) << p.x << "," << p.y;
    }
}

}  // namespace

#include "framework/qv_menu.h"
#include "framework/qv_plist.h"
#include "platform/engine/render/sprite_frame.h"

namespace {

// The target of the button under test; it counts the presses that get through.
class Presser : public engine::Layer {
public:
    void pressed(QvMenu*) { ++presses; }
    int presses = 0;
};

// A button on a page: short drags leave its press alone, a slide takes the touch from it.
class ScrollLayerWithButton : public ScrollLayer {
protected:
    void SetUp() override {
        // The base fixture goes first because the button is added to a page it creates. The
        // pictures are loaded before the button, which asks for its own by name.
        ScrollLayer::SetUp();
        fw::use_game_assets();
        qv_add_plist("image/Block_main.plist", -1, -1);
        presser_ = new Presser();
        button_ = QvMenu::create(nullptr, "p1-12.png", presser_,
                                 menu_new_selector(nullptr, 0, nullptr, &Presser::pressed));
        // This is the point where drag_only puts the finger down, so the drags in these tests
        // start on the button.
        button_->set_position(400, 600);
        pager_->getPage(0)->add_child(button_);
        frames(1);
    }
    void TearDown() override {
        // The director shuts down first, so the button is taken down while its target still
        // exists. After that the test gives up the reference it got from new.
        ScrollLayer::TearDown();
        presser_->release();
        fw::forget_pictures();
    }
    Presser* presser_ = nullptr;
    QvMenu* button_ = nullptr;
};

TEST_F(ScrollLayerWithButton, TwentyNinePointsStillPressAndThirtyStealTheTouch) {
    drag_only(-29);
    // The selected sprite shows while the button is held, so its visibility tells whether the
    // press is still alive.
    EXPECT_TRUE(button_->getSelectedSprite()->is_visible());
    director().inject_touch_ended(1, {371, 600});
    frames(1);
    EXPECT_EQ(presser_->presses, 1) << "the press survives a 29-point drag";

    drag_only(-30);
    EXPECT_EQ(pager_->state(), 1);
    EXPECT_FALSE(button_->getSelectedSprite()->is_visible()) << "the press is cancelled";
    director().inject_touch_moved(1, {300, 600});
    frames(1);
    // The slide started at 370 and the finger is at 300, hence -70, which is also far enough to
    // turn the page on release.
    EXPECT_FLOAT_EQ(pager_->position().x, -70) << "the layer kept the touch";
    director().inject_touch_ended(1, {300, 600});
    frames(20);
    EXPECT_EQ(presser_->presses, 1) << "a slide presses nothing";
    EXPECT_EQ(pager_->getCurrentScreen(), 1);
}

}  // namespace

namespace {

TEST_F(ScrollLayer, MadeWithoutAListItSaysSoAndCarriesOn) {
    fw::ReportCapture capture;
    // A null list is reported but not fatal: the call still returns a layer, with no pages in it.
    QvScrollLayer* empty = QvScrollLayer::createWithLayers(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(capture.all().size(), 1u);
    EXPECT_EQ(capture.all()[0].title, "Assert error");
    // Just the function name and the start of the line field are compared, so the number after it
    // may change.
    EXPECT_NE(capture.last_text().find("function:initWithLayers line:"), std::string::npos);
    EXPECT_EQ(empty->getTotalScreens(), 0);

    QvScrollLayer* four = QvScrollLayer::create(4, 100);
    EXPECT_EQ(four->getTotalScreens(), 4);
    // A width offset of 100 puts the pages 768 - 100 = 668 points apart.
    EXPECT_FLOAT_EQ(four->getPage(3)->position().x, 3 * 668);
    EXPECT_FLOAT_EQ(four->getPagesIndicatorPosition().x, 384);
    EXPECT_FLOAT_EQ(four->getPagesIndicatorPosition().y, 160);  // ceil(1280 x 0.125)
    EXPECT_FLOAT_EQ(four->getMarginOffset(), 768);
    EXPECT_EQ(four->getPage(4), nullptr);
}

}  // namespace
