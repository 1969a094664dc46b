#!/usr/bin/env bash
# Times kazpdf's archive mode on a thousand small listings, with one job at
# a time (-j 1) and two (-j 2), in alternating rounds, and says the
# speed-up; on a machine of two cores or more it should be at least 1.7.
# Run after the README's build command:
#
#   bench/archive.sh [BUILD_DIR]      (default: build)
#
# RUNS sets the rounds (default 7).  The listings are made in
# build-bench/archive/; the table goes to bench/results/archive.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$root/build-bench
results=$root/bench/results
runs=${RUNS:-7}
mkdir -p "$results"
. "$root/bench/rounds.sh"

# A thousand listings of 40 to 240 lines, each pages of 60 lines, a ledger
# of numbers and words.
if [ ! -f archive/listing-1000.lis ]; then
    mkdir -p archive
    awk 'BEGIN {
        for (f = 1; f <= 1000; f++) {
            file = sprintf("archive/listing-%04d.lis", f)
            lines = 40 + (f * 37) % 200
            for (l = 0; l < lines; l++) {
                printf "%s%6d  ACCOUNT %05d  %-20s %12.2f %12.2f\n", (l % 60 ? " " : "1"), l, (f * 131 + l) % 99999,
                       "STATION " (l % 17), (l * 7919 % 100003) / 100, (f * l * 31 % 1000003) / 100 > file
            }
            close(file)
        }
    }'
fi
rounds archive one "rm -rf out_one && $build/kazpdf --paper=a4 -d out_one -j 1 archive/*.lis" \
    two "rm -rf out_two && $build/kazpdf --paper=a4 -d out_two -j 2 archive/*.lis"
diff -r out_one out_two > /dev/null || { echo "archive.sh: -j 1 and -j 2 wrote different PDFs" >&2; exit 1; }
{
    echo "| 1,000 listings ($(du -sh archive | cut -f1)) to PDF/A, medians of $runs rounds | seconds | speed-up |"
    echo "|---|---|---|"
    echo "| kazpdf -d DIR -j 1 | $(awk -v s="$(median archive one)" 'BEGIN { printf "%.2f", s }') | 1 |"
    echo "| kazpdf -d DIR -j 2 | $(awk -v s="$(median archive two)" 'BEGIN { printf "%.2f", s }') |" \
         "$(awk -v a="$(median archive one)" -v b="$(median archive two)" 'BEGIN { printf "%.2f", a / b }') |"
    echo
    echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)."
} > "$results/archive.md"
rm -rf out_one out_two
cat "$results/archive.md"
