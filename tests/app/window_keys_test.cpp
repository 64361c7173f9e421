// A classic game in the real window under Xvfb, played with key presses sent by xdotool: the
// piece moves, turns, drops and a row clears. The test follows the game through its debug log
// (each piece entering with the stack it meets, each key with where it left the piece, its
// release, each piece at rest, each cleared row) and sends a key only once the game has
// answered the one before, so every key acts on the piece it is meant for however busy the
// machine is. Each piece goes where it leaves the lowest bottom, from the left, which clears
// the bottom row in a few pieces. Screenshots of the window as the X server shows it
// (test-output/window_keys/) show the moves and the cleared row, and the score counter, blank
// before, shows its points after.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/qv_layout.h"
#include "game/model/block_entity.h"
#include "game/model/board_entity.h"
#include "game/play/block_play.h"
#include "tests/app/real_window.h"
#include "tests/app/title_fixture.h"
#include "tests/support/play_setup.h"

namespace testing_app {
namespace {

constexpr int kMaxPieces = 20;
constexpr int kMaxKeysPerPiece = 30;
constexpr int kWaitMs = 30000;  // for any one answer of the game, on a loaded machine

// A piece as a line of the game's debug log gives it: "piece 3 T turn 2 at column 4, row 16",
// with "; stack 2,2,1,..." (each column's height) when it enters.
struct Piece {
    int number = 0;
    char kind = 0;
    int turn = 0, column = 0, row = 0;
    std::vector<int> stack;
};

bool parse_piece(const std::string& text, Piece& p) {
    if (std::sscanf(text.c_str(), "piece %d %c turn %d at column %d, row %d", &p.number, &p.kind,
                    &p.turn, &p.column, &p.row) != 5)
        return false;
    p.stack.clear();
    const size_t at = text.find("; stack ");
    if (at != std::string::npos) {
        std::stringstream heights(text.substr(at + 8));
        for (std::string h; std::getline(heights, h, ',');) p.stack.push_back(std::atoi(h.c_str()));
    }
    return true;
}

// Where the keys should take a piece: its turn (as the game numbers it) and column.
struct Place {
    int turn = 0, column = 0;
    int bottom = 0;  // the row it comes to rest on
};

// Where `entered` leaves the fewest covered holes on its stack, then the lowest top, then the
// leftmost place (rows fill from one side); turned places first while `want_turn` (so that the
// window shows a turn).
Place plan(const Piece& entered, bool want_turn) {
    std::vector<int> stack = entered.stack;
    stack.resize(Board_entity::kStoredCols, 0);
    auto board = engine::RefPtr<Board_entity>::adopt(new Board_entity());
    board->cols = Board_entity::kStoredCols;
    board->rows = entered.row;  // pieces enter on the first row above the field
    for (int column = 0; column < board->cols; ++column)
        for (int row = 0; row < stack[column]; ++row)
            board->cells[row * Board_entity::kStoredCols + column] = 'N';
    Block_entity piece;
    piece.kind = entered.kind;
    piece.rotation = entered.turn;
    piece.position = polar_coor(entered.column, entered.row);
    piece.getBlock_array();
    Place best;
    int best_value = 1 << 30;
    for (int turns = 0; turns < 4; ++turns) {
        Block_entity probe(piece);
        for (int t = 0; t < turns; ++t) probe.rotate_block();
        probe.getBlock_array();
        for (int x = board->get_left_pos(probe); x <= board->get_right_pos(probe); ++x) {
            probe.position.x = x;
            const int y = board->get_bottom_pos(probe);
            int holes = 0, top = 0;
            for (int j = 0; j < 4; ++j) {
                int low = -1, high = -1;
                for (int i = 0; i < 4; ++i)
                    if (probe.map[i * 4 + j]) {
                        if (low < 0) low = i;
                        high = i;
                    }
                if (low < 0) continue;
                holes += y + low - stack[std::clamp(x + j, 0, board->cols - 1)];
                top = std::max(top, y + high);
            }
            const bool turned = probe.rotation != piece.rotation;
            const int value = holes * 10000 + top * 100 + x - (want_turn && turned ? 1000000 : 0);
            if (value < best_value) {
                best_value = value;
                best = {probe.rotation, x, y};
            }
        }
    }
    return best;
}

// The game as its debug log tells it, line by line.
class GameLog {
public:
    explicit GameLog(RealWindowRun& game) : game_(game) {}

    // Reads lines until `done` holds; false (and the last lines read, for the message) when
    // that has not come within the wait.
    template <typename Done>
    bool until(Done done, const std::string& waiting_for) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!done()) {
            std::string line;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !game_.next_line(line, static_cast<int>(left.count()))) {
                ADD_FAILURE() << "the game did not answer: waiting for " << waiting_for
                              << "; its last lines:\n"
                              << tail();
                return false;
            }
            take(line);
        }
        return true;
    }

    bool go = false;
    Piece piece;             // the piece in play, as the last line about it left it
    Piece rested;            // the last piece that came to rest
    int rows_cleared = 0;    // in all
    std::string key_up;      // the last key released
    std::string key_answer;  // the last key pressed, once the game has answered it

private:
    void take(const std::string& line) {
        lines_.push_back(line);
        static const std::string kDebug = "rainfold: debug: ";
        if (line.rfind(kDebug, 0) != 0) return;
        const std::string text = line.substr(kDebug.size());
        const size_t colon = text.find(": ");
        const std::string event = text.substr(0, colon);
        const std::string what = colon == std::string::npos ? "" : text.substr(colon + 2);
        if (event == "go") {
            go = true;
        } else if (colon == std::string::npos) {
            // "key left up": a release.
            if (event.rfind("key ", 0) == 0 && event.size() > 7 &&
                event.compare(event.size() - 3, 3, " up") == 0)
                key_up = event.substr(4, event.size() - 7);
        } else if (event == "enters" || event.rfind("key ", 0) == 0) {
            parse_piece(what, piece);
            if (event.rfind("key ", 0) == 0 && event.find(" again") == std::string::npos)
                key_answer = event.substr(4);
        } else if (event == "rests") {
            parse_piece(what, rested);
        } else if (event == "rows cleared") {
            int n = 0;
            if (std::sscanf(what.c_str(), "%d", &n) == 1) rows_cleared += n;
        }
    }
    std::string tail() const {
        std::string out;
        for (size_t i = lines_.size() > 20 ? lines_.size() - 20 : 0; i < lines_.size(); ++i)
            out += lines_[i] + "\n";
        return out;
    }
    RealWindowRun& game_;
    std::vector<std::string> lines_;
};

class WindowKeys : public TitleRun {
protected:
    // From the same start headless: the Classic button's home on the title (it slides in from
    // the side at the start) and the score counter's box in the game, in window pixels.
    void find_places() {
        start(450, 800);
        engine::Director& d = run().director();
        const engine::Vec2f home = qv_point_of("p1-04.png1");
        classic_ = d.design_to_pixel(qv_pos(home.x, home.y));
        seconds(1.5f);
        tap(node(0));  // Classic
        ASSERT_TRUE(run().step_until([] { return Block_play::running() != nullptr; }, 120));
        // Once the scene has slid in and the countdown is over, everything stands in place.
        ASSERT_TRUE(run().step_until(
            [] { return view_of(Block_play::running()).play_state() == Block_play::kPlaying; },
            300));
        engine::Node* counter = Block_play::running()->child_by_tag(Block_play::kTagCounter);
        ASSERT_NE(counter, nullptr);
        const engine::Rectf box = counter->bounding_box();
        counter_lo_ = d.design_to_pixel({box.x, box.top()});
        counter_hi_ = d.design_to_pixel({box.right(), box.y});
        Block_play* play = Block_play::running();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                cell_[y][x] = d.design_to_pixel(play->convert_to_world_space(
                    view_of(play).board_origin() + engine::Vec2f{x * 50.0f + 25, y * 50.0f + 25}));
        TearDown();
    }
    // Whether board cell (x, y) shows a piece in `frame`: bright, where the empty board is
    // a dark blue.
    bool filled(const engine::Image& frame, int x, int y) const {
        const engine::Vec2f at = cell_[0][0] + engine::Vec2f{(cell_[0][1].x - cell_[0][0].x) * x,
                                                             (cell_[1][0].y - cell_[0][0].y) * y};
        const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
        if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return false;
        const uint8_t* c = &frame.pixels[(static_cast<size_t>(py) * frame.width + px) * 4];
        return std::max({c[0], c[1], c[2]}) > 150;
    }
    // The board cells of a piece of `kind` at that turn and place.
    static std::vector<polar_coor> cells_of(char kind, int turn, int column, int row) {
        Block_entity p;
        p.kind = kind;
        p.rotation = turn;
        p.getBlock_array();
        std::vector<polar_coor> cells;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (p.map[i * 4 + j]) cells.emplace_back(column + j, row + i);
        return cells;
    }
    // Pixels that differ (in red) between two pictures of the window, inside [lo, hi).
    static int changed(const engine::Image& a, const engine::Image& b, engine::Vec2f lo,
                       engine::Vec2f hi) {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(lo.y)); y < static_cast<int>(hi.y); ++y)
            for (int x = std::max(0, static_cast<int>(lo.x)); x < static_cast<int>(hi.x); ++x) {
                if (x >= a.width || y >= a.height || x >= b.width || y >= b.height) continue;
                const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
                n += a.pixels[i] != b.pixels[i];
            }
        return n;
    }
    engine::Vec2f classic_, counter_lo_, counter_hi_;
    engine::Vec2f cell_[2][2];  // the centres of the board's bottom-left four cells, in pixels
};

TEST_F(WindowKeys, AClassicGamePlayedWithKeysMovesTurnsDropsAndClearsARow) {
    find_places();
    ASSERT_FALSE(HasFatalFailure());

    RealWindowRun game(std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "window_keys");
    // Recorded, the game's clock goes by frames (a busy machine only slows it down); the title
    // picture at frame 120 says that the buttons have come to rest.
    ASSERT_TRUE(
        game.start("120 shot " + game.path("title.png") + "\n",
                   {"--window", "450x800", "--seed", "4", "--record", game.path("game.txt")},
                   /*window_manager=*/true, {{"RAINFOLD_LOG", "debug"}}))
        << game.failure();
    ASSERT_TRUE(game.wait_for("title.png"));
    const std::string& w = game.window();
    ChildResult click =
        game.xdotool({"mousemove", "--window", w, std::to_string(static_cast<int>(classic_.x)),
                      std::to_string(static_cast<int>(classic_.y)), "mousedown", "1", "sleep",
                      "0.2", "mouseup", "1"});
    ASSERT_EQ(click.status, 0) << click.output;
    GameLog log(game);
    ASSERT_TRUE(log.until([&] { return log.go; }, "the countdown's end"));

    // One key, sent when the game has answered the last: its press and its release (after
    // which a held key acts no more) both come back in the log.
    auto press = [&](const char* xkey, const std::string& name) {
        log.key_answer.clear();
        log.key_up.clear();
        ChildResult sent = game.xdotool({"key", "--window", w, xkey});
        EXPECT_EQ(sent.status, 0) << sent.output;
        return log.until([&] { return log.key_answer == name && log.key_up == name; },
                         "the answer to key " + name);
    };

    // Turns, moves and brings the piece in play into the field by keys, one at a time, until
    // it stands at `target`'s turn and column (each answer says where the piece is).
    bool turned = false;
    auto bring = [&](const Place& target, int field_rows) {
        const int n = log.piece.number;
        for (int keys = 0;; ++keys) {
            if (keys >= kMaxKeysPerPiece) {
                ADD_FAILURE() << "piece " << n << " did not reach turn " << target.turn
                              << ", column " << target.column << "; it is at turn "
                              << log.piece.turn << ", column " << log.piece.column;
                return false;
            }
            const Piece& p = log.piece;
            bool answered = true;
            if (p.turn != target.turn) {
                answered = press("Up", "up");
                turned = true;
            } else if (p.column != target.column) {
                answered =
                    p.column < target.column ? press("Right", "right") : press("Left", "left");
            } else if (p.row >= field_rows - 1) {
                answered = press("Down", "down");  // the drop wants the piece in the field
            } else {
                return true;
            }
            if (!answered) return false;
            if (log.rested.number == n) {
                ADD_FAILURE() << "piece " << n << " came to rest before its drop";
                return false;
            }
        }
    };
    // Drops the piece in play and waits for it to rest and for the next one to enter.
    auto drop = [&]() {
        const int n = log.piece.number;
        return press("space", "space") &&
               log.until([&] { return log.rested.number == n; },
                         "piece " + std::to_string(n) + " to rest") &&
               log.until([&] { return log.piece.number == n + 1; },
                         "piece " + std::to_string(n + 1));
    };

    int cleared_at = 0;  // the piece that cleared the first row
    Piece first_entered, first_rested;
    for (int n = 1; n <= kMaxPieces && cleared_at == 0; ++n) {
        ASSERT_EQ(log.piece.number, n);
        if (n == 1) first_entered = log.piece;
        const Place target = plan(log.piece, !turned);
        ASSERT_TRUE(bring(target, log.piece.row));
        if (n == 1) game.capture("1-placed.png");  // turned and moved, high above the stack
        ASSERT_TRUE(drop());
        if (n == 1) first_rested = log.rested;
        EXPECT_EQ(log.rested.turn, target.turn) << "piece " << n;
        EXPECT_EQ(log.rested.column, target.column) << "piece " << n;
        EXPECT_EQ(log.rested.row, target.bottom) << "piece " << n;
        // Its rows are cleared as it comes to rest, before the next piece enters.
        game.capture("piece" + std::to_string(n) + ".png");
        if (log.rows_cleared > 0) cleared_at = n;
    }
    ASSERT_GT(cleared_at, 0) << "no row cleared in " << kMaxPieces << " pieces";
    EXPECT_TRUE(turned);
    // The cleared rows collapse half a fall later; the next piece comes to rest a whole fall
    // after the last, with the collapsed rows on show.
    Place as_it_is{log.piece.turn, log.piece.column, 0};
    ASSERT_TRUE(bring(as_it_is, log.piece.row));
    ASSERT_TRUE(drop());
    game.capture("cleared.png");

    ChildResult ended = game.stop();
    EXPECT_TRUE(ended.exited) << ended.output;
    EXPECT_EQ(ended.status, 128 + 15) << ended.output;  // stopped as asked, cleanly

    // The pictures. The first piece lies where the keys took it, turned, and not where it
    // would have fallen by itself.
    const engine::Image first = game.picture("piece1.png");
    const engine::Image before = game.picture("piece" + std::to_string(cleared_at - 1) + ".png");
    const engine::Image after = game.picture("cleared.png");
    ASSERT_EQ(first.width, 450);
    ASSERT_EQ(after.height, 800);
    EXPECT_NE(first_rested.turn, first_entered.turn);
    EXPECT_NE(first_rested.column, first_entered.column);
    const std::vector<polar_coor> at =
        cells_of(first_rested.kind, first_rested.turn, first_rested.column, first_rested.row);
    for (const polar_coor& c : at) EXPECT_TRUE(filled(first, c.x, c.y)) << c.x << "," << c.y;
    {
        Board_entity empty;
        empty.cols = Board_entity::kStoredCols;
        empty.rows = first_entered.row;
        Block_entity fallen;
        fallen.kind = first_entered.kind;
        fallen.rotation = first_entered.turn;
        fallen.position = polar_coor(first_entered.column, first_entered.row);
        fallen.getBlock_array();
        for (const polar_coor& c : cells_of(fallen.kind, fallen.rotation, fallen.position.x,
                                            empty.get_bottom_pos(fallen))) {
            if (std::find(at.begin(), at.end(), c) == at.end()) {
                EXPECT_FALSE(filled(first, c.x, c.y)) << c.x << "," << c.y;
            }
        }
    }
    // The score counter shows the same until the row clears, and its points after.
    EXPECT_EQ(changed(first, before, counter_lo_, counter_hi_), 0)
        << "the score counter changed before a row was cleared";
    EXPECT_GT(changed(first, after, counter_lo_, counter_hi_), 10)
        << "the score counter did not change: no row cleared";
    // The recording holds the keys as they arrived.
    std::ifstream rec(game.path("game.txt"));
    const std::string text((std::istreambuf_iterator<char>(rec)), std::istreambuf_iterator<char>());
    for (const char* key : {"keydown up", "keydown down", "keydown space"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " missing from the recording";
}

}  // namespace
}  // namespace testing_app
