// Every button of every screen reached from the title, breadth first: each is pressed on a
// freshly started game brought to its screen, and must change something a player can tell (the
// screen, the saved record, what the screen shows, a box or a page opened) unless its screen
// allows it to do nothing.
#include <gtest/gtest.h>

#include <deque>
#include <iostream>
#include <map>
#include <set>

#include "framework/qv_scroll_layer.h"
#include "platform/desktop/desktop_dialogs.h"
#include "services/qv_prompts.h"
#include "tests/app/screens_fixture.h"
#include "tests/support/play_setup.h"

namespace testing_app {
namespace {

using engine::Node;

// One press: the button with this index (in tree order) of the screen on show, after
// turning to its page.
struct Press {
    int page = 0;
    int button = 0;
};
using Path = std::vector<Press>;

constexpr uint32_t kSeed = 2026;

struct Usable {
    QvMenu* button;
    int page;  // of the screen's pager, 0 when it is not on one
};

bool shown(Node* n) {
    for (; n; n = n->parent())
        if (!n->is_visible()) return false;
    return true;
}

// What the player can tell about the game at a moment: the screen, the stack of screens below,
// every pixel of the frame, and the boxes, dialogs, pages and clipboard of the world outside.
// A save alone is nothing the player sees: a button must show it did something.
struct Snapshot {
    std::string screen, stack;
    std::vector<uint8_t> pixels;
    size_t outside = 0;
    bool operator==(const Snapshot&) const = default;
};

class ButtonTour : public ScreensRun {
protected:
    void SetUp() override {
        ScreensRun::SetUp();
        hook_dialogs();
    }
    void TearDown() override {
        qv_set_prompt_presenters(nullptr, nullptr);
        desktop::reset_dialog_hooks();
        ScreensRun::TearDown();
    }
    void hook_dialogs() {
        // The game's own questions (the privacy statement) and notices count as shown.
        qv_set_prompt_presenters(
            [this](const std::string&, const std::string&, const std::vector<std::string>&,
                   QvPromptAnswer done) {
                ++outside_;
                done(0);
            },
            [this](const std::string&) { ++outside_; });
        desktop::dialog_hooks().choose = [this](const std::string&, const std::string&,
                                                const std::vector<std::string>&,
                                                desktop::DialogAnswer done) {
            ++outside_;
            done(0);
        };
        desktop::dialog_hooks().notice = [this](const std::string&) { ++outside_; };
        desktop::dialog_hooks().open_address = [this](const std::string&) {
            ++outside_;
            return true;
        };
    }

    // A fresh game from `record_setup`, brought along `path`.
    void replay(const Path& path) {
        if (run_) {
            run_.reset();
            qv::reset_scene_stack();
            app::release_picture_caches();
        }
        std::filesystem::remove_all(data_dir_);
        std::filesystem::create_directories(data_dir_);
        reload_saved();
        if (setup_) setup_(*PageData::shareData());
        PageData::save();
        // What every game of the program shares would carry over from the last replay.
        Play_setup::reset_shared();
        frames_ = 0;
        outside_ = 0;
        messages().clear();
        start();
        run().seed(kSeed);  // every game of every replay is the same game
        seconds(1.2f);      // the title's buttons have slid in
        for (const Press& p : path) press(p);
    }
    std::vector<Usable> usable() {
        std::vector<Usable> found;
        std::vector<Node*> all;
        collect(scene(), all);
        for (Node* n : all) {
            auto* b = dynamic_cast<QvMenu*>(n);
            if (!b || !b->is_enabled() || !shown(b)) continue;
            if (!b->getMenuItemSprite() || !b->getMenuItemSprite()->is_enabled()) continue;
            int page = 0;
            for (Node* up = b->parent(); up; up = up->parent())
                if (auto* pager = dynamic_cast<QvScrollLayer*>(up->parent())) {
                    for (int i = 0; i < pager->getTotalScreens(); ++i)
                        if (pager->getPage(i) == up) page = i;
                    break;
                }
            found.push_back({b, page});
        }
        return found;
    }
    static void collect(Node* n, std::vector<Node*>& out) {
        if (!n) return;
        out.push_back(n);
        for (Node* c : n->children()) collect(c, out);
    }
    void turn_to(int page) {
        for (int i = 0; i < page; ++i) {
            run().drag({600, 640}, {300, 640});
            seconds(0.4f);
        }
    }
    void press(const Press& p) {
        turn_to(p.page);
        std::vector<Usable> buttons = usable();
        ASSERT_LT(p.button, static_cast<int>(buttons.size())) << scene_name();
        tap(buttons[p.button].button);
        seconds(0.7f);  // a slide of 0.5 s is over
        settle();
    }
    // A game's buttons come on after its countdown.
    void settle() {
        run().step_until(
            [] {
                Block_play* p = Block_play::running();
                return !p || view_of(p).play_state() != Block_play::kCountdown;
            },
            240);
        run().step(2);  // the game's per-frame button rules have run
    }
    Snapshot snapshot() {
        std::string stack;
        for (const std::string& s : qv_get_scene_stack_name_array()) stack += s + ">";
        return {scene_name(), stack, run().capture().pixels, outside_ + messages().size()};
    }
    // The screen reached along `path`, as the tour tells screens apart.
    std::string screen_key() {
        std::string key = scene_name();
        for (const Usable& u : usable()) key += "," + std::to_string(u.page);
        return key;
    }

    // Walks every button breadth first; returns the buttons that did nothing, by screen.
    std::vector<std::string> tour(std::set<std::string>& screens_seen, const Path& from = {}) {
        std::vector<std::string> dead;
        std::deque<Path> queue{from};
        std::set<std::string> queued;
        while (!queue.empty()) {
            Path path = queue.front();
            queue.pop_front();
            replay(path);
            if (!screens_seen.insert(screen_key()).second) continue;
            const std::string screen = scene_name();
            std::vector<Usable> buttons = usable();
            std::vector<int> pages;
            std::vector<bool> may_idle;
            std::vector<std::string> names;
            for (const Usable& u : buttons) {
                pages.push_back(u.page);
                engine::Vec2f at = centre(u.button);
                char name[96];
                std::snprintf(name, sizeof name, "(tag %d at %.0f,%.0f on page %d)",
                              u.button->tag(), at.x, at.y, u.page);
                names.push_back(name);
                // A locked level's button refuses the level, as its screen says it does, and the
                // hold button holds once a piece.
                Block_play* game = Block_play::running();
                may_idle.push_back(shows_frame(u.button->getNormalSprite(), "p5-02.png1") ||
                                   (game &&
                                    u.button == view_of(game).button(Play_view::Button::hold) &&
                                    !view_of(game).hold_allowed()));
            }
            std::map<int, Snapshot> idle;  // the game left alone as long as a press takes
            for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
                Press p{pages[i], i};
                if (!idle.count(p.page)) {
                    replay(path);
                    turn_to(p.page);
                    run().step(2);
                    seconds(0.7f);
                    settle();
                    idle[p.page] = snapshot();
                }
                replay(path);
                press(p);
                Snapshot after = snapshot();
                const Snapshot& before = idle[p.page];
                ++pressed_;
                if (after == before) {
                    if (!may_idle[i]) {
                        std::string way;
                        for (const Press& step : path)
                            way +=
                                " " + std::to_string(step.button) + "@" + std::to_string(step.page);
                        dead.push_back(screen + " button " + std::to_string(i) + " " + names[i] +
                                       ", reached by pressing" + (way.empty() ? " nothing" : way));
                    }
                    continue;
                }
                // A screen not met yet is toured in its turn.
                const std::string reached = screen_key();
                if (!screens_seen.count(reached) && queued.insert(reached).second) {
                    Path next = path;
                    next.push_back(p);
                    queue.push_back(next);
                }
            }
        }
        return dead;
    }

    void (*setup_)(Game_record&) = nullptr;
    size_t outside_ = 0;
    int pressed_ = 0;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

TEST_F(ButtonTour, EveryButtonFromTheTitleDoesSomething) {
    std::set<std::string> screens;
    std::vector<std::string> dead = tour(screens);
    EXPECT_TRUE(dead.empty()) << "buttons that do nothing:\n" << joined(dead);
    std::set<std::string> names;
    for (const std::string& key : screens) names.insert(key.substr(0, key.find(',')));
    for (const char* name : {"Block_Main", "Block_Help", "Block_type_sel", "Block_level", "Store",
                             "Block_play", "Block_Pause", "Top_Score"})
        EXPECT_TRUE(names.count(name)) << name << " was never reached";
    std::cout << "[ tour     ] " << screens.size() << " screens, " << pressed_ << " presses\n";
}

// Without lives the packs open the no-life panel, whose buttons the first tour never meets.
TEST_F(ButtonTour, WithoutLivesThePanelsButtonsDoSomethingToo) {
    setup_ = [](Game_record& r) {
        r.lives = 0;
        r.coins = 5;
    };
    // The title is the first tour's: this one starts at the Kids packs.
    replay({});
    std::vector<Usable> title_buttons = usable();
    int kids = -1;
    for (int i = 0; i < static_cast<int>(title_buttons.size()); ++i)
        if (title_buttons[i].button->tag() == 1) kids = i;
    ASSERT_GE(kids, 0);
    std::set<std::string> screens;
    std::vector<std::string> dead = tour(screens, Path{{0, kids}});
    EXPECT_TRUE(dead.empty()) << "buttons that do nothing:\n" << joined(dead);
}

}  // namespace
}  // namespace testing_app
