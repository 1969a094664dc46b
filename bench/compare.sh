#!/usr/bin/env bash
# Times two builds of kaz side by side on the benchmark's inputs, with the
# plain read/write copy beside them, in the same rounds: every round runs
# the earlier build, the later one and the copy once each, one after the
# other.  First checks that both builds write the same bytes for every
# input.
#
#   bench/compare.sh EARLIER_KAZ LATER_KAZ
#
# RUNS sets the rounds (default 21).  Uses the inputs that bench/run.sh
# makes in build-bench/, making them first when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
earlier=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
later=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$root/build-bench
runs=${RUNS:-21}

. "$root/bench/rounds.sh"

# name arguments input, for each row
rows=("text||report.txt" "tabbed||tabbed.txt" "fixed|-f 133|fixed.dat" "framed|-v|framed.dat" "line||line.txt")
for row in "${rows[@]}"; do
    IFS='|' read -r name arguments input <<< "$row"
    # shellcheck disable=SC2086
    if ! cmp -s <("$earlier" $arguments < "$input") <("$later" $arguments < "$input"); then
        echo "compare.sh: the two builds differ on $input" >&2
        exit 1
    fi
done

echo "| input | earlier / copy | later / copy | later / earlier |"
echo "|---|---|---|---|"
for row in "${rows[@]}"; do
    IFS='|' read -r name arguments input <<< "$row"
    rounds "compare-$name" earlier "$earlier $arguments < $input > out" later "$later $arguments < $input > out" \
        copy "$copy < $input > out"
    echo "| $name | $(ratio "compare-$name" earlier copy) | $(ratio "compare-$name" later copy) |" \
         "$(ratio "compare-$name" later earlier) |"
done
rm -f out
echo
echo "Medians over $runs rounds, $(date -u +%Y-%m-%d), $(nproc) cores,"
echo "$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)."
