#!/usr/bin/env bash
# kazpdf's archival PDF: each rule of PDF/A-2u that it keeps, checked on the
# file directly (pdfa_rules.py), and each row broken once to show that it
# can fail (pdfa_breakers.py); every file checked again by an outside
# validator, Apache PDFBox Preflight; for a plain listing, a dated one, and
# one with stationery, holes, folds, overprint, combining accents and
# characters the type lacks; the text layer against --standard-fonts;
# Greek and Cyrillic drawn with real glyphs; the sample report's size; the
# same bytes for the same input.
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
# line, Greek, Cyrillic, box drawing, characters the type lacks first and a
# question mark after them, and a combining accent (which the type draws
# with no advance of its own).
{
    printf '1\344\270\255\346\226\207 GREEK: \316\261\316\262\316\263 \316\224\316\243\316\251  CYRILLIC: \320\266\321\203\321\200\320\275\320\260\320\273\n'
    printf ' TOTAL \342\224\214\342\224\200\342\224\220 \342\226\210 \360\237\230\200 \344\270\255\n+_____\n BOLD\n+BOLD\n'
    printf ' OPERATOR? J. SMITH  CAFE\314\201\n'
    printf ' %s\n' "$(awk 'BEGIN { for (i = 0; i < 30; i++) printf "%010d", i }')"
} > everything.txt

"$kazpdf" "$sample" -o report.pdf
rules "the sample report" report.pdf
SOURCE_DATE_EPOCH=4107542400 "$kazpdf" --title "$(printf 'Q4 <ledger> & "notes" \316\251 Cost \342\202\254 \357\277\277')" "$sample" -o dated.pdf
rules "a dated report with a title of markup characters, a euro and U+FFFF" dated.pdf dated
"$kazpdf" --stationery green-bar --holes everything.txt -o everything.pdf 2> /dev/null
rules "stationery, holes, a fold, overprint, Greek, Cyrillic, missing characters, a question mark" everything.pdf question-mark
"$kazpdf" --paper fanfold --cpi 15 --lpi 8 --stationery lined everything.txt -o pitch.pdf 2> /dev/null
rules "at the printer's pitch, lined" pitch.pdf question-mark
# The way in: an outline of two files, titles beyond ASCII, and labels
# with letters for a page over three sheets.
printf '1REPORT   PAGE 12\n a\n b\n c\n d\n e\n1\303\234BERSICHT \316\251  PAGE 13\n x\n' > numbered.txt
"$kazpdf" --lines=3 "$sample" numbered.txt -o outlined.pdf
rules "an outline and page labels" outlined.pdf

size=$(wc -c < report.pdf)
if [ "$size" -le 49152 ]; then ok "the sample report's PDF is $size bytes, at most 48 KB"; else fail "the sample report's PDF is $size bytes"; fi

# Every row can fail: each broken once, on a file of its own.
if python3 "$here/pdfa_breakers.py" everything.pdf dated.pdf > breakers.log 2>&1; then
    ok "every row of the table fails on a file that breaks it ($(grep -c '^ok' breakers.log) files)"
else
    fail "a row passes a file that breaks it: $(grep -v '^ok' breakers.log | head -n 5)"
fi

# The outside validator.  Preflight validates PDF/A-1b: of its complaints,
# those of rules that PDF/A-2 changed are set aside (2.1.6, an ICC profile
# of version 4; 7.11.1 and 7.11.2, the part and conformance of the
# metadata); anything else it says, warnings included, is a fault.
preflight_classes=/usr/share/java/preflight.jar:/usr/share/java/pdfbox2.jar:/usr/share/java/fontbox2.jar
preflight_classes=$preflight_classes:/usr/share/java/xmpbox.jar:/usr/share/java/commons-logging.jar
preflight_classes=$preflight_classes:/usr/share/java/javax.activation.jar:/usr/share/java/jaxb-api.jar
# complaints PDF...: what Preflight says of the files, in one run, beyond
# the rules set aside, one line each; "no report" when it made none.
complaints() {
    printf '%s\n' "$@" | while read -r pdf; do absolute "$pdf"; done > preflight.list
    rm -f preflight.list.preflight.xml
    java -cp "$preflight_classes" org.apache.pdfbox.preflight.Validator_A1b xml group preflight.list \
        > /dev/null 2> preflight.err
    grep -A 1 WARNING preflight.err | head -n 4
    if [ ! -f preflight.list.preflight.xml ]; then
        echo "no report"
        return
    fi
    python3 - preflight.list.preflight.xml <<'END'
import sys
import xml.etree.ElementTree as ElementTree
SET_ASIDE = {"2.1.6", "7.11.1", "7.11.2"}
for checked in ElementTree.parse(sys.argv[1]).getroot().iter("preflight"):
    for error in checked.iter("error"):
        if error.findtext("code") not in SET_ASIDE:
            print("%s: %s %s" % (checked.get("name"), error.findtext("code"), error.findtext("details")))
END
}
if ! command -v java > /dev/null || [ ! -f /usr/share/java/preflight.jar ]; then
    fail "Apache PDFBox Preflight is not installed (scripts/install-deps installs it)"
else
    said=$(complaints report.pdf dated.pdf everything.pdf pitch.pdf outlined.pdf)
    if [ -z "$said" ]; then
        ok "Preflight finds nothing in the archival table beyond the rules of PDF/A-1 alone"
    else
        fail "Preflight: $(echo "$said" | head -n 5)"
    fi
    # Preflight is no silent judge: a width that disagrees with the type's
    # own (as every width of 600 did, for a glyph drawn with none) is found.
    python3 - everything.pdf wide.pdf <<'END'
import re, sys
pdf = open(sys.argv[1], "rb").read()
# Every width of 600 in the widths becomes 500: the same length.
widths = re.search(rb"/W \[[0-9 ]*\]", pdf)
pdf = pdf[:widths.start()] + widths.group(0).replace(b" 600", b" 500") + pdf[widths.end():]
open(sys.argv[2], "wb").write(pdf)
END
    if complaints wide.pdf | grep -q "3.1.6"; then
        ok "Preflight finds a width that disagrees with the type's (3.1.6)"
    else
        fail "Preflight is silent on a wrong width"
    fi
fi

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
