#!/usr/bin/env bash
# Mainframe print datasets: one listing as RDW-framed records in IBM-037,
# the same in blocks (with a spanned record), 133-byte records in IBM-1047
# and RDW-framed records with machine control codes (make_datasets.py);
# each gives the same page, in kaz and in kazpdf.  Then every channel skip
# lands on its line of the FCB, the notices of what cannot be done, the
# descriptor words that break the rules, and the hints.
#
#   check_mainframe.sh KAZ [KAZPDF]
set -u
. "$(dirname "$0")/../pdf/harness.sh" check_mainframe.sh
here=$(cd "$(dirname "$0")" && pwd)
kaz=$(absolute "$1")
kazpdf=${2:+$(absolute "$2")}
cd "$work" || exit 1

python3 "$here/make_datasets.py" . || fail "the datasets could not be made"

# The page, from the rules and the FCB STD2 (66 lines; channel 9 on line
# 60, channel 12 on line 63, no channel 2): "1" a new form; blank, "0" and
# "-" one, two and three lines; "+" over the line; "9" down to line 60 from
# line 7; "C" to line 63; "1" the second form; "2" undefined and "V" a
# stacker, each a line instead.
long=$(printf 'A LONG LINE: '; for i in $(seq 1 10); do printf '%-10s' "COLUMN$i"; done)
long=${long%"${long##*[! ]}"}
printf '\fMAINFRAME REPORT [037]\nFIRST LINE \302\254 ^\n\nAFTER A BLANK\n\n\nAFTER TWO BLANKS\r________________' > page
for _ in $(seq 53); do printf '\n'; done >> page
printf 'TOTALS ON CHANNEL 9\n\n\nFOOTER ON CHANNEL 12\n\fSECOND PAGE\n%s\nNO CHANNEL TWO\nSTACKER\nLAST\n' "$long" >> page
if [ "$(tr -cd "\\n" < page | wc -c)" = 68 ]; then ok "the page worked out: 68 newlines"; else fail "the page worked out"; fi

# kaz: each dataset gives the page; the 133-byte records' blanks aside.
ansi_notices="kaz: record 10: control '2' skips to a channel that the FCB does not define: a line is spaced instead
kaz: record 11: control 'V' selects a stacker, which puts nothing on paper: a line is spaced instead"
for row in "vba|--rdw --ebcdic --control=ansi|ansi" "vba_bdw|--rdw --ebcdic=037 --control=ansi|ansi" \
        "vba_bdw|--bdw --ebcdic --control=ansi|ansi" "fba|-f 133 --ebcdic=1047 --control=ansi|ansi" \
        "vbm|--rdw --ebcdic --control=machine|machine"; do
    IFS='|' read -r name arguments kind <<< "$row"
    # shellcheck disable=SC2086
    "$kaz" $arguments < "$name.dat" > "$name.out" 2> "$name.err"
    status=$?
    [ "$name" = fba ] && sed -i 's/ *\r/\r/g; s/ *$//' "$name.out"
    if [ "$kind" = ansi ]; then want_err=$ansi_notices; else
        want_err="kaz: record 10: control X'91' skips to a channel that the FCB does not define: a line is spaced instead"
    fi
    if [ "$status" = 0 ] && cmp -s "$name.out" page && [ "$(cat "$name.err")" = "$want_err" ]; then
        ok "kaz $arguments: $name gives the page, and says what it could not do"
    else
        fail "kaz $arguments $name: status $status, $(cmp "$name.out" page), '$(cat "$name.err")'"
    fi
done

# kazpdf: the same page from each, the skips on their lines.
if [ -n "$kazpdf" ]; then
    export PAPERSIZE=a4
    unset SOURCE_DATE_EPOCH
    "$kazpdf" --rdw --ebcdic --control=ansi vba.dat -o vba.pdf 2> /dev/null
    "$kazpdf" --rdw --ebcdic --control=ansi vba_bdw.dat -o vba_bdw.pdf 2> /dev/null
    "$kazpdf" -f 133 --ebcdic=1047 --control=ansi fba.dat -o fba.pdf 2> /dev/null
    "$kazpdf" --rdw --ebcdic --control=machine vbm.dat -o vbm.pdf 2> /dev/null
    # Words with their page and line (from the first line's baseline).
    lines_of() {
        pdftotext -bbox "$1" - | awk '
            /<page / { page++; first = "" }
            /<word / { match($0, /yMax="[-0-9.]*"/); y = substr($0, RSTART + 6, RLENGTH - 7)
                       match($0, /xMax="[-0-9.]*"/); x1 = substr($0, RSTART + 6, RLENGTH - 7)
                       match($0, /xMin="[-0-9.]*"/); x0 = substr($0, RSTART + 6, RLENGTH - 7)
                       text = $0; sub(/.*">/, "", text); sub(/<\/word>.*/, "", text)
                       if (first == "") { first = y; height = x1 - x0 }
                       if (text != "") print page, y, text }' | awk '
            { if (!($1 in top)) top[$1] = $2; print $1, $2 - top[$1], $3 }'
    }
    same=yes
    for name in vba_bdw fba vbm; do
        cmp -s <(lines_of vba.pdf) <(lines_of "$name.pdf") || same=$name
    done
    if [ "$same" = yes ] && [ "$(pdfinfo vba.pdf | sed -n 's/^Pages: *//p')" = 2 ]; then
        ok "kazpdf: the four datasets give the same two pages"
    else
        fail "kazpdf: $same differs from vba: $(diff <(lines_of vba.pdf) <(lines_of "$same.pdf") | head -n 4)"
    fi
    # The line of a word: its distance from the first line's, in lines.
    step=$(lines_of vba.pdf | awk '$1 == 1 && $3 == "FIRST" { print $2; exit }')
    line_of() { lines_of vba.pdf | awk -v w="$1" -v s="$step" '$3 == w { printf "%d %d", $1, $2 / s + 1.5; exit }'; }
    if [ "$(line_of TOTALS)" = "1 60" ] && [ "$(line_of FOOTER)" = "1 63" ] && [ "$(line_of SECOND)" = "2 1" ] &&
            [ "$(line_of NO)" = "2 3" ] && [ "$(line_of STACKER)" = "2 4" ]; then
        ok "kazpdf: channel 9 on line 60, channel 12 on line 63, channel 1 a new page"
    else
        fail "kazpdf lines: TOTALS $(line_of TOTALS), FOOTER $(line_of FOOTER), SECOND $(line_of SECOND), STACKER $(line_of STACKER)"
    fi
    "$kazpdf" --rdw --ebcdic --control=ansi vba.dat -o notices.pdf 2> notices.err
    if grep -q "^kazpdf: vba.dat: warning: record 11: control 'V' selects a stacker" notices.err; then
        ok "kazpdf says the stacker once, behind the file and record"
    else
        fail "kazpdf notices: '$(cat notices.err)'"
    fi
    # Hints, for datasets read without the options.
    "$kazpdf" vba.dat -o hint.pdf 2> hint.err
    grep -q "looks like EBCDIC records behind record descriptor words, a mainframe's: try --rdw --ebcdic" hint.err &&
        ok "a hint for an RDW-framed EBCDIC dataset read as text" || fail "hint: '$(cat hint.err)'"
    "$kazpdf" -f 133 fba.dat -o hint.pdf 2> hint.err
    grep -q "looks like EBCDIC text, a mainframe's: try --ebcdic" hint.err &&
        ok "a hint for EBCDIC records read without --ebcdic" || fail "hint: '$(cat hint.err)'"
fi

# Every channel skip lands on its line: an FCB with all twelve.  ANSI: a
# skip after a first line, forward on the form (channel 1: a new form, its
# form feed on the second line of the output).  Machine: TOP and 64 lines
# below it down to line 65, then the code (print X then skip, or skip at
# once), then HERE: on the channel's line of the next form, 66 + its line
# for kaz's continuous paper (channel 1: a form feed, then HERE).
fcb=66,1:1,2:6,3:11,4:16,5:21,6:26,7:31,8:36,9:41,10:46,11:51,12:56
all_land=yes
for channel in $(seq 1 12); do
    character=$(printf '%s' 123456789ABC | cut -c "$channel")
    line=$(echo "$fcb" | tr ',' '\n' | awk -F: -v c="$channel" '$1 == c { print $2 }')
    got=$(printf ' FIRST\n%sHERE\n' "$character" | "$kaz" --control=ansi --fcb=$fcb | awk '/HERE/ { print NR; exit }')
    want=$line
    [ "$channel" = 1 ] && want=2
    if [ "$got" != "$want" ]; then
        all_land="ANSI '$character': line $got, not $want"
        break
    fi
    for way in after now; do
        if [ "$way" = after ]; then code=$((0x89 + 8 * (channel - 1))); else code=$((0x8B + 8 * (channel - 1))); fi
        { printf '\011TOP\n'; for _ in $(seq 64); do printf '\011.\n'; done
          printf "\\$(printf '%03o' "$code")X\n\011HERE\n"; } > skip.dat
        got=$("$kaz" --control=machine --fcb=$fcb < skip.dat | tr -d '\f' | awk '/HERE/ { print NR; exit }')
        want=$((66 + line))
        if [ "$channel" = 1 ]; then
            if [ "$way" = after ]; then want=67; else want=66; fi
        fi
        if [ "$got" != "$want" ]; then
            all_land="machine X'$(printf '%02X' "$code")': line $got, not $want"
            break 2
        fi
    done
done
if [ "$all_land" = yes ]; then ok "every channel skip, ANSI and machine, lands on its FCB line"; else fail "$all_land"; fi

# What cannot be done is said, and a line is spaced instead.
printf '1A\n2B\nVC\nXD\n' | "$kaz" --control=ansi > notes.out 2> notes.err
if [ "$(cat notes.err)" = "kaz: record 2: control '2' skips to a channel that the FCB does not define: a line is spaced instead
kaz: record 3: control 'V' selects a stacker, which puts nothing on paper: a line is spaced instead
kaz: record 4: control 'X' is no ANSI control character: a line is spaced instead" ] &&
        [ "$(od -An -c notes.out | tr -d ' ')" = '\fA\nB\nC\nD\n' ]; then
    ok "an undefined channel, a stacker and an unknown character: said, a line each"
else
    fail "ANSI notices: '$(cat notes.err)', $(od -An -c notes.out)"
fi
printf '\011A\n\132PAGE MODE\n\011B\n' | "$kaz" --control=machine > notes.out 2> notes.err
if [ "$(cat notes.err)" = "kaz: record 2: control X'5A' marks page-mode data, which a line printer cannot print: a line is spaced instead" ] &&
        [ "$(od -An -c notes.out | tr -d ' ')" = 'A\n\nB\n' ]; then
    ok "page-mode data: said, not printed, a line spaced"
else
    fail "page mode: '$(cat notes.err)', $(od -An -c notes.out)"
fi
# A no-operation before anything was printed moves the paper nowhere (it
# once ran the paper away for billions of lines); a record printed without
# spacing leaves the next on its line, struck over.
printf '\003\n\011A\n' | "$kaz" --control=machine 2> /dev/null | head -c 1000 > noop.out
printf '\001\n\011A\n' | "$kaz" --control=machine 2> /dev/null | head -c 1000 > print_first.out
if [ "$(od -An -c noop.out | tr -d ' ')" = 'A\n' ] && [ "$(od -An -c print_first.out | tr -d ' ')" = '\rA\n' ]; then
    ok "a no-operation at the start moves nothing"
else
    fail "a no-operation at the start: $(od -An -c noop.out | head -n 2), $(od -An -c print_first.out | head -n 2)"
fi

# Descriptor words that break the rules end the input with a diagnostic
# that names the offset, as -v's do: on standard output and error.
# descriptors NAME BYTES DIAGNOSTIC [ARGUMENTS]: BYTES as printf's format.
descriptors() {
    printf "$2" > broken.dat
    "$kaz" ${4:---rdw} < broken.dat > broken.out 2> broken.err
    local status=$?
    if [ "$status" = 1 ] && [ "$(tail -c +1 broken.out | tr -d '\n')" = "$(printf '%s' "$5$3")" ] &&
            [ "$(cat broken.err)" = "kaz: $3" ]; then
        ok "descriptors: $1"
    else
        fail "descriptors: $1: status $status, '$(cat broken.out)', '$(cat broken.err)'"
    fi
}
descriptors "a length below 4" '\000\007\000\000 AB\000\002\000\000' \
    "Invalid record descriptor word at offset 7: 00 02 00 00 is no record length of 4 to 32760 with a segment code of 0 to 3." "" "AB"
descriptors "a segment code of 5" '\000\005\005\000 AB' \
    "Invalid record descriptor word at offset 0: 00 05 05 00 is no record length of 4 to 32760 with a segment code of 0 to 3." "" ""
descriptors "a record cut short" '\000\010\000\000 AB' "The record at offset 0 ends after 3 of its 4 bytes." "" ""
descriptors "the input ending inside a descriptor" '\000\006\000\000 A\000\005' \
    "The input ends inside the record descriptor word at offset 6." "" "A"
descriptors "a middle segment first" '\000\005\003\000 A' \
    "The record descriptor word at offset 0 goes on with a spanned record that has not begun (segment code 3)." "" ""
descriptors "a record past its block" '\000\010\000\000\000\010\000\000 ABC' \
    "The record descriptor word at offset 4 announces 8 bytes, past the end of its block (4 bytes left)." --bdw ""

finish mainframe
