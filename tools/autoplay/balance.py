#!/usr/bin/env python3
"""The game's balance, measured: every level of every pack of the three level types played by
the autoplayer at a person's pace, several seeds each, headless and side by side; the first level
of each type again with many seeds; and classic games. Each game starts from a fresh record in
which only the level it plays has been opened, and reaches it by taps through the title, the
pack and the level screens.

Writes, under OUTDIR:
  balance.md    the tables: per pack, per level, the first levels and classic
  balance.png   win rate and median rows by level for each type
and every game's line to the file given with --results (OUTDIR/results.txt by default).

  tools/autoplay/balance.py PROGRAM OUTDIR [--seeds N] [--first-seeds N] [--classic N]
                            [--pace SECONDS] [--jobs N] [--assets DIR]
                            [--levels FIRST-LAST] [--results FILE]
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TYPES = {1: "Kids", 2: "Speed", 3: "Unblock"}
LEVELS = 126  # 7 packs of 18
PER_PACK = 18
# A classic game ends only when the stack tops out; it is cut after this many frames (1/60 s).
CLASSIC_FRAMES = 60 * 60 * 10

LINE = re.compile(
    r"autoplay: game \d+ type (\d+) pack (\d+) level (\d+) (won|lost|unfinished) rows (\d+) "
    r"score (\d+) stars (\d+) seconds ([\d.]+)")


def play(program, assets, game_type, level, seed, pace, frames=None):
    """One game; its parsed line, or a fault with the program's words."""
    data = tempfile.mkdtemp(prefix="rainfold-balance-")
    try:
        cmd = [program, "--headless", "--autoplay", "--autoplay-type", str(game_type),
               "--games", "1", "--seed", str(seed), "--data", data]
        if level:
            cmd += ["--autoplay-level", str(level)]
        if pace > 0:
            cmd += ["--autoplay-pace", str(pace)]
        if frames:
            cmd += ["--frames", str(frames)]
        if assets:
            cmd += ["--assets", assets]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        run = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=1800)
        found = LINE.search(run.stdout)
        if run.returncode != 0 or not found:
            return {"fault": "type %d level %d seed %d: status %d\n%s%s" % (
                game_type, level, seed, run.returncode, run.stdout[-2000:], run.stderr[-2000:])}
        t, pack, lev, end, rows, score, stars, seconds = found.groups()
        return {"type": int(t), "level": int(pack) * PER_PACK + int(lev) + 1, "seed": seed,
                "end": end, "rows": int(rows), "score": int(score), "stars": int(stars),
                "seconds": float(seconds), "line": found.group(0)}
    finally:
        shutil.rmtree(data, ignore_errors=True)


def commit():
    """The commit measured (with '+' when the tree has changes), or '?' outside git."""
    try:
        head = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, check=True).stdout.strip()
        dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True).stdout.strip()
        return head + ("+" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "?"


def median(values):
    return statistics.median(values) if values else None


def summary(games):
    """Win rate, median rows, median stars and the median time of the games lost."""
    won = [g for g in games if g["end"] == "won"]
    lost = [g for g in games if g["end"] != "won"]
    return {
        "games": len(games),
        "wins": len(won),
        "rate": 100.0 * len(won) / len(games) if games else 0.0,
        "rows": median([g["rows"] for g in games]),
        "fewest": min([g["rows"] for g in games], default=None),
        "stars": median([g["stars"] for g in games]),
        "lost_at": median([g["seconds"] for g in lost]),
    }


def fmt(v, pattern="%.0f"):
    return "–" if v is None else pattern % v


def loss_time(seconds):
    if seconds is None:
        return "–"
    return "%d:%02d" % (int(seconds) // 60, int(seconds) % 60)


def write_tables(out, by_level, first, classic, settings):
    lines = ["# Rainfold balance, measured by the autoplayer", "",
             "%s. Each game starts from a fresh record with its level open; the autoplayer "
             "places a piece every %.1f s (sooner when the bar would run out)." % (
                 settings, PACE_SHOWN), ""]
    if first:
        lines += ["## The first level of each type", "",
                  "| type | level | games | won | median rows | fewest rows | median stars |",
                  "|---|---|---|---|---|---|---|"]
        for t, games in sorted(first.items()):
            s = summary(games)
            lines.append("| %s | 1 | %d | %d | %s | %s | %s |" % (
                TYPES[t], s["games"], s["wins"], fmt(s["rows"], "%.1f"), fmt(s["fewest"]),
                fmt(s["stars"], "%.1f")))
        lines.append("")
    if classic:
        scores = [g["score"] for g in classic]
        rows = [g["rows"] for g in classic]
        cut = sum(1 for g in classic if g["end"] == "unfinished")
        lines += ["## Classic", "",
                  "%d games: median score %s, median rows %s (%d cut at %d minutes)." % (
                      len(classic), fmt(median(scores)), fmt(median(rows), "%.1f"), cut,
                      CLASSIC_FRAMES // 3600), ""]
    lines += ["## Per pack", "",
              "| type | pack | levels | win rate | median rows | fewest rows | median stars "
              "| lost at (median) |",
              "|---|---|---|---|---|---|---|---|"]
    for t in sorted(by_level):
        for pack in range(LEVELS // PER_PACK):
            games = [g for lev in range(pack * PER_PACK + 1, (pack + 1) * PER_PACK + 1)
                     for g in by_level[t].get(lev, [])]
            if not games:
                continue
            s = summary(games)
            lines.append("| %s | %d | %d–%d | %.0f %% | %s | %s | %s | %s |" % (
                TYPES[t], pack + 1, pack * PER_PACK + 1, (pack + 1) * PER_PACK, s["rate"],
                fmt(s["rows"], "%.1f"), fmt(s["fewest"]), fmt(s["stars"], "%.1f"),
                loss_time(s["lost_at"])))
    lines += ["", "## Per level", "",
              "| type | level | games | win rate | median rows | median stars | lost at (median) |",
              "|---|---|---|---|---|---|---|"]
    for t in sorted(by_level):
        for lev in sorted(by_level[t]):
            s = summary(by_level[t][lev])
            lines.append("| %s | %d | %d | %.0f %% | %s | %s | %s |" % (
                TYPES[t], lev, s["games"], s["rate"], fmt(s["rows"], "%.1f"),
                fmt(s["stars"], "%.1f"), loss_time(s["lost_at"])))
    with open(os.path.join(out, "balance.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


def write_chart(out, by_level, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(len(by_level), 1, figsize=(12, 3.6 * len(by_level)), sharex=True)
    if len(by_level) == 1:
        axes = [axes]
    for ax, t in zip(axes, sorted(by_level)):
        levels = sorted(by_level[t])
        stats = [summary(by_level[t][lev]) for lev in levels]
        ax.bar(levels, [s["rate"] for s in stats], width=0.8, color="#4c9be8", alpha=0.45,
               label="win rate (%)")
        ax.set_ylim(0, 105)
        ax.set_ylabel("win rate (%)")
        ax.set_title("%s: win rate and median rows by level" % TYPES[t], loc="left")
        for pack in range(1, LEVELS // PER_PACK):
            ax.axvline(pack * PER_PACK + 0.5, color="#999999", linewidth=0.8, linestyle=":")
        rows_ax = ax.twinx()
        rows_ax.plot(levels, [s["rows"] for s in stats], color="#d9534f", linewidth=1.6,
                     marker=".", label="median rows")
        rows_ax.axhline(15, color="#d9534f", linewidth=0.8, linestyle="--")
        rows_ax.set_ylabel("median rows cleared (15 to win)")
        rows_ax.set_ylim(0, max([15] + [s["rows"] or 0 for s in stats]) * 1.15)
        handles = ax.get_legend_handles_labels()
        more = rows_ax.get_legend_handles_labels()
        ax.legend(handles[0] + more[0], handles[1] + more[1], loc="lower left", fontsize=9)
    axes[-1].set_xlabel("level (packs of 18, dotted lines between packs)")
    axes[-1].set_xticks([1] + [p * PER_PACK + 1 for p in range(1, LEVELS // PER_PACK)] + [LEVELS])
    axes[-1].set_xlim(0.3, LEVELS + 0.7)
    fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "balance.png"), dpi=100)


PACE_SHOWN = 1.5


def parse_results(path):
    """The games of an earlier run's results file, and the line saying how it was run."""
    settings, games = "", []
    with open(path) as f:
        for line in f:
            if line.startswith("# "):
                settings = line[2:].strip()
                continue
            what, _, rest = line.partition(" seed ")
            seed, _, said = rest.partition(": ")
            found = LINE.search(said)
            if not found:
                continue
            t, pack, lev, end, rows, score, stars, seconds = found.groups()
            games.append((what, {"type": int(t), "level": int(pack) * PER_PACK + int(lev) + 1,
                                 "seed": int(seed), "end": end, "rows": int(rows),
                                 "score": int(score), "stars": int(stars),
                                 "seconds": float(seconds), "line": found.group(0)}))
    return settings, games


def main():
    global PACE_SHOWN
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("out")
    ap.add_argument("--seeds", type=int, default=3, help="seeds per level")
    ap.add_argument("--first-seeds", type=int, default=100, help="seeds of each first level")
    ap.add_argument("--classic", type=int, default=20, help="classic games")
    ap.add_argument("--pace", type=float, default=1.5, help="seconds per piece")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--assets", default="")
    ap.add_argument("--levels", default="1-126", help="levels of each type, e.g. 1-18")
    ap.add_argument("--results", default="", help="where every game's line goes")
    ap.add_argument("--redraw", action="store_true",
                    help="play nothing: the tables and the chart again from --results")
    a = ap.parse_args()
    PACE_SHOWN = a.pace
    results = a.results or os.path.join(a.out, "results.txt")
    os.makedirs(a.out, exist_ok=True)

    by_level = {t: {} for t in TYPES}
    first = {t: [] for t in TYPES} if a.first_seeds else {}
    classic, faults, played = [], [], []
    if a.redraw:
        settings, played = parse_results(results)
    else:
        low, _, high = a.levels.partition("-")
        levels = range(int(low), int(high or low) + 1)
        jobs = []  # (what, args)
        for t in TYPES:
            for lev in levels:
                # Seeds of their own per level: the packs repeat the same 18 levels, and one
                # seed gives one game in every pack.
                for k in range(1, a.seeds + 1):
                    jobs.append(("level", (t, lev, lev * 100 + k, a.pace)))
            for seed in range(1, a.first_seeds + 1):
                jobs.append(("first", (t, 1, 1000 + seed, a.pace)))
        for seed in range(1, a.classic + 1):
            jobs.append(("classic", (0, 0, seed, a.pace, CLASSIC_FRAMES)))
        started = time.time()
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            futures = {pool.submit(play, a.program, a.assets, *args): (what, args)
                       for what, args in jobs}
            for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
                what, _ = futures[future]
                g = future.result()
                if "fault" in g:
                    faults.append(g["fault"])
                else:
                    played.append((what, g))
                if done % 200 == 0:
                    print("balance: %d of %d games, %.0f s" % (
                        done, len(jobs), time.time() - started), flush=True)
        settings = "%d games in %.0f s on %d jobs (%d seeds per level), %s at commit %s" % (
            len(played), time.time() - started, a.jobs, a.seeds,
            time.strftime("%Y-%m-%d", time.gmtime()), commit())
        with open(results, "w") as f:
            f.write("# %s\n" % settings)
            f.write("\n".join(sorted("%s seed %d: %s" % (what, g["seed"], g["line"])
                                     for what, g in played)) + "\n")
    for what, g in played:
        if what == "level":
            by_level[g["type"]].setdefault(g["level"], []).append(g)
        elif what == "first" and first:
            first[g["type"]].append(g)
        elif what == "classic":
            classic.append(g)
    seeds = max((len(v) for t in by_level.values() for v in t.values()), default=0)
    write_tables(a.out, by_level, first, classic, settings)
    write_chart(a.out, by_level, "Rainfold: autoplayed at %.1f s a piece, %d seeds per level" % (
        a.pace, seeds))
    print("balance: %s; tables in %s/balance.md, chart in %s/balance.png" % (
        settings, a.out, a.out))
    for t, games in sorted(first.items()):
        s = summary(games)
        print("balance: %s level 1: won %d of %d" % (TYPES[t], s["wins"], s["games"]))
    if classic:
        print("balance: classic: median score %s, median rows %s" % (
            fmt(median([g["score"] for g in classic])), fmt(median([g["rows"] for g in classic]))))
    if faults:
        sys.stderr.write("\n".join(faults) + "\n%d game(s) ended with a fault\n" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
