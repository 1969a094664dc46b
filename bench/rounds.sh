# What the benchmarks share, sourced by run.sh, compare.sh and pdf.sh: the
# inputs and the plain copy, and the rounds.  Every round runs each command
# of a row once, one after the other, so that the commands share the
# machine's moods; the output file "out" is removed before each run,
# untimed.  Needs $root, $work and $runs.

# Makes the inputs in $work when they are missing, and the copy; goes there.
mkdir -p "$work"
if [ ! -f "$work/tabbed.txt" ]; then
    "${CXX:-c++}" -O2 -o "$work/make_inputs" "$root/bench/make_inputs.cc"
    "$work/make_inputs" "$work"
fi
"${CXX:-c++}" -O2 -o "$work/read_write_copy" "$root/bench/read_write_copy.cc"
copy=$work/read_write_copy
cd "$work"

# rounds NAME LABEL COMMAND [LABEL COMMAND ...]: RUNS rounds of the commands
# in turn; each run's seconds land in NAME.times as "round label seconds".
rounds() {
    local name=$1
    shift
    : > "$name.times"
    for ((round = 1; round <= runs; round++)); do
        local i
        for ((i = 1; i <= $#; i += 2)); do
            local label=${!i} j=$((i + 1))
            local command=${!j}
            rm -f out
            local start=$EPOCHREALTIME
            bash -c "$command"
            local end=$EPOCHREALTIME
            echo "$round $label $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')" >> "$name.times"
        done
    done
}

# median NAME LABEL: the median seconds of LABEL's runs.
median() {
    awk -v label="$2" '$2 == label { print $3 }' "$1.times" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio NAME A B: the median over the rounds of A's time over B's.
ratio() {
    awk -v a="$2" -v b="$3" '$2 == a { ta[$1] = $3 } $2 == b { tb[$1] = $3 }
        END { for (r in ta) print ta[r] / tb[r] }' "$1.times" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
