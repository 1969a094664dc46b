#!/usr/bin/env bash
# kazpdf's archival PDF: each rule of PDF/A-2u that it keeps, checked on the
# file directly (pdfa_rules.py), for a plain listing, a dated one, and one
# with stationery, holes, folds, overprint and characters the type lacks;
# the text layer against --standard-fonts; Greek and Cyrillic drawn with
# real glyphs; the sample report's size; the same bytes for the same input.
#
#   check_archival.sh KAZPDF SAMPLE_REPORT
set -u
. "$(dirname "$0")/harness.sh" check_archival.sh
kazpdf=$(absolute "$1")
sample=$(absolute "$2")
cd "$work" || exit 1

# rules NAME PDF [dated]: every rule of the table, on PDF.
rules() {
    local name=$1
    shift
    if python3 "$here/pdfa_rules.py" "$@" > rules.log 2>&1; then
        ok "$name: every PDF/A-2u rule of the table holds ($(grep -c '^ok' rules.log) rules)"
    else
        fail "$name: $(grep -v '^ok' rules.log | head -n 5)"
    fi
}

# A listing of everything a page can hold: overprint, bold, a folded
# line, Greek, Cyrillic, box drawing, and characters the type lacks.
{
    printf '1GREEK: \316\261\316\262\316\263 \316\224\316\243\316\251  CYRILLIC: \320\266\321\203\321\200\320\275\320\260\320\273\n'
    printf ' TOTAL \342\224\214\342\224\200\342\224\220 \342\226\210 \360\237\230\200 \344\270\255\n+_____\n BOLD\n+BOLD\n'
    printf ' %s\n' "$(awk 'BEGIN { for (i = 0; i < 30; i++) printf "%010d", i }')"
} > everything.txt

"$kazpdf" "$sample" -o report.pdf
rules "the sample report" report.pdf
SOURCE_DATE_EPOCH=4107542400 "$kazpdf" --title "$(printf 'Q4 <ledger> & "notes" \316\251')" "$sample" -o dated.pdf
rules "a dated report with a title of markup characters" dated.pdf dated
"$kazpdf" --stationery green-bar --holes everything.txt -o everything.pdf 2> /dev/null
rules "stationery, holes, a fold, overprint, Greek, Cyrillic and missing characters" everything.pdf
"$kazpdf" --paper fanfold --cpi 15 --lpi 8 --stationery lined everything.txt -o pitch.pdf 2> /dev/null
rules "at the printer's pitch, lined" pitch.pdf

size=$(wc -c < report.pdf)
if [ "$size" -le 49152 ]; then ok "the sample report's PDF is $size bytes, at most 48 KB"; else fail "the sample report's PDF is $size bytes"; fi

# The text layer gives the same characters as the standard fonts'.
same_text=yes
for listing in "$sample" everything.txt; do
    "$kazpdf" --standard-fonts "$listing" -o standard.pdf 2> /dev/null
    "$kazpdf" "$listing" -o archival.pdf 2> /dev/null
    cmp -s <(pdftotext -layout standard.pdf -) <(pdftotext -layout archival.pdf -) || same_text="$listing"
done
if [ "$same_text" = yes ]; then ok "the text layer is the same as with --standard-fonts"; else fail "text layer differs: $same_text"; fi
"$kazpdf" --standard-fonts "$sample" -o standard.pdf
if pdffonts standard.pdf | grep -q "^Courier  *Type 1  *WinAnsi  *no" && ! grep -a -q "pdfaid" standard.pdf &&
        [ "$(head -c 8 standard.pdf)" = "%PDF-1.5" ] && [ "$(wc -c < standard.pdf)" -lt "$size" ]; then
    ok "--standard-fonts: unembedded Courier, no XMP, PDF 1.5, a smaller file"
else
    fail "--standard-fonts: $(pdffonts standard.pdf | tail -n 2)"
fi

# Greek and Cyrillic drawn with the type's own glyphs: the cell of an alpha
# and of a zhe differ from the replacement's, which the cells of a CJK
# character and an emoji both show.  With the standard fonts all four show
# the replacement (the comparison can see it).  At 100 pixels to the inch
# 12-point type has cells of 10 pixels, all aligned alike.
printf ' \316\261 \320\266 \344\270\255 \360\237\230\200\n' > cells.txt
# cell PDF COLUMN: the pixels of a column's cell on the first line.
cell() {
    pdftoppm -gray -r 100 -f 1 -l 1 -x $((33 + 10 * $2)) -y 33 -W 10 -H 17 -singlefile "$1" cell
    tail -c 170 cell.pgm | od -An -v -tu1 | tr -s ' \n' ' '
}
"$kazpdf" cells.txt -o cells.pdf
"$kazpdf" --standard-fonts cells.txt -o cells_standard.pdf
alpha=$(cell cells.pdf 0)
zhe=$(cell cells.pdf 2)
cjk=$(cell cells.pdf 4)
emoji=$(cell cells.pdf 6)
blank=$(cell cells.pdf 1)
if [ "$cjk" = "$emoji" ] && [ "$alpha" != "$cjk" ] && [ "$zhe" != "$cjk" ] && [ "$alpha" != "$blank" ] &&
        [ "$zhe" != "$blank" ] && [ "$alpha" != "$zhe" ]; then
    ok "Greek and Cyrillic are drawn with real glyphs, not the replacement"
else
    fail "cells: alpha and replacement alike: $([ "$alpha" = "$cjk" ] && echo yes), zhe: $([ "$zhe" = "$cjk" ] && echo yes)"
fi
if [ "$(cell cells_standard.pdf 0)" = "$(cell cells_standard.pdf 4)" ] &&
        [ "$(cell cells_standard.pdf 2)" = "$(cell cells_standard.pdf 6)" ]; then
    ok "with --standard-fonts the same cells are all the replacement"
else
    fail "the cell comparison sees no replacement with --standard-fonts"
fi
if [ "$(pdftotext cells.pdf - | tr -d '\f\n')" = "$(printf '\316\261 \320\266 \344\270\255 \360\237\230\200')" ]; then
    ok "the text layer keeps every character, the ones the type lacks too"
else
    fail "text of the cells: $(pdftotext cells.pdf -)"
fi

# The same input gives the same bytes.
"$kazpdf" --stationery green-bar --holes everything.txt -o again.pdf 2> /dev/null
if cmp -s everything.pdf again.pdf; then ok "the same input gives the same bytes"; else fail "two runs differ"; fi

finish archival
