#!/usr/bin/env python3
"""The medians over the sessions of one screen size of tools/bench.sh, and each ratio's range.

    bench_summary.py SESSION_FILE...

Each session's result lines: result <selection> move <ms> snapshot <ms> ratio <r> copy <ms> alloc <ms>
user <ms> (the move as the mouse makes it, the loupe beside the cross included)
"""
import statistics
import sys


def main():
    results = {}  # selection -> field -> values over the sessions
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            for line in f:
                words = line.split()
                if len(words) == 14 and words[0] == "result":
                    fields = dict(zip(words[2::2], map(float, words[3::2])))
                    for field, value in fields.items():
                        results.setdefault(words[1], {}).setdefault(field, []).append(value)
    print(f"{'':<6} {'move ms':>9} {'snap ms':>10} {'/snap':>8} {'range':>13} {'copy ms':>8} {'+alloc':>8} "
          f"{'/copy':>7} {'/+alloc':>8} {'user ms':>8} {'/snap':>7}")
    for selection in ("small", "full"):
        if selection not in results:
            continue
        r = {field: statistics.median(values) for field, values in results[selection].items()}
        ratios = results[selection]["ratio"]
        spread = f"{min(ratios):.3f}-{max(ratios):.3f}"
        per_copy = r["move"] / r["copy"] if r["copy"] > 0 else 0
        per_alloc = r["move"] / r["alloc"] if r["alloc"] > 0 else 0
        print(f"{selection:<6} {r['move']:9.3f} {r['snapshot']:10.2f} {r['ratio']:8.3f} {spread:>13} "
              f"{r['copy']:8.3f} {r['alloc']:8.3f} {per_copy:7.1f} {per_alloc:8.1f} {r['user']:8.3f} "
              f"{r['user'] / r['snapshot']:7.3f}")


if __name__ == "__main__":
    main()
