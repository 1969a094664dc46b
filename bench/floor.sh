#!/usr/bin/env bash
# Times kazpdf against its floor: gzip -1 on kazpdf's own page content,
# the PDF with its streams uncompressed (qpdf --stream-data=uncompress),
# since nothing that writes a compressed PDF of a listing can be faster
# than compressing what it writes.  For the first 20 MB of the benchmark's
# report, of its tabbed report, and the report as the classic print (132
# columns by 66 lines on green-bar fanfold with holes), with one thread and
# with two, in alternating rounds; each ratio is the median over the rounds
# of kazpdf's time divided by gzip's in the same round.  Then the 100 MB
# report against an earlier build, when one is given, and peak memory on
# the four shapes of bench/pdf.sh.  Run after the README's build command:
#
#   bench/floor.sh [BUILD_DIR [EARLIER_KAZPDF]]      (default: build)
#
# RUNS sets the rounds (default 7).  Uses the inputs of bench/run.sh in
# build-bench/, making them first when they are missing; the table goes to
# bench/results/floor.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
earlier=${2:+$(cd "$(dirname "$2")" && pwd)/$(basename "$2")}
work=$root/build-bench
results=$root/bench/results
runs=${RUNS:-7}

"$root/scripts/install-deps" time qpdf
mkdir -p "$results"
. "$root/bench/rounds.sh"

head -c 20000000 report.txt > report20.txt
head -c 20000000 tabbed.txt > tabbed20.txt
[ -f short_lines.txt ] || awk 'BEGIN { for (i = 0; i < 10000000; i++) print " X" }' > short_lines.txt
[ -f one_line_pages.txt ] || awk 'BEGIN { for (i = 0; i < 1000000; i++) print "1X" }' > one_line_pages.txt
[ -f ten_mb_line.txt ] || { printf ' '; head -c 10000000 /dev/zero | tr '\0' 'X'; printf '\n'; } > ten_mb_line.txt

kazpdf="$build/kazpdf --paper=a4"
classic="--paper fanfold --cpi 10 --lpi 6 --stationery green-bar --holes"
{
    echo "| 20 MB, medians of $runs rounds | kazpdf, 1 thread (s) | 2 threads (s) | gzip -1 (s) | 1 thread / gzip | 2 threads / gzip |"
    echo "|---|---|---|---|---|---|"
    for shape in "report:report20.txt:" "tabbed report:tabbed20.txt:" "classic print:report20.txt:$classic"; do
        IFS=: read -r name input options <<< "$shape"
        # The floor: kazpdf's own output with its streams uncompressed.
        $kazpdf $options "$input" -o floor.pdf 2> /dev/null
        qpdf --stream-data=uncompress floor.pdf uncompressed.pdf
        tag=floor-${name// /-}
        rounds "$tag" one "KAZPDF_THREADS=1 $kazpdf $options $input -o out 2> /dev/null" \
            two "KAZPDF_THREADS=2 $kazpdf $options $input -o out 2> /dev/null" \
            gzip "gzip -1 -c uncompressed.pdf > out"
        echo "| $name ($(($(wc -c < uncompressed.pdf) / 1000000)) MB uncompressed) |" \
             "$(awk -v s="$(median "$tag" one)" 'BEGIN { printf "%.2f", s }') |" \
             "$(awk -v s="$(median "$tag" two)" 'BEGIN { printf "%.2f", s }') |" \
             "$(awk -v s="$(median "$tag" gzip)" 'BEGIN { printf "%.2f", s }') |" \
             "$(ratio "$tag" one gzip) | $(ratio "$tag" two gzip) |"
    done
    echo
    # The same bytes whatever the threads.
    for threads in 1 2; do KAZPDF_THREADS=$threads $kazpdf report20.txt -o same$threads.pdf 2> /dev/null; done
    if cmp -s same1.pdf same2.pdf; then echo "One thread and two give the same bytes."; else echo "ONE THREAD AND TWO DIFFER."; fi
    echo
    if [ -n "$earlier" ]; then
        rounds floor-earlier earlier "$earlier --paper=a4 report.txt -o out 2> /dev/null" \
            this "$kazpdf report.txt -o out 2> /dev/null"
        echo "| 100 MB report, medians of $runs rounds | seconds | / earlier |"
        echo "|---|---|---|"
        echo "| earlier kazpdf | $(awk -v s="$(median floor-earlier earlier)" 'BEGIN { printf "%.2f", s }') | 1 |"
        echo "| this kazpdf, the processors' threads | $(awk -v s="$(median floor-earlier this)" 'BEGIN { printf "%.2f", s }') |" \
             "$(ratio floor-earlier this earlier) |"
        echo
    fi
    peak() {
        rm -f out
        /usr/bin/time -f %M $kazpdf "$1" -o out 2>&1 > /dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
    }
    echo "| kazpdf peak memory, the processors' threads | input | MiB |"
    echo "|---|---|---|"
    echo "| the report | 100 MB | $(peak report.txt) |"
    echo "| 10 million lines of \" X\" | 30 MB | $(peak short_lines.txt) |"
    echo "| 1,000,000 one-line pages | 3 MB | $(peak one_line_pages.txt) |"
    echo "| one line of 10 MB | 10 MB | $(peak ten_mb_line.txt) |"
    echo
    echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)."
} > "$results/floor.md"
rm -f out floor.pdf uncompressed.pdf same1.pdf same2.pdf
cat "$results/floor.md"
