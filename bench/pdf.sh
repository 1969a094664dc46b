#!/usr/bin/env bash
# Times kazpdf on the benchmark's 100 MB report, against the way to a PDF
# that kaz had before it: kaz | enscript | ps2pdf (landscape at 7 points,
# the recipe for 132 columns), file to file, in alternating rounds; and
# measures kazpdf's peak memory against the size of its input.  Run after
# the README's build command:
#
#   bench/pdf.sh [BUILD_DIR]          (default: build)
#
# RUNS sets the rounds (default 3: the peer takes minutes).  Uses the inputs
# of bench/run.sh in build-bench/, making them first when they are missing;
# the table goes to bench/results/pdf.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$root/build-bench
results=$root/bench/results
runs=${RUNS:-3}

"$root/scripts/install-deps" time enscript ghostscript
mkdir -p "$results"
. "$root/bench/rounds.sh"

rounds pdf kazpdf "$build/kazpdf --paper=a4 report.txt -o out" \
    peer "$build/kaz < report.txt | enscript -q -B -r -f Courier7 -o - 2> /dev/null | ps2pdf - out"

# Peak memory of kazpdf for inputs of 1, 10 and 100 MB of the report.
head -c 1000000 report.txt > report-1mb.txt
head -c 10000000 report.txt > report-10mb.txt
peak() { /usr/bin/time -f %M "$build/kazpdf" --paper=a4 "$1" -o out 2>&1 > /dev/null | tail -n 1; }
{
    echo "| 100 MB report to PDF | kazpdf (s) | kaz \\| enscript \\| ps2pdf (s) | kazpdf / peer |"
    echo "|---|---|---|---|"
    echo "| medians of $runs rounds | $(awk -v s="$(median pdf kazpdf)" 'BEGIN { printf "%.2f", s }') |" \
         "$(awk -v s="$(median pdf peer)" 'BEGIN { printf "%.1f", s }') | $(ratio pdf kazpdf peer) |"
    echo
    echo "| kazpdf peak memory | 1 MB input | 10 MB | 100 MB |"
    echo "|---|---|---|---|"
    echo "| KiB | $(peak report-1mb.txt) | $(peak report-10mb.txt) | $(peak report.txt) |"
    echo
    echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)."
} > "$results/pdf.md"
rm -f out
cat "$results/pdf.md"
