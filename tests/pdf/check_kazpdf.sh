#!/usr/bin/env bash
# kazpdf as users run it, its PDFs read back with poppler's tools and qpdf:
# the pages as the program ejected them, each line's characters at their
# line and column, overprint as it looked on paper, the characters of UTF-8
# and code page 1252, a malformed record, and the command line.
#
#   check_kazpdf.sh KAZPDF SAMPLE_REPORT [PICTURE]
#
# With PICTURE, also writes the sample report's first page there as a PNG
# (the README's picture is made this way).
set -u
. "$(dirname "$0")/harness.sh" check_kazpdf.sh
kazpdf=$(absolute "$1")
sample=$(absolute "$2")
picture=${3:+$(absolute "$3")}
cd "$work" || exit 1

# ---- Reading a PDF back ----

valid() { qpdf --check "$1" > qpdf.log 2>&1; }
# text PDF: its text, without the page breaks and the empty lines.
text() { pdftotext "$@" - | tr -d '\f' | grep -v '^ *$'; }

# places PDF: one line per word: page, line, column, the word.  The type
# size comes from the widest word (a character is 0.6 of it wide); a line
# is as high as the type, from the top margin of 24 points, and a word's
# box (from the type's ascent to its descent) has its middle within its
# line; columns count from the left margin.
places() {
    words "$1" > words.txt
    awk '
        { n++; page[n] = $1; x0[n] = $2; y0[n] = $3; x1[n] = $4; y1[n] = $5; text[n] = $6
          pitch = ($4 - $2) / length($6); if (length($6) > longest) { longest = length($6); size = pitch / 0.6 } }
        END { for (i = 1; i <= n; i++)
                  printf "%d %d %d %s\n", page[i], int(((y0[i] + y1[i]) / 2 - 24) / size), int((x0[i] - 24) / (0.6 * size) + 0.5), text[i] }' words.txt
}

# check_places NAME PDF EXPECTED: EXPECTED lists "page line column word",
# one a line; every word of the PDF must stand there, and no other.
check_places() {
    places "$2" | sort > got_places
    printf '%s\n' "$3" | sort > want_places
    if cmp -s got_places want_places; then
        ok "$1: every word at its line and column"
    else
        fail "$1: words not at their places"
        diff want_places got_places | head -n 10
    fi
}

check_pages() {
    local got
    got=$(pages "$2")
    if [ "$got" = "$3" ]; then ok "$1: $got pages"; else fail "$1: $got pages, want $3"; fi
}

# run NAME [ARGUMENTS...]: runs kazpdf, keeping its status and messages.
run() {
    local name=$1
    shift
    "$kazpdf" "$@" > stdout 2> stderr
    status=$?
}

# ---- The sample report ----

run sample "$sample" -o report.pdf
if [ "$status" = 0 ] && ! [ -s stderr ] && valid report.pdf; then
    ok "sample report: status 0, no message, qpdf finds nothing"
else
    fail "sample report: status $status, '$(cat stderr)', qpdf: $(tail -n 2 qpdf.log)"
fi
check_pages "sample report" report.pdf 2
page_text report.pdf 1 > page1
page_text report.pdf 2 > page2
if grep -q "QUARTERLY STATION REPORT" page1 && ! grep -q "PAGE 2: NOTES" page1 && grep -q "PAGE 2: NOTES" page2; then
    ok "sample report: each report page on a PDF page of its own"
else
    fail "sample report: pages mixed up"
fi
# fixed_text PDF PAGE: the page's text at its columns, as pdftotext lays it
# out at the pitch of the type (0.6 of the type size, read off the widest
# word), without the indentation of the margin and without trailing blanks.
fixed_text() {
    local pitch
    pitch=$(words "$1" | awk '{ if (length($6) > n) { n = length($6); p = ($4 - $2) / n } } END { print p }')
    pdftotext -fixed "$pitch" -f "$2" -l "$2" "$1" - | tr -d '\f' | sed 's/ *$//' |
        awk '{ line[NR] = $0; if ($0 != "") { match($0, /^ */); if (!seen || RLENGTH < indent) indent = RLENGTH; seen = 1 } }
             END { last = NR; while (last > 0 && line[last] == "") last--
                   for (i = 1; i <= last; i++) print substr(line[i], indent + 1) }'
}
# The sample's pages, worked out by hand: tabs to stops every 8 columns,
# the underscores struck over STATION and TOTAL, the answer on its
# prompt's line.
{
    printf '%17sQUARTERLY STATION REPORT\n\n' ''
    printf 'STATION MONTH   RAINFALL        TEMP\n'
    printf 'ABERDEEN        JAN       81.2   3.4\n'
    printf 'ABERDEEN        FEB       64.0   3.9\n'
    printf 'ABERDEEN        MAR       60.5   5.6\n\n'
    printf 'TOTAL                    205.7\n'
    printf 'OPERATOR? J. SMITH\n'
} > page1_want
{
    printf '%17sPAGE 2: NOTES\n\n' ''
    printf 'ALL FIGURES IN MILLIMETRES AND DEGREES CELSIUS.\n'
} > page2_want
if cmp -s <(fixed_text report.pdf 1) page1_want && cmp -s <(fixed_text report.pdf 2) page2_want; then
    ok "sample report: pdftotext at the type's pitch gives every line back at its columns"
else
    fail "sample report: pdftotext at the type's pitch"
    diff page1_want <(fixed_text report.pdf 1)
    diff page2_want <(fixed_text report.pdf 2)
fi
if pdfinfo report.pdf | grep -q "^Title: *report.txt$"; then
    ok "sample report: the title is the file's name, without its folders"
else
    fail "sample report: title $(pdfinfo report.pdf | sed -n 's/^Title: *//p')"
fi
pdffonts report.pdf > fonts
# Nothing in the sample report is struck twice: no bold type is embedded.
if grep -q "^[A-Z]\{6\}+LiberationMono  *CID TrueType  *Identity-H  *yes  *yes  *yes" fonts &&
        [ "$(tail -n +3 fonts | wc -l)" = 1 ]; then
    ok "sample report: Liberation Mono embedded and subset, and no bold, which nothing is drawn in"
else
    fail "sample report: fonts"
    cat fonts
fi
if [ -n "$picture" ]; then
    # The upper part of the first page, where the report's text stands.
    pdftoppm -png -r 100 -f 1 -l 1 -x 0 -y 0 -W 620 -H 200 -singlefile report.pdf picture
    cp picture.png "$picture"
    echo "wrote $picture"
fi

# ---- Pages as the program ejected them ----

# A listing that starts with blank records keeps its first page.
printf ' \n \n BANNER OF THE RUN\n FILES READ\n1SECOND PAGE\n' > blank_start.txt
"$kazpdf" blank_start.txt -o blank_start.pdf
check_pages "starts with blank records" blank_start.pdf 2
check_places "starts with blank records" blank_start.pdf "1 2 0 BANNER
1 2 7 OF
1 2 10 THE
1 2 14 RUN
1 3 0 FILES
1 3 6 READ
2 0 0 SECOND
2 0 7 PAGE"

# Pages of 69 lines stay one page each.
awk 'BEGIN { for (p = 1; p <= 2; p++) for (l = 1; l <= 69; l++) printf "%sP%dL%d\n", (l == 1 ? "1" : " "), p, l }' > long_pages.txt
"$kazpdf" long_pages.txt -o long_pages.pdf
check_pages "two pages of 69 lines" long_pages.pdf 2
check_places "two pages of 69 lines" long_pages.pdf \
    "$(awk 'BEGIN { for (p = 1; p <= 2; p++) for (l = 1; l <= 69; l++) printf "%d %d 0 P%dL%d\n", p, l - 1, p, l }')"

# A run of 200 lines without a new page goes on over sheets of 66 lines.
awk 'BEGIN { for (l = 1; l <= 200; l++) printf " L%d\n", l }' > long_run.txt
"$kazpdf" long_run.txt -o long_run.pdf
check_pages "a run of 200 lines" long_run.pdf 4
check_places "a run of 200 lines" long_run.pdf \
    "$(awk 'BEGIN { for (l = 1; l <= 200; l++) printf "%d %d 0 L%d\n", int((l - 1) / 66) + 1, (l - 1) % 66, l }')"

# A page left blank between two ejects stays blank.
printf '1FIRST\n1\n1THIRD\n' > blank_between.txt
"$kazpdf" blank_between.txt -o blank_between.pdf
check_pages "a blank page between two ejects" blank_between.pdf 3
check_places "a blank page between two ejects" blank_between.pdf "1 0 0 FIRST
3 0 0 THIRD"

# ---- Text at its columns ----

# A line printer's listing: 132 columns on records of 133 bytes, a ruler
# and fields at the far right.  pdftotext -layout gives each line back.
awk 'BEGIN {
    ruler = ""; for (i = 1; i <= 132; i++) ruler = ruler (i % 10)
    printf "1%s", ruler
    printf "0%-132s", "LEDGER OF STATION ACCOUNTS"
    for (i = 1; i <= 5; i++) printf " %-20s%102s%10.2f", "STATION " i, "", i * 1000.25
}' > ledger.dat
"$kazpdf" -f 133 ledger.dat -o ledger.pdf
fixed_text ledger.pdf 1 > ledger_text
awk 'BEGIN {
    ruler = ""; for (i = 1; i <= 132; i++) ruler = ruler (i % 10); print ruler
    print ""
    print "LEDGER OF STATION ACCOUNTS"
    for (i = 1; i <= 5; i++) printf "%-20s%102s%10.2f\n", "STATION " i, "", i * 1000.25
}' > ledger_want
if cmp -s ledger_text ledger_want; then
    ok "132-column listing: pdftotext at the type's pitch gives every line back at its columns, the ruler whole"
else
    fail "132-column listing: the text differs"
    diff ledger_want ledger_text | head -n 10
fi

# ---- Overprint ----

# TOTAL is underlined, BOLD struck twice, and an O struck with a slash.
printf ' TOTAL    PLAIN\n+_____\n BOLD NORMAL\n+BOLD\n O AND\n+/\n' > overprint.txt
"$kazpdf" overprint.txt -o overprint.pdf
valid overprint.pdf || fail "overprint: qpdf: $(tail -n 2 qpdf.log)"
text -layout overprint.pdf | tr -s ' ' > overprint_text
if [ "$(cat overprint_text)" = "$(printf 'TOTAL PLAIN\nBOLD NORMAL\nO AND')" ]; then
    ok "overprint: the text holds each line's characters once, without what was struck over them"
else
    fail "overprint: text '$(cat overprint_text)'"
fi

# dark_share PDF PAGE X0 Y0 X1 Y1: the share of the columns of pixels in the
# box (in points from the top left) that hold a dark pixel, in percent.
dark_share() {
    local scale=4
    local x y w h
    x=$(awk -v v="$3" -v s=$scale 'BEGIN { printf "%d", v * s }')
    y=$(awk -v v="$4" -v s=$scale 'BEGIN { printf "%d", v * s }')
    w=$(awk -v a="$3" -v b="$5" -v s=$scale 'BEGIN { printf "%d", (b - a) * s }')
    h=$(awk -v a="$4" -v b="$6" -v s=$scale 'BEGIN { printf "%d", (b - a) * s + 1 }')
    pdftoppm -gray -r $((72 * scale)) -f "$2" -l "$2" -x "$x" -y "$y" -W "$w" -H "$h" -singlefile "$1" box
    tail -c $((w * h)) box.pgm | od -An -v -tu1 | tr -s ' ' '\n' | grep -v '^$' |
        awk -v w="$w" '{ if ($1 < 128) dark[(NR - 1) % w] = 1 } END { printf "%d", 100 * length(dark) / w }'
}

# underline_share PDF WORD: the dark share of the band just under WORD's
# letters, where an underscore struck over them stands.
underline_share() {
    local line
    line=$(words "$1" | awk -v word="$2" '$6 == word { print; exit }')
    if [ -z "$line" ]; then
        echo -1
        return
    fi
    set -- "$1" $line
    # The word's box runs to the type's descent, 0.3 of the type below the
    # baseline (Liberation Mono); its underscore lies 0.04 to 0.12 below
    # the baseline, clear of the letters.
    local size
    size=$(awk -v x0="$3" -v x1="$5" -v n="${#7}" 'BEGIN { print (x1 - x0) / n / 0.6 }')
    dark_share "$1" "$2" "$3" "$(awk -v y="$6" -v s="$size" 'BEGIN { print y - 0.26 * s }')" "$5" \
        "$(awk -v y="$6" -v s="$size" 'BEGIN { print y - 0.18 * s }')"
}
under_total=$(underline_share overprint.pdf TOTAL)
under_plain=$(underline_share overprint.pdf PLAIN)
if [ "$under_total" -ge 90 ] && [ "$under_plain" -ge 0 ] && [ "$under_plain" -le 5 ]; then
    ok "overprint: the underscores stand under TOTAL ($under_total% of its width), none under PLAIN"
else
    fail "overprint: under TOTAL $under_total%, under PLAIN $under_plain%"
fi

# The fonts of the text, as pdftohtml reads them: it marks the text in a
# bold font as bold.
pdftohtml -xml -i -stdout overprint.pdf > overprint.xml 2> /dev/null
if grep -q '<b>BOLD *</b>' overprint.xml && grep -q '>NORMAL<' overprint.xml && [ "$(grep -c '<b>' overprint.xml)" = 1 ]; then
    ok "overprint: the word struck twice is in the bold type, its neighbour in the regular"
else
    fail "overprint: bold text: $(grep '<text' overprint.xml)"
fi

# ---- Characters ----

# café in UTF-8; the euro sign and é as code page 1252 bytes; a Greek
# alpha.
printf ' caf\303\251 \200\351 \316\261\n' > characters.txt
"$kazpdf" characters.txt -o characters.pdf
if [ "$(text characters.pdf)" = "café €é α" ]; then
    ok "characters: UTF-8 and code page 1252 bytes give their characters"
else
    fail "characters: '$(text characters.pdf)'"
fi

# ---- Errors ----

{ frame '1PAGE ONE'; frame ' MORE'; printf '\005\000\000\000 AB'; } > malformed.dat
run malformed -v malformed.dat -o malformed.pdf
if [ "$status" = 1 ] && [ "$(cat stderr)" = "kazpdf: malformed.dat: record 3: Not enough data read. Expected 5 bytes, read 3." ] &&
        valid malformed.pdf && [ "$(text malformed.pdf)" = "$(printf 'PAGE ONE\nMORE')" ]; then
    ok "malformed record: status 1, the message with its record, and a valid PDF of what came before"
else
    fail "malformed record: status $status, '$(cat stderr)'"
fi

# Every input accounted for: a malformed file ends its own input, and the
# files after it are printed, each on a new sheet.
{ frame '1FIRST FILE'; } > good1.dat
{ frame '1SECOND FILE'; frame ' TEXT'; printf '\011\000\000\000 BROKEN'; } > bad.dat
{ frame '1THIRD FILE'; frame ' LAST'; } > good2.dat
run several_framed -v good1.dat bad.dat good2.dat -o several_framed.pdf
if [ "$status" = 1 ] && [ "$(cat stderr)" = "kazpdf: bad.dat: record 3: Not enough data read. Expected 9 bytes, read 7." ] &&
        valid several_framed.pdf && [ "$(pages several_framed.pdf)" = 3 ] &&
        [ "$(text several_framed.pdf)" = "$(printf 'FIRST FILE\nSECOND FILE\nTEXT\nTHIRD FILE\nLAST')" ]; then
    ok "good, malformed, good: status 1, the message, and every file's pages"
else
    fail "good, malformed, good: status $status, '$(cat stderr)', $(pages several_framed.pdf) pages: $(text several_framed.pdf | tr '\n' '|')"
fi

run missing no-such-file.txt -o missing.pdf
if [ "$status" = 1 ] && grep -q "^kazpdf: no-such-file.txt: No such file or directory$" stderr && ! [ -e missing.pdf ]; then
    ok "a missing file: status 1, a message, no PDF"
else
    fail "a missing file: status $status, '$(cat stderr)'"
fi
run missing_among missing-too.txt blank_between.txt -o missing_among.pdf
if [ "$status" = 1 ] && grep -q "^kazpdf: missing-too.txt: No such file or directory$" stderr &&
        [ "$(pages missing_among.pdf)" = 3 ]; then
    ok "a missing file among others: status 1, a message, the others printed"
else
    fail "a missing file among others: status $status, '$(cat stderr)'"
fi

# A write that fails: status 1 and a message; /dev/full is written where it
# stands, as a device.
run full blank_between.txt -o /dev/full
if [ "$status" = 1 ] && grep -q "^kazpdf: /dev/full: write error: No space left on device$" stderr; then
    ok "a full device: status 1 and the write error"
else
    fail "a full device: status $status, '$(cat stderr)'"
fi

# Out of memory: a line of 64 MB needs more than 40 MB of address space
# allows.  kazpdf says so, ends with status 1, and leaves no file behind.
if [ -z "${KAZ_SANITIZED:-}${KAZ_EMULATED:-}" ]; then
    head -c 64000000 /dev/zero | tr '\0' 'X' > huge_line.txt
    (ulimit -v 40000 && exec "$kazpdf" huge_line.txt -o huge.pdf) > stdout 2> stderr
    status=$?
    if [ "$status" = 1 ] && [ "$(cat stderr)" = "kazpdf: huge_line.txt: memory exhausted" ] && ! [ -e huge.pdf ] &&
            [ -z "$(ls -A | grep '^\.huge')" ]; then
        ok "memory exhausted: status 1, the message, and no file left behind"
    else
        fail "memory exhausted: status $status, '$(cat stderr)', $(ls -la huge.pdf .huge* 2>&1 | head -3)"
    fi
    rm -f huge_line.txt
else
    echo "skipped: memory exhausted (address space limits measure the sanitizer or the emulator, not kazpdf)"
fi

# ---- Characters and the text layer ----

# A line with the bytes a PDF string must escape, a four-byte UTF-8
# character (drawn as one replacement, itself in the text), and a title
# with parentheses and an emoji.
printf ' F(X) = A\\B ))((\n \360\237\230\200 X\n' > escapes.txt
title=$(printf 'Run (2) \360\237\232\200')
"$kazpdf" --title "$title" escapes.txt -o escapes.pdf 2> stderr
if valid escapes.pdf && [ "$(text escapes.pdf)" = "$(printf 'F(X) = A\\B ))((\n\360\237\230\200 X')" ] &&
        [ "$(pdfinfo escapes.pdf | sed -n "s/^Title: *//p")" = "$title" ]; then
    ok "escapes: the line, the four-byte character and the title come back as they were"
else
    fail "escapes: '$(text escapes.pdf | tr '\n' '|')', $(pdfinfo escapes.pdf | grep Title)"
fi
# A title byte 0x80 alone is code page 1252's euro sign.
"$kazpdf" --title "$(printf 'Cost \200')" escapes.txt -o euro.pdf
if pdfinfo euro.pdf | grep -q "^Title: *Cost €$"; then ok "a title byte 0x80 is the euro sign"; else fail "title 0x80: $(pdfinfo euro.pdf | grep Title)"; fi

# A real question mark copies and searches as one, also after a character
# the type lacks (whose framed replacement is drawn with the question mark's
# glyph), in poppler and in mupdf.
printf ' \344\270\255\346\226\207 REPORT\n OPERATOR? J. SMITH\n' > question.txt
"$kazpdf" question.txt -o question.pdf
want=$(printf '\344\270\255\346\226\207 REPORT\nOPERATOR? J. SMITH')
if [ "$(text question.pdf)" = "$want" ]; then
    ok "a question mark after a lacking character copies back as one (poppler)"
else
    fail "question mark, poppler: '$(text question.pdf | tr '\n' '|')'"
fi
if command -v mutool > /dev/null; then
    if mutool draw -q -F txt -o - question.pdf 2> /dev/null | grep -q "OPERATOR? J. SMITH"; then
        ok "a question mark after a lacking character copies back as one (mupdf)"
    else
        fail "question mark, mupdf: '$(mutool draw -q -F txt -o - question.pdf 2> /dev/null | tr '\n' '|')'"
    fi
else
    fail "mutool is missing: run scripts/install-deps"
fi

# A UTF-8 byte-order mark at the start is passed over, with a note: the
# first record's carriage control is its own, and the first page is not
# lost.
printf '\357\273\2771REPORT\n LINE\n1PAGE TWO\n' > marked.txt
"$kazpdf" marked.txt -o marked.pdf 2> stderr
if [ "$(pages marked.pdf)" = 2 ] && [ "$(text marked.pdf)" = "$(printf 'REPORT\nLINE\nPAGE TWO')" ] &&
        [ "$(cat stderr)" = "kazpdf: marked.txt: a UTF-8 byte-order mark at its start is passed over" ]; then
    ok "a byte-order mark: passed over, said, two pages"
else
    fail "a byte-order mark: $(pages marked.pdf) pages, '$(text marked.pdf | tr '\n' '|')', '$(cat stderr)'"
fi
cat marked.txt | "$kazpdf" -o marked_piped.pdf 2> stderr
if [ "$(text marked_piped.pdf)" = "$(printf 'REPORT\nLINE\nPAGE TWO')" ]; then
    ok "a byte-order mark through a pipe, read twice from the scratch copy"
else
    fail "a byte-order mark through a pipe: '$(text marked_piped.pdf | tr '\n' '|')'"
fi

# Tab stops count the characters of the page: Greek, accented and Latin
# words before a tab put what follows in the same column.
printf '1\316\221\316\273\317\206\316\261\tX1\n Alfa\tX2\n Caf\303\251s\tX3\n Ab\tX4\n' > tabbed.txt
"$kazpdf" tabbed.txt -o tabbed.pdf
columns=$(words tabbed.pdf | awk '$6 ~ /^X[1-4]$/ { print $2 }' | sort -u | wc -l)
if [ "$columns" = 1 ] && [ "$(words tabbed.pdf | awk '$6 ~ /^X/' | wc -l)" = 4 ]; then
    ok "a tab after Greek or accented text stops where it does after Latin letters"
else
    fail "tab stops by characters: $(words tabbed.pdf | awk '$6 ~ /^X/ { printf "%s@%s ", $6, $2 }')"
fi

# ---- Many pages ----

# 40 pages: the page tree has nodes of at most 32 pages under its root, and
# the pages stand in order.
awk 'BEGIN { for (p = 1; p <= 40; p++) printf "1PAGE%d\n", p }' > forty.txt
"$kazpdf" forty.txt -o forty.pdf
in_order=yes
for p in 1 2 11 32 33 40; do
    [ "$(pdftotext -f "$p" -l "$p" forty.pdf - | tr -d '\f\n')" = "PAGE$p" ] || in_order="page $p"
done
tree=$(qpdf --json=2 --json-key=qpdf forty.pdf | python3 -c '
import json, sys
objects = json.load(sys.stdin)["qpdf"][1]
nodes = [v["value"] for v in objects.values() if isinstance(v.get("value"), dict) and v["value"].get("/Type") == "/Pages"]
root = [n for n in nodes if "/Parent" not in n]
print(len(root), root[0]["/Count"] if root else 0, sorted(len(n["/Kids"]) for n in nodes))')
if valid forty.pdf && [ "$in_order" = yes ] && [ "$tree" = "1 40 [2, 8, 32]" ]; then
    ok "40 pages: in order, under a root of two nodes of 32 and 8"
else
    fail "40 pages: order $in_order, tree $tree"
fi

# ---- Layout ----

# A blank record before an eject keeps the first sheet for the page.
printf '  \n1PAGE\n' > blank_then_page.txt
"$kazpdf" blank_then_page.txt -o blank_then_page.pdf
check_pages "a blank record, then a new page" blank_then_page.pdf 1

if script -q -c true /dev/null > /dev/null 2>&1; then
    script -q -e -c "\"$kazpdf\" blank_between.txt" /dev/null > terminal 2>&1
    status=$?
    if [ "$status" = 2 ] && grep -q "terminal" terminal; then
        ok "no PDF to a terminal"
    else
        fail "a PDF to a terminal: status $status"
    fi
else
    echo "skipped: no PDF to a terminal (script cannot make a terminal here)"
fi

# Standard input, and several files: each file on a new sheet, the first
# file's name as the title, or --title.
"$kazpdf" < blank_start.txt > from_input.pdf
check_pages "standard input" from_input.pdf 2
"$kazpdf" blank_start.txt - blank_between.txt < long_pages.txt > several.pdf
check_pages "several files" several.pdf $((2 + 2 + 3))
if pdfinfo several.pdf | grep -q "^Title: *blank_start.txt$"; then ok "several files: the first one names the PDF"; else fail "several files: title"; fi
"$kazpdf" --title "Ledger, Q4" --paper=letter --portrait ledger.dat -f 133 -o titled.pdf
if pdfinfo titled.pdf | grep -q "^Title: *Ledger, Q4$" && pdfinfo titled.pdf | grep -q "^Page size: *612 x 792 pts (letter)"; then
    ok "--title, --paper and --portrait"
else
    fail "--title, --paper and --portrait: $(pdfinfo titled.pdf | grep -E '^(Title|Page size)')"
fi

# ---- The same bytes for the same input ----

"$kazpdf" "$sample" -o again.pdf
if cmp -s report.pdf again.pdf; then ok "the same input gives the same bytes"; else fail "two runs differ"; fi
# The file identifier comes from the content: another listing, another one.
identifier() { qpdf --json=2 --json-key=qpdf "$1" | python3 -c 'import json, sys; print(json.load(sys.stdin)["qpdf"][1]["trailer"]["value"]["/ID"][0])'; }
if [ "$(identifier report.pdf)" = "$(identifier again.pdf)" ] && [ "$(identifier report.pdf)" != "$(identifier blank_start.pdf)" ]; then
    ok "the file identifier follows the content"
else
    fail "file identifiers: $(identifier report.pdf) $(identifier again.pdf) $(identifier blank_start.pdf)"
fi
SOURCE_DATE_EPOCH=86400 "$kazpdf" "$sample" -o dated.pdf
if TZ=UTC pdfinfo dated.pdf | grep -q "^CreationDate: *Fri Jan  2 00:00:00 1970 UTC" &&
        ! pdfinfo report.pdf | grep -q "^CreationDate"; then
    ok "a creation date only from SOURCE_DATE_EPOCH"
else
    fail "creation date: $(TZ=UTC pdfinfo dated.pdf | grep CreationDate)"
fi
SOURCE_DATE_EPOCH=yesterday "$kazpdf" "$sample" -o undated.pdf 2> stderr
if cmp -s report.pdf undated.pdf && grep -q "^kazpdf: SOURCE_DATE_EPOCH 'yesterday' is not" stderr; then
    ok "a SOURCE_DATE_EPOCH that is no count of seconds: said, and no date"
else
    fail "SOURCE_DATE_EPOCH=yesterday: '$(cat stderr)'"
fi

# The pages compressed on any number of threads give the same bytes: many
# pages in flight at once, and among them one page too large for the
# pipeline (its content over a megabyte, compressed as it is drawn after
# the pages before it are written).
awk 'BEGIN { srand(7)
    for (p = 1; p <= 120; p++) {
        printf "1PAGE %d\n", p
        if (p == 60) { for (l = 0; l < 1799; l++) { s = ""; for (c = 0; c < 40; c++) s = s sprintf("%09d ", int(rand() * 1e9)); print " " s } }
        else for (l = 0; l < 30; l++) printf " LINE %d OF PAGE %d %s\n", l, p, (l * p % 7 ? "" : "\t* * *")
    } }' > threads.txt
"$kazpdf" --paper 14400x14400pt --lines 1800 --threads 1 threads.txt -o threads1.pdf 2> /dev/null
same=yes
for threads in 2 3 8; do
    KAZPDF_THREADS=$threads "$kazpdf" --paper 14400x14400pt --lines 1800 threads.txt -o threads$threads.pdf 2> /dev/null
    cmp -s threads1.pdf threads$threads.pdf || same=no
done
"$kazpdf" --paper 14400x14400pt --lines 1800 --threads 2 threads.txt -o threads_option.pdf 2> /dev/null
cmp -s threads1.pdf threads_option.pdf || same=no
if [ "$same" = yes ] && [ "$(pages threads1.pdf)" = 120 ] && [ "$(page_text threads1.pdf 61 | head -n 1)" = "PAGE 61" ]; then
    ok "1, 2, 3 and 8 threads give the same bytes, a page of over a megabyte among 120"
else
    fail "threads: same $same, $(pages threads1.pdf) pages"
fi

finish kazpdf
