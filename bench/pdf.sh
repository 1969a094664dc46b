#!/usr/bin/env bash
# Times kazpdf on the benchmark's 100 MB report, file to file, in
# alternating rounds: against an earlier build of kazpdf when one is given,
# and against the way to a PDF that kaz had before it, kaz | enscript |
# ps2pdf (landscape at 7 points, the recipe for 132 columns).  Then
# measures kazpdf's peak memory on listings of four shapes: the report, 10
# million short lines, a million one-line pages, and one line of 10 MB.
# Run after the README's build command:
#
#   bench/pdf.sh [BUILD_DIR [EARLIER_KAZPDF]]      (default: build)
#
# RUNS sets the rounds against the earlier build (default 9); PEER_RUNS
# those against enscript (default 3: the peer takes minutes; 0 leaves it
# out).  Uses the inputs of bench/run.sh in build-bench/, making them first
# when they are missing; the table goes to bench/results/pdf.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$(dirname "$2")" && pwd)/$(basename "$2")}
work=$root/build-bench
results=$root/bench/results
runs=${RUNS:-9}
peer_runs=${PEER_RUNS:-3}

"$root/scripts/install-deps" time enscript ghostscript
mkdir -p "$results"
. "$root/bench/rounds.sh"

# The shapes of listing whose memory is measured.
[ -f short_lines.txt ] || awk 'BEGIN { for (i = 0; i < 10000000; i++) print " X" }' > short_lines.txt
[ -f one_line_pages.txt ] || awk 'BEGIN { for (i = 0; i < 1000000; i++) print "1X" }' > one_line_pages.txt
[ -f ten_mb_line.txt ] || { printf ' '; head -c 10000000 /dev/zero | tr '\0' 'X'; printf '\n'; } > ten_mb_line.txt

kazpdf="$build/kazpdf --paper=a4"
{
    # seconds NAME LABEL: the median of LABEL's runs, in seconds.
    seconds() { awk -v s="$(median "$1" "$2")" 'BEGIN { printf "%.2f", s }'; }
    if [ -n "$earlier" ]; then
        rounds pdf-compare earlier "$earlier --paper=a4 report.txt -o out" \
            standard "$kazpdf --standard-fonts report.txt -o out" archival "$kazpdf report.txt -o out"
        echo "| 100 MB report to PDF, medians of $runs rounds | seconds | / earlier | / --standard-fonts |"
        echo "|---|---|---|---|"
        echo "| earlier kazpdf (standard fonts, one reading) | $(seconds pdf-compare earlier) | 1 | - |"
        echo "| this kazpdf --standard-fonts (two readings) | $(seconds pdf-compare standard) |" \
             "$(ratio pdf-compare standard earlier) | 1 |"
        echo "| this kazpdf, PDF/A-2u (two readings) | $(seconds pdf-compare archival) |" \
             "$(ratio pdf-compare archival earlier) | $(ratio pdf-compare archival standard) |"
        echo
    else
        rounds pdf-modes standard "$kazpdf --standard-fonts report.txt -o out" archival "$kazpdf report.txt -o out"
        echo "| 100 MB report to PDF, medians of $runs rounds | seconds | / --standard-fonts |"
        echo "|---|---|---|"
        echo "| this kazpdf --standard-fonts | $(seconds pdf-modes standard) | 1 |"
        echo "| this kazpdf, PDF/A-2u | $(seconds pdf-modes archival) | $(ratio pdf-modes archival standard) |"
        echo
    fi
    # The dressing: stationery and holes are drawn once and placed on every
    # page, so they cost little beside the plain PDF/A.
    rounds pdf-dressing plain "$kazpdf report.txt -o out" \
        standard "$kazpdf --standard-fonts report.txt -o out" \
        dressed "$kazpdf --stationery green-bar --holes report.txt -o out"
    size_of() { rm -f out; $kazpdf "$@" report.txt -o out; wc -c < out; }
    plain_size=$(size_of)
    standard_size=$(size_of --standard-fonts)
    dressed_size=$(size_of --stationery green-bar --holes)
    echo "| 100 MB report, medians of $runs rounds | seconds | / plain | bytes | / plain |"
    echo "|---|---|---|---|---|"
    echo "| PDF/A-2u, plain paper | $(seconds pdf-dressing plain) | 1 | $plain_size | 1 |"
    echo "| --standard-fonts | $(seconds pdf-dressing standard) | $(ratio pdf-dressing standard plain) |" \
         "$standard_size | $(awk -v a="$standard_size" -v b="$plain_size" 'BEGIN { printf "%.2f", a / b }') |"
    echo "| --stationery green-bar --holes | $(seconds pdf-dressing dressed) | $(ratio pdf-dressing dressed plain) |" \
         "$dressed_size | $(awk -v a="$dressed_size" -v b="$plain_size" 'BEGIN { printf "%.2f", a / b }') |"
    echo
    if [ "$peer_runs" -gt 0 ]; then
        runs=$peer_runs
        rounds pdf kazpdf "$kazpdf report.txt -o out" \
            peer "$build/kaz < report.txt | enscript -q -B -r -f Courier7 -o - 2> /dev/null | ps2pdf - out"
        echo "| 100 MB report to PDF | kazpdf (s) | kaz \\| enscript \\| ps2pdf (s) | kazpdf / peer |"
        echo "|---|---|---|---|"
        echo "| medians of $peer_runs rounds | $(seconds pdf kazpdf) |" \
             "$(awk -v s="$(median pdf peer)" 'BEGIN { printf "%.1f", s }') | $(ratio pdf kazpdf peer) |"
        echo
    fi
    # peak FILE: kazpdf's peak resident memory on FILE, in MiB.
    peak() {
        rm -f out
        /usr/bin/time -f %M $kazpdf "$1" -o out 2>&1 > /dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
    }
    peak_of() {
        [ -n "$earlier" ] || { echo "-"; return; }
        rm -f out
        /usr/bin/time -f %M "$earlier" --paper=a4 "$1" -o out 2>&1 > /dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
    }
    echo "| kazpdf peak memory | input | this kazpdf (MiB) | earlier kazpdf (MiB) |"
    echo "|---|---|---|---|"
    echo "| the sample report | $(wc -c < "$root/examples/report.txt") B | $(peak "$root/examples/report.txt") | $(peak_of "$root/examples/report.txt") |"
    echo "| the report | 100 MB | $(peak report.txt) | $(peak_of report.txt) |"
    echo "| 10 million lines of \" X\" | 30 MB | $(peak short_lines.txt) | $(peak_of short_lines.txt) |"
    echo "| 1,000,000 one-line pages | 3 MB | $(peak one_line_pages.txt) | $(peak_of one_line_pages.txt) |"
    echo "| one line of 10 MB | 10 MB | $(peak ten_mb_line.txt) | $(peak_of ten_mb_line.txt) |"
    # At the printer's pitch, one reading, the listing through a pipe.
    rm -f out
    piped=$(/usr/bin/time -f %M bash -c "cat report.txt | $kazpdf --paper fanfold --cpi 10 --lpi 6 -o out" 2>&1 > /dev/null |
            tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }')
    echo "| the report through a pipe, at 10 and 6 to the inch on fanfold (one reading) | 100 MB | $piped | - |"
    echo
    rm -f out
    $kazpdf "$root/examples/report.txt" -o out
    echo "The sample report's PDF/A: $(wc -c < out) bytes."
    echo
    echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)."
} > "$results/pdf.md"
rm -f out
cat "$results/pdf.md"
