#!/usr/bin/env bash
# The spool's reliability at full scale: tests/pdf/check_spool.sh with a
# thousand jobs through a FIFO at full speed, a hundred connections dropped
# in the middle of a job, and twenty runs killed with kill -9 at a random
# moment; then the time of the thousand jobs, through a FIFO and from a
# file, against kazpdf -d on the same jobs as files of their own.  Run
# after the README's build command:
#
#   bench/spool.sh [BUILD_DIR]      (default: build)
#
# JOBS, DROPS and KILLS change the scale; RUNS the rounds of the timing
# (default 5).  The table goes to bench/results/spool.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$root/build-bench
results=$root/bench/results
runs=${RUNS:-5}
jobs=${JOBS:-1000}
drops=${DROPS:-100}
kills=${KILLS:-20}
mkdir -p "$results" "$work"
. "$root/bench/rounds.sh"

log=$work/spool-checks.log
if ! KAZ_SPOOL_JOBS=$jobs KAZ_SPOOL_DROPS=$drops KAZ_SPOOL_KILLS=$kills \
    bash "$root/tests/pdf/check_spool.sh" "$build/kazpdf" "$root/examples/spool.txt" "$root/examples/report.txt" \
    > "$log" 2>&1; then
    grep FAILED "$log" >&2 || tail -n 5 "$log" >&2
    echo "spool.sh: the checks failed at full scale (all of it in $log)" >&2
    exit 1
fi

# The jobs of the FIFO check, as one spool and as files of their own.
cd "$work"
rm -rf spool_jobs && mkdir -p spool_jobs
awk -v jobs="$jobs" 'BEGIN {
    for (n = 1; n <= jobs; n++) {
        printf "1#   JOB  J%07d   NO. %05d\n", n, n % 100000 > "spool.lis"
        printf "1#   JOB  J%07d   NO. %05d\n", n, n % 100000 > sprintf("spool_jobs/J%07d.lis", n)
        for (l = 0; l < 40; l++) {
            printf " job %d line %d\n", n, l > "spool.lis"
            printf " job %d line %d\n", n, l > sprintf("spool_jobs/J%07d.lis", n)
        }
        close(sprintf("spool_jobs/J%07d.lis", n))
    }
}'
split="--paper=a4 --split-at '^#   JOB  ([A-Z0-9]+)' --name '{1}.pdf'"
rounds spool file "rm -rf out_file && $build/kazpdf $split -d out_file spool.lis" \
    fifo "rm -rf out_fifo fifo && mkfifo fifo && { $build/kazpdf $split -d out_fifo fifo & cat spool.lis > fifo; wait; }" \
    archive "rm -rf out_archive && $build/kazpdf --paper=a4 -d out_archive -j 1 spool_jobs/*.lis"
for dir in out_fifo out_archive; do
    [ "$(ls "$dir" | wc -l)" -eq "$jobs" ] || { echo "spool.sh: $dir holds $(ls "$dir" | wc -l) files" >&2; exit 1; }
done
diff -r out_file out_fifo > /dev/null || { echo "spool.sh: the file and the FIFO gave different PDFs" >&2; exit 1; }
seconds() { awk -v s="$(median spool "$1")" 'BEGIN { printf "%.2f", s }'; }
{
    echo "| $jobs jobs of 41 lines, medians of $runs rounds | seconds | jobs a second |"
    echo "|---|---|---|"
    for way in "file:one spool from a file" "fifo:one spool through a FIFO" "archive:kazpdf -d, the jobs as files, -j 1"; do
        echo "| ${way#*:} | $(seconds "${way%%:*}") | $(awk -v s="$(median spool "${way%%:*}")" -v j="$jobs" 'BEGIN { printf "%.0f", j / s }') |"
    done
    echo
    echo "At full scale, tests/pdf/check_spool.sh:"
    echo
    grep -E "jobs through a FIFO|dropped connections|kill -9|100,000 pages" "$log" | sed 's/^ok: /- /'
    echo
    echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)."
} > "$results/spool.md"
rm -rf out_file out_fifo out_archive fifo
cat "$results/spool.md"
