// Every screen of the game composed the way its code builds it: the same
// frames, the same placement rules and offsets, labels in the game's fonts,
// with sample numbers where the game would show the player's own.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/preview/canvas.h"

namespace preview {
namespace {

// Each screen is a function that draws onto the canvas it is given, and all_screens pairs these
// functions with output names. Drawing order is stacking order, so backgrounds come first and
// dialogs last. Dialog screens first call play_screen, cover it with a translucent fill and then
// add their panel. Positions come from the canvas, which maps sheet points to the current window
// shape, so the same code serves all shapes. Nothing is kept between calls, which lets several
// screens be drawn at once.
const char* kFont32 = "MFont/cg-32.fnt";
const char* kFont64 = "MFont/cg-64.fnt";
const Tint kWhite{255, 255, 255, 255};
const Tint kDim{0, 0, 0, 177};

// The format must take exactly one int. Text beyond 63 characters is cut off by snprintf, not
// written past the buffer.
std::string fmt(const char* f, int v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}
std::string two(int v) {
    return fmt("%02d", v);
}

// Squares sit 32 apart, centred on the view's middle: two pages give offsets of -16 and +16, three
// give -32, 0 and +32. current counts from 0.
void indicator(Canvas& c, int pages, int current) {
    Pt at = c.pos_at(0.5, 0.07);
    for (int i = 0; i < pages; ++i) {
        Tint t = i == current ? Tint{255, 255, 255, 255} : Tint{150, 150, 150, 255};
        Pt p{at.x + (i - (pages - 1) * 0.5) * 32, at.y};
        c.square(p, 12, t);
    }
}

// The muted picture goes on right after p1-09, so it lies over that frame when the two overlap.
void title(Canvas& c, bool muted) {
    c.centred("p1-01.png");
    c.placed("p1-02.png1");
    c.placed("p1-03.png1");
    for (int t = 4; t <= 7; ++t) c.placed("p1-" + two(t) + ".png1");
    c.placed("p1-08.png1");
    c.placed("p1-11.png1");
    c.placed("p1-12.png1");
    c.placed("p1-09.png1");
    if (muted) c.placed("p1-10.png1");
    for (int t = 13; t <= 15; ++t) c.placed("p1-" + two(t) + ".png1");
    c.picture("image/privacy_policy.png", c.pos_at(0.63, 0.03));
}

// The heading frame follows from type: 1 gives p2-01, 3 gives p4-01. Level pages use the large
// font centred on each bar, pack pages the small one.
void top_bar(Canvas& c, int type, bool big_labels, int coins, int lives) {
    c.centred("p1-01.png");
    Pt lives_bar = c.placed("p2-02.png1");
    Pt store = c.placed("p2-03.png1");
    c.placed("p2-04.png1");
    c.placed("p" + std::to_string(type + 1) + "-01.png1");
    if (big_labels) {
        c.label(kFont64, std::to_string(coins), store + Pt{10, -3}, 1, kWhite);
        c.label(kFont64, std::to_string(lives), lives_bar + Pt{0, -5}, 1, kWhite);
    } else {
        // Anchored at its left edge, 70 in from the left end of the store bar, so a longer number
        // grows to the right and its start stays put.
        c.label(kFont32, std::to_string(coins),
                {store.x - c.width_of("p2-03.png1") / 2 + 70, store.y - 5}, 1, kWhite, 0, 0.5);
        c.label(kFont32, std::to_string(lives), lives_bar + Pt{0, -5}, 1, kWhite);
    }
}

void pack_screen(Canvas& c, int type, int page, bool no_life) {
    top_bar(c, type, false, no_life ? 25 : 320, no_life ? 0 : 3);
    // Seven packs in all: 0 to 3 on the first page, 4 to 6 on the second.
    const int first = page == 0 ? 0 : 4, last = page == 0 ? 3 : 6;
    for (int p = first; p <= last; ++p) {
        // Type 1 shares its sheet prefix with the top bar, whose frames take 02 to 04, so its
        // packs start at 05 and reach two digits: pack 4 is p2-09, pack 5 is p2-10. Other types
        // start at 02 and end at 08, so the fixed zero is enough.
        std::string name =
            type == 1
                ? (p + 5 < 10 ? "p2-0" + std::to_string(p + 5) : "p2-" + std::to_string(p + 5))
                : "p" + std::to_string(type + 1) + "-0" + std::to_string(p + 2);
        c.placed(name + ".png1");
    }
    indicator(c, 2, page);
    // Comes after the whole page so that the dim layer covers it and the dialog stays bright on
    // top.
    if (no_life) {
        c.fill(kDim);
        c.placed("p11-01.png1");
        Pt close = c.placed("p11-02.png1");
        c.placed("p11-03.png1");
        c.label(kFont64, "0:20", close + Pt{0, -30}, 0.7, {255, 0, 0, 255});
    }
}

void level_screen(Canvas& c, int type, int page) {
    top_bar(c, type, true, 320, 3);
    Pt store = c.registered("p2-03.png1");
    // T is the height from the view's bottom to the lower edge of the store bar. Cells are 183 x
    // 171, so three columns take 549 and three rows 513; the rest is split into four equal column
    // gaps C and six row gaps G.
    const double T = (store.y - c.height_of("p2-03.png1") / 2) - c.origin().y;
    const double G = (T - 513) / 6, C = (c.view_w() - 549) / 4;
    // Centre of the top left cell. In a view 768 wide C is 54.75, so the columns lie 146.25, 384
    // and 621.75 from the left edge. Vertically one G stays above the top row, one between rows
    // and three below the last.
    const double X0 = c.origin().x + C + 91.5, Y0 = c.origin().y + 5 * G + 427.5;
    const int stars[] = {3, 5, 1, 0, 2, 4, 0};
    for (int j = 0; j < 9; ++j) {
        int n = page * 9 + j;
        Pt at{X0 + (j % 3) * (C + 183), Y0 - (j / 3) * (171 + G)};
        // Seven levels are open. The second page starts at n = 9, so all its cells take the other
        // picture, and the test also keeps n inside the stars array.
        if (n < 7) {
            c.sprite("p5-01.png1", at);
            c.label(kFont32, std::to_string(n + 1), at + Pt{-5, 9.428572}, 1, {255, 241, 223, 255});
            // The star count picks the frame: 0 stars is p5-03, 5 stars is p5-08.
            c.sprite("p5-0" + std::to_string(stars[n] + 3) + ".png1", at + Pt{0, -47});
        } else {
            c.sprite("p5-02.png1", at);
        }
    }
    indicator(c, 2, page);
}

struct PlayState {
    int type = 0;
    Pt board_origin;
};

// The play screen as built on entry, with a sample board.
PlayState play_screen(Canvas& c, int type, double progress) {
    PlayState s;
    s.type = type;
    c.centred("p6-01.png");
    c.centred("p6-03.png");
    c.centred("p6-04.png");
    Pt next_box = c.placed("p6-05.png1");
    Pt clock_box = c.placed("p6-06.png1");
    // The board frame goes to its sheet point as it is.
    c.sprite("p6-02.png1", c.point_of("p6-02.png1"));
    Pt corner = type == 0 ? c.placed("p6-17.png1") : c.placed("p6-07.png1");
    c.placed("p6-08.png1");
    c.placed("p6-09.png1");
    c.placed("p6-10.png1");
    Pt hold = c.placed("p6-11.png1");
    Pt rotate = c.placed("p6-12.png1");
    c.placed("p6-13.png1");
    Pt drill = c.placed("p6-14.png1");
    Pt melt = c.placed("p6-15.png1");
    Pt best = c.placed("p6-16.png1");
    Pt caption = c.placed("p6-" + std::to_string(type + 18) + ".png1");
    if (type != 0)
        c.label(kFont32, std::to_string(2 * 18 + 4 + 1),
                caption + Pt{0, -c.height_of("p6-18.png1")});
    // Ten columns of 50 are 500 wide, so the left edge is 250 from the frame's centre. x stays in
    // sheet coordinates like the frame above, while y starts at the visible bottom.
    s.board_origin = {c.point_of("p6-02.png1").x - 250, c.origin().y};
    // prices and the counter
    const int prices[] = {40, 130, 80};
    const Pt tools[] = {drill, melt, best};
    const char* names[] = {"p6-14.png1", "p6-15.png1", "p6-16.png1"};
    for (int i = 0; i < 3; ++i) {
        c.label(kFont32, std::to_string(prices[i]), tools[i] + Pt{12, -c.height_of(names[i]) / 3},
                0.6);
    }
    const double corner_h = c.height_of(type == 0 ? "p6-17.png1" : "p6-07.png1");
    c.label(kFont32, type == 0 ? "1284" : "350",
            corner + Pt{type == 0 ? -8.0 : -5.0, -corner_h - 10});
    if (type != 0) {
        // A rate of {0, 1} keeps the full width and lets the height follow progress: 40 shows 40
        // percent of it.
        c.bar("p6-12-01.png1", rotate + Pt{-2.2, -33}, progress, {0, 1}, {0, 1});
    }
    // board: shadows under, cells over
    const char* rows[] = {"NSS.ZZLLLJ", "TTTSSZZLJJ", "IOOTIJ.L.J", "IOO..J...."};
    // The order matches the cell frames from 08 on: N is p14-08, T is p14-10, O is p14-15.
    // Reordering the letters would change the colours of the board.
    const char* kinds = "NITSZJLO";
    auto cell_frame = [&](char ch) {
        for (int k = 0; kinds[k]; ++k) {
            if (kinds[k] == ch) return "p14-" + two(8 + k) + ".png";
        }
        return std::string();
    };
    std::vector<std::pair<Pt, std::string>> cells;
    const char* stone_rows[] = {"NNN.NNNNNN", "NN.NNN.NNN"};
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 10; ++col) {
            // Row 0 is the bottom one because y grows upwards. Type 3 takes its two lowest rows
            // from stone_rows and the upper two from the common board.
            char ch = type == 3 && r < 2 ? stone_rows[r][col] : rows[r][col];
            if (ch == '.') continue;
            cells.push_back({s.board_origin + Pt{25 + 50.0 * col, 25 + 50.0 * r}, cell_frame(ch)});
        }
    }
    if (type == 0) {  // the falling piece
        for (auto [col, r] : std::vector<std::pair<int, int>>{{4, 14}, {5, 14}, {6, 14}, {5, 15}}) {
            cells.push_back({s.board_origin + Pt{25 + 50.0 * col, 25 + 50.0 * r}, "p14-10.png"});
        }
    } else {  // the piece waiting at the top for a choice
        for (auto [col, r] : std::vector<std::pair<int, int>>{{4, 18}, {5, 18}, {6, 18}, {5, 17}}) {
            cells.push_back({s.board_origin + Pt{25 + 50.0 * col, 25 + 50.0 * r}, "p14-10.png"});
        }
    }
    // Two passes over the same list: drawing shadow and cell together would let a later shadow
    // fall on a neighbour already drawn.
    for (auto& [p, f] : cells) c.sprite("p14-08-00.png", p);
    for (auto& [p, f] : cells) c.sprite(f, p);
    // previews
    c.sprite("p15-03.png1", next_box + Pt{0, -35});
    c.sprite("p15-01.png1", hold + Pt{0, -35});
    c.sprite("p16-01.png1", best + Pt{0, 13});
    c.label(kFont32, type == 0 ? "1:01" : "2:17", clock_box + Pt{-6, -c.height_of("p6-06.png1")}, 1,
            kWhite);
    if (type != 0) {
        // suggestion ghosts of the T piece, drawn by the board painter's rules
        struct Ghost {
            int x, y, k;
        };
        for (Ghost g : {Ghost{0, 4, 1}, Ghost{6, 3, 2}, Ghost{3, 3, 0}}) {
            // k counts quarter turns: 0 gives 180, 1 gives 270, 2 gives 0. Rotation is clockwise
            // on the canvas, so -a turns the ghost counterclockwise.
            int a = 90 * g.k + 180;
            a %= 360;
            // 75 is the middle of the second cell from the ghost's corner, both across and up. The
            // turn is made about this point, which the 0.25 anchor puts a quarter of the way up
            // the frame.
            Pt at = s.board_origin + Pt{50.0 * g.x + 75, 50.0 * g.y + 75};
            c.sprite("p14-02-01.png", at, 1, {}, 0.5, 0.25, -a);
            Pt mid = a < 180 ? Pt{0, 0} : Pt{0, 1};
            if (g.k == 1) mid = {1, 0};
            // The bar shrinks along one axis of the unturned frame: x for 270, y for 0 and 180. It
            // shows what is left, so progress 40 draws 60 percent over the full ghost.
            Pt rate = a % 180 != 0 ? Pt{1, 0} : Pt{0, 1};
            c.bar("p14-02-01a.png1", at, 100 - progress, mid, rate, 0.5, 0.25, -a);
        }
    }
    return s;
}

void ready_go(Canvas& c, int type, const char* word, double scale) {
    play_screen(c, type, 0);
    c.fill(kDim);
    c.sprite(word, c.centre(), scale);
}

void pause_screen(Canvas& c, bool muted) {
    play_screen(c, 1, 30);
    c.fill({0, 0, 0, 128});  // the greyed picture of the screen
    Pt panel = c.placed("p7-01.png1");
    // a_to_b adds the sheet distance between two frames to the panel's actual position, so the
    // parts keep their places on the panel wherever the window shape moves it.
    for (const char* f : {"p7-02.png1", "p7-03.png1", "p7-04.png1"})
        c.sprite(f, c.a_to_b("p7-01.png1", panel, f));
    if (muted) c.sprite("p7-05.png1", c.a_to_b("p7-01.png1", panel, "p7-05.png1"));
    for (const char* f : {"p7-06.png1", "p7-07.png1"})
        c.sprite(f, c.a_to_b("p7-01.png1", panel, f));
}

// Fills a row of five places from the left, 16 apart. Three lit stars stand at -2w, -w and 0 from
// the anchor; five would end at +2w.
void stars(Canvas& c, Pt anchor, int lit) {
    const double w = c.width_of("p8-05.png1") + 16;
    for (int i = 0; i < lit; ++i) c.sprite("p8-05.png1", anchor + Pt{-2 * w + i * w, 0});
}

void result_won(Canvas& c) {
    play_screen(c, 2, 60);
    c.fill(kDim);
    Pt panel = c.placed("p8-01.png1");
    auto at = [&](const char* f) { return c.a_to_b("p8-01.png1", panel, f); };
    for (const char* f : {"p8-02.png1", "p8-03.png1", "p8-04.png1", "p8-06.png1", "p8-07.png1",
                          "p8-08.png1", "p8-09.png1", "p8-10.png1", "p8-11.png1"}) {
        c.sprite(f, at(f));
    }
    c.label(kFont32, "380", at("p8-03.png1") + Pt{-c.width_of("p8-03.png1") / 2 + 58, -3}, 0.7, {},
            0, 0.5);
    c.label(kFont32, "50", at("p8-06.png1") + Pt{100, -5});
    c.label(kFont32, "0:00", at("p8-07.png1") + Pt{90, -5});
    stars(c, at("p8-04.png1"), 3);
}

void lost_level(Canvas& c) {
    play_screen(c, 3, 80);
    c.fill(kDim);
    Pt panel = c.placed("p8-01.png1");
    auto at = [&](const char* f) { return c.a_to_b("p8-01.png1", panel, f); };
    for (const char* f : {"p8-12.png1", "p8-08.png1", "p8-10.png1", "p8-09.png1"})
        c.sprite(f, at(f));
    // Drawn outside the loops because it alone gets a darker tint; it keeps its place in the order
    // between the two groups.
    c.sprite("p8-11.png1", at("p8-11.png1"), 1, {100, 100, 100, 255});
    for (const char* f : {"p8-06.png1", "p8-04.png1", "p8-03.png1", "p8-13.png1"})
        c.sprite(f, at(f));
    c.label(kFont32, "120", at("p8-03.png1") + Pt{-c.width_of("p8-03.png1") / 2 + 60, -2}, 0.7,
            kWhite, 0, 0.5);
    c.label(kFont64, "-1", at("p8-13.png1") + Pt{c.width_of("p8-13.png1"), 0}, 0.7,
            {255, 48, 0, 255});
    c.label(kFont32, "30", at("p8-06.png1") + Pt{c.width_of("p8-06.png1") - 10, -5}, 1, kWhite);
    stars(c, at("p8-04.png1"), 1);
}

void lost_classic(Canvas& c) {
    play_screen(c, 0, 0);
    c.fill(kDim);
    Pt panel = c.placed("p8-01.png1");
    auto at = [&](const char* f) { return c.a_to_b("p8-01.png1", panel, f); };
    for (const char* f : {"p17-01.png1", "p17-05.png1", "p17-06.png1", "p17-02.png1", "p17-03.png1",
                          "p17-04.png1"}) {
        c.sprite(f, at(f));
    }
    // Half the frame's width plus 40 puts the middle of the number 40 beyond the frame's right
    // edge.
    c.label(kFont32, "1284", at("p17-02.png1") + Pt{c.width_of("p17-02.png1") / 2 + 40, 0}, 1,
            kWhite);
    c.label(kFont32, "2310", at("p17-03.png1") + Pt{c.width_of("p17-03.png1") / 2 + 40, 0}, 1,
            kWhite);
}

void top_scores(Canvas& c) {
    c.centred("p18-01.png");
    Pt P = c.placed("p18-02.png1");
    c.placed("p18-03.png1");
    const double H = c.height_of("p18-02.png1");
    // Row pitch for six rows, taken from the space below the header. If the header's centre is
    // 1000 above the view's bottom and it is 100 tall, h is 150 and the rows lie from 880 down to
    // 130.
    const double h = (P.y - c.origin().y + 50) / 7;
    const int scores[] = {2310, 1284, 760, 96, 0, 0};
    const char* dates[] = {
        "23th December 2026", "2th March 2024", "14th July 2025", "1th May 2026", "", ""};
    for (int i = 0; i < 6; ++i) {
        double y = P.y - H - h * i - 20;
        std::string rank = fmt("%d. ", i + 1);
        double rank_w = c.text_width(kFont64, rank);
        // The width is measured unscaled but the label is drawn at 0.8 about its centre, which
        // leaves a left margin of 0.6 of that width.
        double rank_x = c.origin().x + rank_w;
        c.label(kFont64, rank, {rank_x, y}, 0.8);
        // A zero score marks an empty place, which shows its rank alone.
        if (scores[i]) {
            c.label(kFont64, fmt("%d ", scores[i]), {rank_x + 80, y}, 0.8, {255, 221, 0, 255});
            c.label(kFont64, std::string(dates[i]) + " ", {P.x + 160, y}, 0.6, {255, 221, 0, 255});
        }
    }
}

void help_page(Canvas& c, int page) {
    c.centred("p1-01.png");
    c.centred("p13-0" + std::to_string(page + 1) + ".png");
    c.placed("p2-04.png1");
    indicator(c, 2, page);
}

void store_screen(Canvas& c) {
    c.centred("p1-01.png");
    Pt panel = c.placed("p12-01.png1");
    c.sprite("p12-03.png1", c.a_to_b("p12-01.png1", panel, "p12-03.png1"));
    Pt bar = c.placed("p12-02.png1");
    c.placed("p2-04.png1");
    const char* prices[] = {"$0.99", "$1.99", "$4.99", "$9.99"};
    const char* amounts[] = {"X40", "X100", "X300", "X700"};
    for (int n = 1; n <= 4; ++n) {
        // Offers 1 to 4 use frames p12-04 to p12-07, while the price and amount arrays are read at
        // n - 1.
        std::string f = "p12-0" + std::to_string(n + 3) + ".png1";
        Pt b = c.a_to_b("p12-01.png1", panel, f);
        c.sprite(f, b);
        c.label(kFont32, prices[n - 1], b + Pt{-10, -5}, 1, {245, 231, 137, 255});
        c.label(kFont32, amounts[n - 1], b + Pt{-c.width_of(f) / 2 - 130, -14}, 0.8,
                {215, 134, 18, 255});
    }
    c.label(kFont64, "350", bar + Pt{-c.width_of("p12-02.png1") / 2 + 83, -5}, 1, kWhite, 0, 0.5);
}

}  // namespace

// The names become file names, so they must be unique or two workers could write the same file.
// Entries run on different threads, so a screen function must keep no changing static data. An
// added entry is drawn without changes elsewhere.
std::vector<std::pair<std::string, std::function<void(Canvas&)>>> all_screens() {
    return {
        {"title", [](Canvas& c) { title(c, false); }},
        {"title-muted", [](Canvas& c) { title(c, true); }},
        {"pack-kids", [](Canvas& c) { pack_screen(c, 1, 0, false); }},
        {"pack-kids-page2", [](Canvas& c) { pack_screen(c, 1, 1, false); }},
        {"pack-speed", [](Canvas& c) { pack_screen(c, 2, 0, false); }},
        {"pack-unblock-page2", [](Canvas& c) { pack_screen(c, 3, 1, false); }},
        {"pack-no-life", [](Canvas& c) { pack_screen(c, 2, 0, true); }},
        {"level-kids", [](Canvas& c) { level_screen(c, 1, 0); }},
        {"level-unblock-page2", [](Canvas& c) { level_screen(c, 3, 1); }},
        {"play-classic", [](Canvas& c) { play_screen(c, 0, 0); }},
        {"play-kids", [](Canvas& c) { play_screen(c, 1, 40); }},
        {"play-speed", [](Canvas& c) { play_screen(c, 2, 75); }},
        {"play-unblock", [](Canvas& c) { play_screen(c, 3, 10); }},
        {"ready", [](Canvas& c) { ready_go(c, 1, "00.png", 1.8); }},
        {"go", [](Canvas& c) { ready_go(c, 0, "01.png", 1.5); }},
        {"pause", [](Canvas& c) { pause_screen(c, false); }},
        {"pause-muted", [](Canvas& c) { pause_screen(c, true); }},
        {"result-won", result_won},
        {"lost-level", lost_level},
        {"lost-classic", lost_classic},
        {"top-scores", top_scores},
        {"help-1", [](Canvas& c) { help_page(c, 0); }},
        {"help-2", [](Canvas& c) { help_page(c, 1); }},
        {"store", store_screen},
    };
}

}  // namespace preview
