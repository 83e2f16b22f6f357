#!/usr/bin/env python3
"""Soak: the battlefield for an hour of game time with an operator who stands still, so the
drone and reinforcement spawners keep making and ending objects. Memory must stay flat: the
resident size at the end within 10 % of the size after the first minute.

    python3 bench/soak_idle.py [path/to/crosswire] [--frames N]

Not part of the test suite (it takes minutes). Prints `figure NAME: VALUE UNIT` lines and
exits non-zero when memory grew."""

import argparse
import subprocess
import sys
import tempfile
import time

FRAME = 1.0 / 60.0


def parse_mark(line):
    # "mark: <seconds> s of game time, resident <KiB> KiB"
    words = line.replace(',', ' ').split()
    try:
        return float(words[1]), int(words[words.index('resident') + 1])
    except (IndexError, ValueError):
        return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary', nargs='?', default='build/release/app/crosswire')
    ap.add_argument('--frames', type=int, default=216000)
    args = ap.parse_args()

    with tempfile.TemporaryDirectory() as data:
        cmd = [args.binary, '--headless', '--autopilot=idle', '--seed', '1', '--frames', str(args.frames), '--no-ads',
               '--keep-running', '--mark-every', '60', '--pref-int', 'tutorial=1', '--data-dir', data]
        started = time.time()
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first_minute = None
        last = None
        peak = 0
        outcome = ''
        for line in proc.stdout:
            if line.startswith('mark:'):
                mark = parse_mark(line)
                if not mark:
                    continue
                seconds, rss = mark
                peak = max(peak, rss)
                if first_minute is None and seconds >= 60:
                    first_minute = rss
                last = rss
            elif line.startswith('outcome:'):
                outcome = line.strip()
        proc.wait()
        wall = time.time() - started

    print(outcome)
    if first_minute is None or last is None:
        print('no memory marks seen', file=sys.stderr)
        return 2
    growth = (last - first_minute) / first_minute
    print('figure soak_game_seconds: %.0f s' % (args.frames * FRAME))
    print('figure soak_wall_seconds: %.0f s' % wall)
    print('figure soak_rss_first_minute: %.1f MiB' % (first_minute / 1024))
    print('figure soak_rss_end: %.1f MiB' % (last / 1024))
    print('figure soak_rss_peak: %.1f MiB' % (peak / 1024))
    print('ratio soak_rss_end_over_first_minute: %.3f' % (last / first_minute))
    if proc.returncode != 0:
        print('the run failed with status %d' % proc.returncode, file=sys.stderr)
        return 1
    if growth > 0.10:
        print('memory grew by %.1f %%' % (growth * 100), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
