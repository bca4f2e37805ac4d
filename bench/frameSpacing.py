#!/usr/bin/python3
"""Which of the show's frames a display would show, from a log of presents.

Reads a log of the frames a presenter showed, a line each: when (in
nanoseconds, any clock) and the frame's number; intro writes one to the file
INTRO_PRESENT_LOG names. Prints what the presenter itself skipped, then
what a display refreshing at HZ would show of it: at each refresh the
newest frame presented before it. The display's phase against the presents
is unknown (under Xvfb there is no display at all), so the refreshes are
laid at PHASES evenly spread phases of the period, and the figures are given
for the best and the worst of them: frames dropped, the longest run of
frames dropped in a row, and how many frames lay between one drop and the
next (7 every time is even on 60 Hz).

Usage: frameSpacing.py LOG [--hz HZ] [--phases N] [--skip-seconds S]
"""
import argparse
import collections
import sys


def read_log(path):
    presents = []
    with open(path) as log:
        for number, line in enumerate(log, 1):
            fields = line.split()
            if len(fields) != 2 or not all(f.isdigit() for f in fields):
                sys.exit(f"{path}:{number}: not 'NANOSECONDS FRAME': {line.rstrip()}")
            presents.append((int(fields[0]), int(fields[1])))
    if len(presents) < 2:
        sys.exit(f"{path}: fewer than two presents")
    return presents


def drops_of(shown):
    """The frames missing from `shown` (the frames seen, in order), and the
    longest run of them in a row."""
    dropped = []
    longest = 0
    for before, after in zip(shown, shown[1:]):
        missing = list(range(before + 1, after))
        dropped += missing
        longest = max(longest, len(missing))
    return dropped, longest


def spacing(dropped):
    return collections.Counter(b - a for a, b in zip(dropped, dropped[1:]))


def describe(title, shown):
    dropped, longest = drops_of(shown)
    gaps = spacing(dropped)
    spread = ", ".join(f"{gap} x{count}" for gap, count in sorted(gaps.items()))
    frames = shown[-1] - shown[0] + 1
    print(f"{title}: {len(dropped)} of {frames} frames dropped, at most {longest} in a row;"
          f" frames from drop to drop: {spread or 'none'}")
    return len(dropped), len(gaps)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("log")
    parser.add_argument("--hz", type=float, default=60.0, help="the display's rate (60)")
    parser.add_argument("--phases", type=int, default=16, help="phases tried (16)")
    parser.add_argument("--skip-seconds", type=float, default=2.0,
                        help="the start left out, where the show settles (2)")
    args = parser.parse_args()
    if args.hz <= 0 or args.phases < 1:
        sys.exit("--hz must be above 0 and --phases at least 1")

    presents = read_log(args.log)
    start = presents[0][0] + int(args.skip_seconds * 1e9)
    presents = [p for p in presents if p[0] >= start]
    if len(presents) < 2:
        sys.exit(f"{args.log}: fewer than two presents after the first {args.skip_seconds} s")
    describe("presented", [number for _, number in presents])

    period = 1e9 / args.hz
    results = []
    for phase in range(args.phases):
        at = presents[0][0] + period * (phase + 0.5) / args.phases
        shown = []
        index = 0
        while at <= presents[-1][0]:
            while index + 1 < len(presents) and presents[index + 1][0] <= at:
                index += 1
            if not shown or shown[-1] != presents[index][1]:
                shown.append(presents[index][1])
            at += period
        dropped, longest = drops_of(shown)
        results.append((len(spacing(dropped)), longest, len(dropped), phase, shown))
    results.sort()
    describe(f"on {args.hz:g} Hz, best of {args.phases} phases", results[0][4])
    describe(f"on {args.hz:g} Hz, worst of {args.phases} phases", results[-1][4])


if __name__ == "__main__":
    main()
