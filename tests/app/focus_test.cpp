// Every screen by keys, one table row a screen: the first key shows the focus on the screen's
// first button, the arrows reach every button a finger could tap from there, and Escape (and
// pad B) lead where the screen's back button leads. Each row also writes a picture of the
// focus at 9:16 (test-output/focus/) for a person to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "framework/qv_dialog.h"
#include "framework/qv_focus.h"
#include "framework/qv_label_bmfont.h"
#include "framework/qv_scroll_layer.h"
#include "game/play/block_pause.h"
#include "game/play/block_play.h"
#include "game/screens/block_help.h"
#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "game/screens/top_score.h"
#include "tests/app/screens_fixture.h"
#include "tests/support/play_setup.h"
#include "tests/support/virtual_pad.h"

namespace testing_app {
namespace {

using engine::Key;

constexpr int kWidth = 720, kHeight = 1280;  // 9:16

class Focus;

struct ScreenCase {
    const char* name;
    std::function<void(Focus&)> open;        // from a fresh start to the screen, settled
    const char* first_frame;                 // the frame of the button the focus starts on
    const char* back_to;                     // the screen back leads to
    std::function<bool(Focus&)> back_check;  // more that back must have done (null: nothing)
};

class Focus : public ScreensRun, public ::testing::WithParamInterface<ScreenCase> {
public:
    using ScreensRun::after_slide;
    using ScreensRun::layer;
    using ScreensRun::open;
    using TitleRun::seconds;
    void key(Key k) {
        run().director().dispatch_key(k, true);
        run().step();
        run().director().dispatch_key(k, false);
        run().step();
    }
    QvMenu* focused() { return QvFocus::shared().focused(run().director().running_scene()); }
    std::vector<QvMenu*> reachable() {
        return QvFocus::reachable(run().director().running_scene());
    }
    static std::string where(QvMenu* b) {
        const engine::Vec2f at = centre(b);
        std::ostringstream out;
        out << " tag " << b->tag() << " at (" << at.x << ", " << at.y << ")";
        return out.str();
    }
    void fresh(const std::function<void(Game_record&)>& change) {
        start(kWidth, kHeight);
        seconds(1.2f);  // the title's buttons slide in
        PageData::reset();
        if (change) change(*PageData::shareData());
        PageData::save();
    }
    // A game of `type` (pack 0, level 0), past its countdown.
    Block_play* play(int type) {
        fresh([type](Game_record& r) {
            r.game_type = static_cast<uint8_t>(type);
            r.pack = 0;
            r.level = 0;
        });
        open(Block_play::__scene2(nullptr, 0));
        Block_play* p = layer<Block_play>();
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        run().step_until([p] { return view_of(p).play_state() == Block_play::kPlaying; }, 600);
        return p;
    }
    void end_overlay(int type, bool won) {
        Block_play* p = play(type);
        if (!p) return;
        if (won) {
            Play_setup::lines_cleared(*p, 15);
            p->win();
        } else {
            p->lost(0);
        }
        seconds(3);  // the overlay slides in and its coins count up
    }
};

void title(Focus& f) {
    f.fresh(nullptr);
}
// The title reached from the pause panel's way out of a classic game: the game stays on the
// stack below, and back must not bring it back.
void title_over_a_kept_game(Focus& f) {
    Block_play* p = f.play(0);
    if (p) p->do_pause(nullptr);
    f.seconds(0.1f);
    if (auto* pause = f.layer<Block_Pause>()) pause->back_to_level(nullptr);
    f.seconds(0.7f);
}
void help(Focus& f) {
    f.fresh(nullptr);
    qv_push_scene_from_right(Block_Help::qv_clone(), 0.5f, 8);
    f.after_slide();
}
void packs(Focus& f) {
    f.fresh([](Game_record& r) { r.game_type = 1; });
    f.open(Block_type_sel::__scene2(nullptr, 0));
}
void no_life_panel(Focus& f) {
    f.fresh([](Game_record& r) {
        r.game_type = 1;
        r.lives = 0;
        r.store_return = 1;  // a game just lost its last life: the panel shows at once
    });
    f.open(Block_type_sel::__scene2(nullptr, 0));
}
void levels(Focus& f) {
    f.fresh([](Game_record& r) {
        r.game_type = 2;
        r.pack = 0;
        for (int n = 0; n < 11; ++n) r.level_open[126 + n] = 1;  // into the second page
    });
    f.open(Block_level::__scene2(nullptr, 0));
}
void store(Focus& f) {
    f.fresh([](Game_record& r) {
        r.game_type = 1;
        r.store_return = 3;  // opened from the level screen
    });
    f.open(Store::__scene2(nullptr, 0));
}
void top_scores(Focus& f) {
    f.play(0);
    qv_push_scene_from_right(Top_Score::__scene2(nullptr, 0), 0.5f, 8);
    f.after_slide();
}
void pause(Focus& f) {
    Block_play* p = f.play(1);
    if (p) p->do_pause(nullptr);
    f.seconds(0.1f);
}

const ScreenCase kScreens[] = {
    {"Title", title, "p1-04.png1", "Block_Main", nullptr},
    {"TitleOverAKeptGame", title_over_a_kept_game, "p1-04.png1", "Block_Main",
     [](Focus&) { return qv::scene_stack().size() == 2; }},
    {"Help", help, "p2-04.png1", "Block_Main", nullptr},
    {"Packs", packs, "p2-05.png1", "Block_Main", nullptr},
    {"NoLifePanel", no_life_panel, "p11-03.png1", "Block_type_sel",
     [](Focus& f) {
         // Back closed the panel: the packs take taps again.
         auto* packs = f.layer<Block_type_sel>();
         return packs && !packs->child_by_tag(Block_type_sel::kTagPanel)->is_visible();
     }},
    {"Levels", levels, "p5-01.png1", "Block_type_sel", nullptr},
    {"Store", store, "p12-04.png1", "Block_level", nullptr},
    {"TopScores", top_scores, "p18-03.png1", "Block_play", nullptr},
    {"Pause", pause, "p7-07.png1", "Block_play",
     [](Focus& f) {
         Block_play* p = f.layer<Block_play>();
         return p && p->clock_running();  // resumed
     }},
    {"Won", [](Focus& f) { f.end_overlay(1, true); }, "p8-11.png1", "Block_level", nullptr},
    {"LostLevel", [](Focus& f) { f.end_overlay(1, false); }, "p8-10.png1", "Block_level", nullptr},
    {"LostClassic", [](Focus& f) { f.end_overlay(0, false); }, "p17-06.png1", "Block_Main",
     nullptr},
};

TEST_P(Focus, EveryButtonByArrowsAndBackWhereTheBackButtonLeads) {
    const ScreenCase& c = GetParam();
    for (Key back : {Key::Back, Key::PadB}) {
        SCOPED_TRACE(back == Key::Back ? "escape" : "pad B");
        c.open(*this);
        ASSERT_FALSE(QvFocus::shared().shown());
        // The first key shows the focus and does nothing else.
        const std::string before = scene_name();
        key(Key::Down);
        ASSERT_TRUE(QvFocus::shared().shown());
        EXPECT_EQ(scene_name(), before);
        QvMenu* first = focused();
        ASSERT_NE(first, nullptr) << test_support::describe_tree(run().director().running_scene());
        EXPECT_TRUE(shows_frame(first->getNormalSprite(), c.first_frame)) << where(first);
        if (std::string(c.name) == "Levels") {
            EXPECT_EQ(first->tag(), 10) << "the newest open level";
        }

        if (back == Key::Back) {
            std::filesystem::create_directories(test_output_path("focus"));
            test_support::HeadlessRun::save(
                run().capture(), test_output_path(std::string("focus/") + c.name + ".png"));
            // Breadth first over the four arrows from the first focus: every button a finger
            // could tap is reached.
            std::set<QvMenu*> seen{first};
            std::deque<QvMenu*> todo{first};
            while (!todo.empty()) {
                QvMenu* from = todo.front();
                todo.pop_front();
                for (Key arrow : {Key::Left, Key::Right, Key::Up, Key::Down}) {
                    QvFocus::shared().focus(run().director().running_scene(), from);
                    key(arrow);
                    QvMenu* now = focused();
                    if (now && seen.insert(now).second) todo.push_back(now);
                }
            }
            std::ostringstream missed;
            for (QvMenu* b : reachable())
                if (!seen.count(b)) missed << where(b);
            EXPECT_EQ(missed.str(), "") << "buttons the arrows never reach";
            // Moving the focus pressed nothing.
            EXPECT_EQ(scene_name(), before);
        }

        key(back);
        seconds(0.7f);  // a slide
        EXPECT_EQ(scene_name(), c.back_to);
        if (c.back_check) {
            EXPECT_TRUE(c.back_check(*this));
        }
        TitleRun::TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Focus, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& row) {
                             return std::string(row.param.name);
                         });

// A dialog over a screen takes the focus for its own buttons and gives it back where it was.
class FocusDialogs : public Focus {};

TEST_F(FocusDialogs, ADialogTakesTheFocusAndGivesItBack) {
    fresh(nullptr);
    key(Key::Down);  // the ring shows, on Classic
    QvMenu* classic = focused();
    ASSERT_NE(classic, nullptr);
    int answered = -1;
    qv_show_dialog("Enjoying Rainfold?", "A rating helps.", {"Rate", "Later", "Never"},
                   [&](int b) { answered = b; });
    seconds(0.1f);
    QvDialog* dialog = qv_shown_dialog();
    ASSERT_NE(dialog, nullptr);
    auto on = [&] { return QvFocus::shared().focused(dialog); };
    EXPECT_EQ(on(), dialog->buttons()[0]);
    key(Key::Right);
    EXPECT_EQ(on(), dialog->buttons()[1]);
    key(Key::PadRight);
    EXPECT_EQ(on(), dialog->buttons()[2]);
    key(Key::Right);  // no further button that way
    EXPECT_EQ(on(), dialog->buttons()[2]);
    std::filesystem::create_directories(test_output_path("focus"));
    test_support::HeadlessRun::save(run().capture(), test_output_path("focus/Dialog.png"));
    key(Key::Left);
    key(Key::Enter);
    EXPECT_EQ(answered, 1);
    seconds(0.1f);
    EXPECT_EQ(qv_shown_dialog(), nullptr);
    EXPECT_EQ(focused(), classic) << "the screen's focus is where it was";

    // Pad B and Escape dismiss the dialog: no button's answer (-1), the way out.
    for (Key back : {Key::PadB, Key::Back}) {
        answered = 7;
        qv_show_dialog("", "Thank You.", {"OK", "Close"}, [&](int b) { answered = b; });
        seconds(0.1f);
        key(back);
        EXPECT_EQ(answered, -1);
        seconds(0.1f);
    }
    EXPECT_EQ(scene_name(), "Block_Main");
}

// The help screen's keys page: there once a key has been used, telling the controller's buttons
// while one is connected (plugged in or pulled out while the page is read).
class HelpKeys : public ScreensRun {
protected:
    void open_help() {
        qv_push_scene_from_right(Block_Help::qv_clone(), 0.5f, 8);
        after_slide();
        ASSERT_EQ(scene_name(), "Block_Help");
    }
    QvScrollLayer* pages() { return layer<Block_Help>()->scroll_layer(); }
    // The heading of the keys page: "Keys" or "Controller" ("" without the page).
    std::string heading() {
        engine::Node* page = test_support::find_by_tag(pages(), Block_Help::kKeysPageTag);
        if (!page) return "";
        engine::Node* label = test_support::find_node(page, [](engine::Node* n) {
            auto* l = dynamic_cast<QvLabelBMFont*>(n);
            return l && (l->getString() == "Keys" || l->getString() == "Controller");
        });
        return label ? text_of(label) : "<no heading>";
    }
    // Frames as a window runs them: the controllers' events first.
    void frames(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            run().director().pump_events();
            run().step();
        }
    }
    void picture(const char* name) {
        std::filesystem::create_directories(test_output_path("focus"));
        test_support::HeadlessRun::save(run().capture(),
                                        test_output_path(std::string("focus/") + name));
    }
};

TEST_F(HelpKeys, TheKeysPageComesWithTheKeysAndTellsTheControllerWhileOneIsIn) {
    start(kWidth, kHeight);
    seconds(1.2f);
    open_help();
    EXPECT_EQ(pages()->getTotalScreens(), 2) << "a player who only touches sees the two pages";
    EXPECT_EQ(heading(), "");
    run().back_key();  // back to the title: the key counts as one used
    after_slide();
    ASSERT_EQ(scene_name(), "Block_Main");
    open_help();
    ASSERT_EQ(pages()->getTotalScreens(), 3);
    EXPECT_EQ(pages()->getCurrentScreen(), 0) << "the help opens on its first page";
    EXPECT_EQ(heading(), "Keys");
    pages()->selectPage(2);
    frames(0.1f);
    picture("HelpKeys.png");

    ASSERT_TRUE(run().director().start_game_controllers()) << SDL_GetError();
    test_support::VirtualPad pad;
    ASSERT_NO_FATAL_FAILURE(pad.plug_in());
    frames(0.6f);
    EXPECT_EQ(heading(), "Controller");
    EXPECT_EQ(pages()->getCurrentScreen(), 2) << "the page being read stays";
    picture("HelpController.png");
    pad.unplug();
    frames(0.6f);
    EXPECT_EQ(heading(), "Keys");
}

}  // namespace
}  // namespace testing_app
