#!/usr/bin/env bash
# The printer's own paper and type, read back from rendered pages and
# pdftotext: the stationery's bands and rules where the geometry puts them,
# the tractor holes, the text layer untouched by either, the printer's
# pitch, and the papers of the machine room.
#
#   check_paper.sh KAZPDF SAMPLE_REPORT [PICTURE PLAIN_PICTURE]
#
# With PICTURE and PLAIN_PICTURE, also writes the top of the classic
# printout's first page there as PNGs, with its stationery and holes and
# without (the README's pictures are made this way).
set -u
. "$(dirname "$0")/harness.sh" check_paper.sh
kazpdf=$(absolute "$1")
sample=$(absolute "$2")
picture=${3:+$(absolute "$3")}
plain_picture=${4:+$(absolute "$4")}
cd "$work" || exit 1

# pixel PDF X Y: the colour of the pixel at X, Y points from the top left
# of the first page, rendered at 72 pixels to the inch, as "R G B".
pixel() {
    pdftoppm -r 72 -f 1 -l 1 -x "$2" -y "$3" -W 1 -H 1 -singlefile "$1" pixel
    tail -c 3 pixel.ppm | od -An -tu1 | awk '{ print $1, $2, $3 }'
}

# A listing of a line printer: a 132-column ruler, then 70 numbered lines.
{
    printf '1%s\n' "$(awk 'BEGIN { for (i = 1; i <= 132; i++) printf "%d", i % 10 }')"
    for i in $(seq 2 70); do printf ' LINE %d\n' "$i"; done
} > listing.lis

# ---- The classic printout ----

"$kazpdf" --paper fanfold --cpi 10 --lpi 6 --stationery green-bar --holes --verbose listing.lis -o classic.pdf 2> err
if [ "$(cat err)" = "kazpdf: fanfold landscape, type 12 points, 66 lines a sheet, 2 sheets, 0 folded lines" ] &&
        pdfinfo classic.pdf | grep -q "^Page size: *1071 x 792 pts" && [ "$(pages classic.pdf)" = 2 ]; then
    ok "the classic printout: 132 columns and 66 lines on US fanfold, 14 7/8 by 11 inches"
else
    fail "the classic printout: '$(cat err)', $(pdfinfo classic.pdf | grep 'Page size')"
fi
# The ruler, at 7.2 points a column from the tractor margin of half an
# inch, and the lines 12 points apart.
words classic.pdf > words.txt
ruler=$(awk 'NR == 1 { printf "%.2f %.2f %d", $2, ($4 - $2) / length($6), length($6) }' words.txt)
line_pitch=$(awk '$1 == 1 && $6 == "2" { y2 = $3 } $1 == 1 && $6 == "3" { y3 = $3 } END { printf "%.2f", y3 - y2 }' words.txt)
if [ "$ruler" = "36.00 7.20 132" ] && [ "$line_pitch" = "12.00" ]; then
    ok "the classic printout: 10 characters and 6 lines to the inch"
else
    fail "the classic pitch: ruler '$ruler', line pitch '$line_pitch'"
fi
if [ -n "$picture" ] && [ -n "$plain_picture" ]; then
    "$kazpdf" --paper fanfold --cpi 10 --lpi 6 listing.lis -o classic_plain.pdf
    pdftoppm -png -r 48 -f 1 -l 1 -x 0 -y 0 -W 714 -H 240 -singlefile classic.pdf classic_picture
    pdftoppm -png -r 48 -f 1 -l 1 -x 0 -y 0 -W 714 -H 240 -singlefile classic_plain.pdf plain_picture
    cp classic_picture.png "$picture"
    cp plain_picture.png "$plain_picture"
    echo "wrote $picture and $plain_picture"
fi

# ---- Stationery ----

# The bands: green from the top of the sheet for three lines (36 points),
# white for the next three, green again; at 8 lines to the inch, four lines
# make the same half inch.  Colours at the right of the printed area, clear
# of the text.
check_bands() {
    local name=$1 pdf=$2 colour=$3
    local got="$(pixel "$pdf" 1030 18) / $(pixel "$pdf" 1030 54) / $(pixel "$pdf" 1030 90) / $(pixel "$pdf" 1030 126)"
    local want="$colour / 255 255 255 / $colour / 255 255 255"
    if [ "$got" = "$want" ]; then ok "$name: bands of half an inch, $colour, and white"; else fail "$name: $got, want $want"; fi
}
check_bands "green-bar at 6 lines to the inch" classic.pdf "216 239 216"
"$kazpdf" --paper fanfold --cpi 10 --lpi 8 --stationery blue-bar listing.lis -o blue.pdf
check_bands "blue-bar at 8 lines to the inch" blue.pdf "215 230 249"
"$kazpdf" --paper fanfold --cpi 10 --stationery gray-bar listing.lis -o gray.pdf
check_bands "gray-bar" gray.pdf "229 229 229"
# Fitted to the listing, bands of three lines of the fitted type.
"$kazpdf" --stationery green-bar "$sample" -o fitted.pdf
# (The sample report: 12-point type from the top margin of 24 points.)
if [ "$(pixel fitted.pdf 560 42)" = "216 239 216" ] && [ "$(pixel fitted.pdf 560 78)" = "255 255 255" ] &&
        [ "$(pixel fitted.pdf 560 114)" = "216 239 216" ]; then
    ok "green-bar fitted to the listing: bands of three lines of 12 points"
else
    fail "fitted bands: $(pixel fitted.pdf 560 42) / $(pixel fitted.pdf 560 78) / $(pixel fitted.pdf 560 114)"
fi
# Lined: a rule under every line (12 points apart from the top), and none
# between.
"$kazpdf" --paper fanfold --cpi 10 --stationery lined listing.lis -o lined.pdf
pdftoppm -gray -r 288 -f 1 -l 1 -x 4000 -y 0 -W 1 -H 200 -singlefile lined.pdf column
# The points down the page where a rule stands, in the first 50.
ruled=$(tail -c 200 column.pgm | od -An -v -tu1 | tr -s ' ' '\n' | awk '$1 != "" { n++; if ($1 < 240) print int((n - 1) / 4 + 0.5) }' |
        sort -un | tr '\n' ' ')
if [ "$ruled" = "12 24 36 48 " ]; then
    ok "lined: a rule at the foot of every line"
else
    fail "lined: rules at '$ruled' points"
fi

# The holes: a grey disc in each side margin every half inch, from a
# quarter inch down; white between them.
holes="$(pixel classic.pdf 18 18) / $(pixel classic.pdf 1053 18) / $(pixel classic.pdf 18 54) / $(pixel classic.pdf 18 36)"
if [ "$holes" = "204 204 204 / 204 204 204 / 204 204 204 / 255 255 255" ]; then
    ok "tractor holes in both margins, half an inch apart"
else
    fail "holes: $holes"
fi

# The text layer is the same with and without stationery and holes.
"$kazpdf" --paper fanfold --cpi 10 --lpi 6 listing.lis -o plain.pdf
if cmp -s <(pdftotext -bbox classic.pdf -) <(pdftotext -bbox plain.pdf -) &&
        cmp -s <(pdftotext -bbox fitted.pdf -) <("$kazpdf" "$sample" | pdftotext -bbox - -); then
    ok "the text layer, every word at its place, is the same on every stationery"
else
    fail "the text layer differs with stationery"
fi

# ---- The printer's pitch ----

# pitch PDF: the character pitch of its first word and the line pitch of
# its first two lines, in points.
pitch() {
    words "$1" | awk 'NR == 1 { printf "%.2f ", ($4 - $2) / length($6); y = $3 } NR == 2 { printf "%.2f", $3 - y }'
}
printf '1ABCDEFGHIJ\n KLMNOPQRST\n' > two_lines.txt
for row in "10 6 7.20 12.00" "15 8 4.80 9.00" "16.67 6 4.32 12.00" "12 3 6.00 24.00"; do
    set -- $row
    "$kazpdf" --paper fanfold --cpi "$1" --lpi "$2" two_lines.txt -o pitch.pdf
    if [ "$(pitch pitch.pdf)" = "$3 $4" ]; then
        ok "$1 characters and $2 lines to the inch: pitches of $3 and $4 points"
    else
        fail "$1 cpi, $2 lpi: $(pitch pitch.pdf), want $3 $4"
    fi
done
# A 200-column line at 10 characters to the inch on fanfold: 138 columns
# fit, and the rest folds; every character stays.
awk 'BEGIN { printf "1"; for (i = 0; i < 20; i++) printf "%010d", i; printf "\n" }' > wide.txt
"$kazpdf" --paper fanfold --cpi 10 wide.txt -o wide.pdf 2> err
if [ "$(pdftotext wide.pdf - | tr -d ' \n\f')" = "$(awk 'BEGIN { for (i = 0; i < 20; i++) printf "%010d", i }')" ] &&
        [ "$(cat err)" = "kazpdf: warning: 1 line wider than 138 columns folds onto the lines below (the widest has 200)" ]; then
    ok "a 200-column line at 10 characters to the inch on fanfold folds at 138 columns, complete"
else
    fail "200 columns at 10 cpi: '$(cat err)'"
fi
for value in "--cpi=3.9" "--cpi=21" "--cpi=ten" "--lpi=1" "--lpi=12.5" "--lpi=" "--stationery=pink" "--cpi=10.0001" \
        "--cpi=10 --paper=fanfold --lines=67"; do
    # shellcheck disable=SC2086
    "$kazpdf" $value two_lines.txt -o refused.pdf > out 2> err
    status=$?
    if [ "$status" = 2 ] && grep -q "^kazpdf: " err && ! [ -e refused.pdf ]; then
        ok "$value refused with status 2"
    else
        fail "$value: status $status, '$(cat err)'"
    fi
done

# ---- Papers ----

# Each name, short and PWG, and custom sizes: the page's size in points,
# laid as the name gives it (at a pitch, where nothing turns the page).
for row in "fanfold 1071 792" "na_fanfold-us_11x14.875in 1071 792" "fanfold-eur 612 864" \
        "na_fanfold-eur_8.5x12in 612 864" "a3 841.89 1190.551" "iso_a3_297x420mm 841.89 1190.551" \
        "a4 595.276 841.89" "a5 419.528 595.276" "b4 708.661 1000.63" "b5 498.898 708.661" \
        "letter 612 792" "legal 612 1008" "tabloid 792 1224" "ledger 792 1224" "na_ledger_11x17in 792 1224" \
        "executive 522 756" "na_executive_7.25x10.5in 522 756" "LETTER 612 792" \
        "14.875x11in 1071 792" "210x297mm 595.276 841.89" "500x300pt 500 300" "8.5x3in 612 216"; do
    set -- $row
    "$kazpdf" --paper="$1" --cpi 10 two_lines.txt -o paper.pdf 2> err
    size=$(pdfinfo paper.pdf | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p')
    if awk -v got="$size" -v w="$2" -v h="$3" 'BEGIN { split(got, g, " "); d1 = g[1] - w; d2 = g[2] - h
            exit !(d1 < 0.01 && d1 > -0.01 && d2 < 0.01 && d2 > -0.01) }'; then
        ok "paper $1: $2 by $3 points"
    else
        fail "paper $1: '$size', want $2 $3; '$(cat err)'"
    fi
done
# Names that are none, and sizes a PDF page cannot have: the smallest and
# largest of 3 and 14400 points are taken, a thousandth less or more is not.
for row in "a6:unknown paper" "14.875x11:unknown paper" "x11in:unknown paper" "14.875x11cm:unknown paper" \
        "14,875x11in:unknown paper" ":unknown paper" "0x11in:smaller or larger" "20001x100pt:smaller or larger" \
        "2.999x100pt:smaller or larger" "100x2.999pt:smaller or larger" "14400.001x100pt:smaller or larger" \
        "14401x10pt:smaller or larger"; do
    name=${row%%:*}
    "$kazpdf" --paper="$name" two_lines.txt -o refused.pdf > out 2> err
    status=$?
    if [ "$status" = 2 ] && grep -q "^kazpdf: .*paper '$name'.* ${row#*:}" err ||
            { [ "$status" = 2 ] && grep -q "^kazpdf: ${row#*:} '$name'" err; }; then
        ok "paper '$name' refused with status 2: $(head -n 1 err)"
    else
        fail "paper '$name': status $status, '$(cat err)'"
    fi
done
# The edges themselves are sizes a page may have (at the printer's pitch,
# which has no margin above and below).
for name in "3x14400pt" "14400x3pt"; do
    "$kazpdf" --paper="$name" --cpi 20 --lpi 12 --title edge two_lines.txt -o edge.pdf > out 2> err
    status=$?
    if [ "$status" = 2 ] && grep -q "smaller than its margins" err; then
        ok "paper $name: a size a page may have, refused only for its margins"
    else
        fail "paper $name: status $status, '$(cat err)'"
    fi
done

# Upright and sideways: --portrait is taller than wide and --landscape
# wider than tall, whatever the order of the paper's sides; --verbose says
# what was made.
for row in "fanfold --portrait 792 1071 portrait" "fanfold --landscape 1071 792 landscape" \
        "297x210mm --portrait 595.276 841.89 portrait" "297x210mm --landscape 841.89 595.276 landscape" \
        "a4 --landscape 841.89 595.276 landscape" "a4 --portrait 595.276 841.89 portrait"; do
    set -- $row
    for pitch in "" "--cpi 10"; do
        # shellcheck disable=SC2086
        "$kazpdf" --paper="$1" $2 $pitch --verbose two_lines.txt -o turned.pdf 2> err
        size=$(pdfinfo turned.pdf | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p')
        if [ "$size" = "$3 $4" ] && grep -q "^kazpdf: [^ ]* $5, " err; then
            ok "paper $1 $2 ${pitch:-fitted}: $3 by $4 points, said $5"
        else
            fail "paper $1 $2 ${pitch:-fitted}: '$size', '$(cat err)'"
        fi
    done
done
PAPERSIZE=fanfold-eur "$kazpdf" two_lines.txt -o from_environment.pdf
if pdfinfo from_environment.pdf | grep -q "^Page size: *612 x 864 pts"; then
    ok "PAPERSIZE takes the same names"
else
    fail "PAPERSIZE=fanfold-eur: $(pdfinfo from_environment.pdf | grep 'Page size')"
fi

# ---- The same bytes ----

"$kazpdf" --paper fanfold --cpi 10 --lpi 6 --stationery green-bar --holes --verbose listing.lis -o again.pdf 2> /dev/null
if cmp -s classic.pdf again.pdf; then ok "the same input gives the same bytes"; else fail "two runs differ"; fi
# One reading at a fixed pitch: through a pipe, the same PDF.
cat listing.lis | "$kazpdf" --title listing.lis --paper fanfold --cpi 10 --lpi 6 --stationery green-bar --holes -o piped.pdf
if cmp -s classic.pdf piped.pdf; then ok "through a pipe, the same PDF"; else fail "through a pipe, a different PDF"; fi

finish paper
