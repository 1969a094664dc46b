#!/usr/bin/env bash
# asa against a table worked out from the POSIX text of the utility: the
# first character of each line removed; blank: the rest of the line as it
# is; "0": a newline before it; "1": a form feed before it; "+": the
# newline of the line before replaced by a carriage return, and a "+" on
# the first line as a blank; every other first character as a blank.  Each
# line's newline is written before the next, one ends the last.  Then its
# bytes against kaz's on lines where the two agree, and files that cannot
# be read.
#
#   asa.sh ASA KAZ
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
asa=$(absolute "$1")
kaz=$(absolute "$2")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
cases=0

# row NAME INPUT WANT [STATUS]: INPUT and WANT as printf formats.
row() {
    local name=$1 want_status=${4:-0}
    printf "$2" > input
    printf "$3" > want
    "$asa" < input > got 2> err
    local status=$?
    cases=$((cases + 1))
    if [ "$status" = "$want_status" ] && cmp -s got want; then
        echo "ok: $name"
    else
        echo "FAILED: $name: status $status, got $(od -An -c got | tr -s ' ' | head -c 200)"
        failures=$((failures + 1))
    fi
}

row "blank: the rest of the line" ' A\n B\n' 'A\nB\n'
row "0: a newline before the line" ' A\n0B\n' 'A\n\nB\n'
row "0 on the first line" '0A\n' '\nA\n'
row "1: a new page before the line" ' A\n1B\n' 'A\n\fB\n'
row "1 on the first line" '1A\n' '\fA\n'
row "+: the newline before becomes a carriage return" ' A\n+_\n' 'A\r_\n'
row "+ on the first line is a blank" '+A\n B\n' 'A\nB\n'
row "+ after + after a line" ' A\n+B\n+C\n' 'A\rB\rC\n'
row "other first characters are blanks" ' A\n-B\n2C\nxD\n' 'A\nB\nC\nD\n'
row "\$ is a blank, and a + after it overprints" '$A\n+B\n' 'A\rB\n'
row "NUL is a blank" ' A\n\000B\n' 'A\nB\n'
row "an empty line is a blank line" ' A\n\n B\n' 'A\n\nB\n'
row "tabs stay tabs" ' A\tB\n' 'A\tB\n'
row "a NUL in a line stays" ' A\000B\n' 'A\000B\n'
row "a last line without its newline" ' A\n B' 'A\nB\n'
row "an empty input gives nothing" '' ''
row "a CR-LF line end is one line end" ' A\r\n+_\r\n' 'A\r_\n'

# The same bytes as kaz on lines where the two agree: blank, 0, 1 and +,
# no tabs, NULs or $.
awk 'BEGIN { srand(7); split(" ,0,1,+", c, ","); for (i = 0; i < 5000; i++) printf "%s LINE %d %s\n", c[int(rand() * 4) + 1], i, (i % 7 ? "TEXT" : "") }' > agree.txt
"$asa" agree.txt > asa.out
asa_status=$?
"$kaz" < agree.txt > kaz.out
kaz_status=$?
cases=$((cases + 1))
if [ "$asa_status$kaz_status" = 00 ] && [ "$(wc -c < asa.out)" -gt 50000 ] && cmp -s asa.out kaz.out; then
    echo "ok: the same bytes as kaz on 5000 lines of blank, 0, 1 and +"
else
    echo "FAILED: asa and kaz differ: $(cmp asa.out kaz.out)"
    failures=$((failures + 1))
fi

# Files: several are one stream; one that cannot be read is said, the
# others are still read, and the status says so.
printf ' A\n' > one.txt
printf '+B\n' > two.txt
"$asa" one.txt missing.txt - two.txt < one.txt > files.out 2> err
status=$?
cases=$((cases + 1))
if [ "$status" = 1 ] && [ "$(od -An -c files.out | tr -d ' ')" = 'A\nA\rB\n' ] &&
        [ "$(cat err)" = "asa: missing.txt: No such file or directory" ]; then
    echo "ok: a missing file is said, the others are one stream, status 1"
else
    echo "FAILED: files: status $status, '$(cat err)', $(od -An -c files.out)"
    failures=$((failures + 1))
fi
"$asa" -x < one.txt > out 2> err
status=$?
cases=$((cases + 1))
if [ "$status" = 2 ] && grep -q "^asa: unknown option -x$" err && [ ! -s out ]; then
    echo "ok: an option asa does not have: status 2"
else
    echo "FAILED: -x: status $status, '$(cat err)'"
    failures=$((failures + 1))
fi
"$asa" -- -x < one.txt > out 2> err
status=$?
cases=$((cases + 1))
if [ "$status" = 1 ] && grep -q "^asa: -x: No such file or directory$" err; then
    echo "ok: -- ends the options"
else
    echo "FAILED: --: status $status, '$(cat err)'"
    failures=$((failures + 1))
fi
"$asa" one.txt > /dev/full 2> err
status=$?
cases=$((cases + 1))
if [ "$status" = 1 ] && grep -q "^asa: write error: No space left on device$" err; then
    echo "ok: a full disk: status 1, the write error"
else
    echo "FAILED: /dev/full: status $status, '$(cat err)'"
    failures=$((failures + 1))
fi

echo "passed $((cases - failures))/$cases"
[ "$failures" -eq 0 ]
