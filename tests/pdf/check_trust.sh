#!/usr/bin/env bash
# kazpdf with the only copy of a listing: it never writes over an input,
# replaces a file only with a whole PDF, accounts for every input, warns
# where a PDF would come out blank or garbled, keeps the program's pages
# whole and its type legible, and folds what is too wide.
#
#   check_trust.sh KAZPDF SAMPLE_REPORT
#
# KAZ_FAULTS in the environment names the library of faults on demand
# (tests/faults.cc), or none.
set -u
. "$(dirname "$0")/harness.sh" check_trust.sh
kazpdf=$(absolute "$1")
sample=$(absolute "$2")
faults=${KAZ_FAULTS:-none}
[ "$faults" = none ] || faults=$(absolute "$faults")
cd "$work" || exit 1
sum() { cksum < "$1"; }
# leftovers: the temporary files kazpdf left in this folder.
leftovers() { ls -A | grep -c '\.kazpdf-'; }

# ---- Never over an input ----

cp "$sample" listing.txt
listing_sum=$(sum listing.txt)
ln listing.txt hard_link.txt
ln -s listing.txt symbolic_link.txt
# refused NAME COMMAND: the command must end with status 2, a message, and
# the listing untouched.
refused() {
    local name=$1
    shift
    "$@" > out 2> err < /dev/null
    local status=$?
    if [ "$status" = 2 ] && grep -q "will not write the PDF over it" err && [ "$(sum listing.txt)" = "$listing_sum" ] &&
            [ "$(leftovers)" = 0 ]; then
        ok "never over an input: $name: status 2, the listing unchanged"
    else
        fail "never over an input: $name: status $status, '$(cat err)', listing $(sum listing.txt)"
        cp "$sample" listing.txt
    fi
}
refused "the same path" "$kazpdf" listing.txt -o listing.txt
refused "a hard link" "$kazpdf" listing.txt -o hard_link.txt
refused "a symbolic link" "$kazpdf" symbolic_link.txt -o listing.txt
refused "through a symbolic link" "$kazpdf" listing.txt -o symbolic_link.txt
refused "another input of several" "$kazpdf" "$sample" listing.txt -o listing.txt
refused "standard input redirected from it" sh -c "\"$kazpdf\" -o listing.txt < listing.txt"
refused "standard output appending to it" sh -c "\"$kazpdf\" listing.txt >> listing.txt"

# Arguments swapped by mistake: the input is a PDF.
"$kazpdf" "$sample" -o old.pdf
old_sum=$(sum old.pdf)
"$kazpdf" -o listing.txt old.pdf > out 2> err
status=$?
if [ "$status" = 1 ] && [ "$(cat err)" = "kazpdf: old.pdf: is a PDF, not a listing" ] &&
        [ "$(sum listing.txt)" = "$listing_sum" ] && [ "$(sum old.pdf)" = "$old_sum" ] && [ "$(leftovers)" = 0 ]; then
    ok "a PDF as the input: status 1, nothing written"
else
    fail "a PDF as the input: status $status, '$(cat err)'"
fi

# ---- A file replaced only by a whole PDF ----

# survives NAME STATUS COMMAND...: the command ends with STATUS, old.pdf is
# as it was, and no temporary file is left.
survives() {
    local name=$1 want=$2
    shift 2
    "$@" > out 2> err
    local status=$?
    if [ "$status" = "$want" ] && [ "$(sum old.pdf)" = "$old_sum" ] && [ "$(leftovers)" = 0 ]; then
        ok "the old PDF survives $name: status $status, '$(head -n 1 err)'"
    else
        fail "the old PDF survives $name: status $status, '$(cat err)', $(ls -A | tr '\n' ' ')"
    fi
}
mkdir folder
survives "a folder as the input" 1 "$kazpdf" folder -o old.pdf
survives "a missing input" 1 "$kazpdf" no-such-listing.txt -o old.pdf
survives "a closed standard input" 1 sh -c "\"$kazpdf\" -o old.pdf <&-"
cp old.pdf other.pdf
survives "a PDF among the inputs" 1 "$kazpdf" "$sample" other.pdf -o old.pdf
survives "a folder as the output" 1 "$kazpdf" "$sample" -o folder

# SIGTERM while a slow program writes the listing: the old PDF stays whole
# all along, and after the signal.
mkfifo slow
( printf '1PAGE ONE\n'; sleep 30 ) > slow &
writer=$!
"$kazpdf" slow -o old.pdf 2> err &
reader=$!
sleep 1
during=$(sum old.pdf)
kill -TERM "$reader"
wait "$reader"
status=$?
kill "$writer" 2> /dev/null
wait "$writer" 2> /dev/null
if [ "$status" = 143 ] && [ "$during" = "$old_sum" ] && [ "$(sum old.pdf)" = "$old_sum" ] && [ "$(leftovers)" = 0 ]; then
    ok "the old PDF survives SIGTERM in the middle of a slow pipe, and the temporary file goes"
else
    fail "SIGTERM: status $status, during $during, after $(sum old.pdf), $(ls -A | tr '\n' ' ')"
fi

# SIGTERM while the PDF is being written: the temporary file goes, the old
# PDF stays.
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "%s LINE %d OF A LONG LISTING, %d\n", (i % 60 ? " " : "1"), i, i * 7919 }' > long.txt
"$kazpdf" long.txt -o old.pdf 2> err &
reader=$!
for _ in $(seq 2000); do
    [ "$(leftovers)" != 0 ] && break
    sleep 0.01
done
seen=$(leftovers)
kill -TERM "$reader"
wait "$reader"
status=$?
if [ "$seen" = 1 ] && [ "$status" = 143 ] && [ "$(sum old.pdf)" = "$old_sum" ] && [ "$(leftovers)" = 0 ]; then
    ok "SIGTERM while the PDF is written: the temporary file goes, the old PDF stays"
else
    fail "SIGTERM while writing: temporary seen $seen, status $status, $(ls -A | tr '\n' ' ')"
fi

# A full disk: a small file system of its own, where this machine lets one
# be mounted.
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2> /dev/null; then
    cp old.pdf small/old.pdf
    "$kazpdf" long.txt -o small/old.pdf > out 2> err
    status=$?
    if [ "$status" = 1 ] && grep -q "No space left on device" err && [ "$(sum small/old.pdf)" = "$old_sum" ] &&
            [ "$(ls -A small)" = old.pdf ]; then
        ok "the old PDF survives a full disk: status 1, '$(cat err)'"
    else
        fail "a full disk: status $status, '$(cat err)', $(ls -A small | tr '\n' ' ')"
    fi
    umount small
else
    echo "skipped: a full disk (no tmpfs can be mounted here)"
fi

# A new PDF replaces the old one, whose permission bits it keeps; a new
# file gets the umask's.
chmod 640 old.pdf
printf '1NEW\n' > new.txt
"$kazpdf" new.txt -o old.pdf
if [ "$(pdftotext old.pdf - | tr -d '\f\n')" = NEW ] && [ "$(stat -c %a old.pdf)" = 640 ] && [ "$(leftovers)" = 0 ]; then
    ok "a whole PDF replaces the old one, with its permission bits"
else
    fail "replacing: $(stat -c %a old.pdf), $(pdftotext old.pdf - | head -n 1)"
fi
(umask 027 && "$kazpdf" new.txt -o fresh.pdf)
if [ "$(stat -c %a fresh.pdf)" = 640 ]; then ok "a new PDF has the umask's permissions"; else fail "new file: $(stat -c %a fresh.pdf)"; fi
# A malformed record is no failed run: the pages before it replace the file.
printf '\005\000\000\000 GOOD\005\000\000\000\007\000\000\000 BAD' > malformed.dat
"$kazpdf" -v malformed.dat -o old.pdf 2> err
status=$?
if [ "$status" = 1 ] && [ "$(pdftotext old.pdf - | tr -d '\f\n')" = GOOD ]; then
    ok "a malformed record: the pages before it replace the file, status 1"
else
    fail "a malformed record: status $status"
fi
# Through a symbolic link, the file it leads to is replaced and the link
# stays.
ln -s old.pdf link.pdf
"$kazpdf" "$sample" -o link.pdf
if [ -L link.pdf ] && [ "$(pages old.pdf)" = 2 ]; then ok "through a link: the file replaced, the link kept"; else fail "through a link"; fi
# Not a regular file: written where it stands.
mkfifo pipe.pdf
cat pipe.pdf > from_pipe.pdf &
"$kazpdf" "$sample" -o pipe.pdf
wait
if [ "$(pages from_pipe.pdf)" = 2 ] && [ -p pipe.pdf ]; then ok "a named pipe as the output is written, not replaced"; else fail "a named pipe"; fi
"$kazpdf" "$sample" -o /dev/null
if [ "$?" = 0 ] && [ -c /dev/null ]; then ok "/dev/null as the output"; else fail "/dev/null"; fi

# ---- Never a blank PDF in silence ----

# hint NAME FILE WARNING [ARGUMENTS]: kazpdf of FILE ends with status 0 and
# says WARNING (nothing, when empty) on standard error.
hint() {
    local name=$1 file=$2 want=$3
    shift 3
    "$kazpdf" "$@" "$file" -o hint.pdf 2> err
    local status=$?
    if [ "$status" = 0 ] && [ "$(cat err)" = "$want" ]; then
        ok "hint: $name${want:+: $(head -n 1 err)}"
    else
        fail "hint: $name: status $status, '$(cat err)'"
    fi
}
# Records of 133 bytes, each its carriage control and text, NUL-padded:
# read as one line, whose text ends at the first NUL.
{ printf '1REPORT'; head -c 126 /dev/zero; for i in 1 2 3; do printf ' LINE'; head -c 128 /dev/zero; done; } > padded.dat
hint "NUL-padded fixed-length records read as text lines" padded.dat \
    "kazpdf: padded.dat: warning: has no line ends, and looks like fixed-length records of 133 bytes: try -f 133"
printf '1REPORT\n LINE\0HIDDEN\n' > nul.txt
hint "a NUL inside a line" nul.txt \
    "kazpdf: nul.txt: warning: holds NUL bytes inside its lines, which end their text there: if it is length-framed, try -v"
# The project's own listings stay quiet.
hint "the sample report" "$sample" ""
printf '1SUMMARY\n ALPHA\n0TOTAL\n+_____\n$NAME?\n\000 SMITH\n' > nul_control.txt
hint "a listing with NUL carriage control" nul_control.txt ""
hint "a listing with CR-LF line ends" <(printf '1A\r\n B\r\n') ""

# ---- A run that prints nothing replaces nothing ----

# nothing NAME WANT COMMAND...: the command ends with status 1 and says
# WANT, and old.pdf, listing.txt and standard output are as they were.
"$kazpdf" "$sample" -o old.pdf
old_sum=$(sum old.pdf)
nothing() {
    local name=$1 want=$2
    shift 2
    "$@" > out 2> err
    local status=$?
    if [ "$status" = 1 ] && [ "$(cat err)" = "$want" ] && [ "$(sum old.pdf)" = "$old_sum" ] &&
            [ "$(sum listing.txt)" = "$listing_sum" ] && ! [ -s out ] && [ "$(leftovers)" = 0 ]; then
        ok "nothing printed, nothing replaced: $name: status 1, '$(tail -n 1 err)'"
    else
        fail "nothing printed: $name: status $status, '$(cat err)', $(wc -c < out) bytes out, old $(sum old.pdf)"
    fi
}
{ frame '1REPORT'; frame ' LINE ONE'; } > framed.dat
nothing "length-framed records read as text lines" \
    "kazpdf: framed.dat: warning: looks like length-framed records: try -v
kazpdf: nothing in the listing prints: no PDF is written" "$kazpdf" framed.dat -o old.pdf
nothing "a text listing read as length-framed records" \
    "kazpdf: listing.txt: record 1: Not enough data read. Expected 538976305 bytes, read $(($(wc -c < listing.txt) - 4)).
kazpdf: nothing in the listing prints: no PDF is written" "$kazpdf" -v listing.txt -o old.pdf
: > empty.txt
nothing "an empty input" "kazpdf: empty.txt: warning: the input is empty
kazpdf: nothing in the listing prints: no PDF is written" "$kazpdf" empty.txt -o old.pdf
printf '1\n \n0\n' > no_ink.txt
nothing "a listing without ink" "kazpdf: nothing in the listing prints: no PDF is written" "$kazpdf" no_ink.txt -o old.pdf
nothing "a listing without ink, to standard output" "kazpdf: nothing in the listing prints: no PDF is written" \
    "$kazpdf" no_ink.txt
nothing "a listing without ink at the printer's pitch" "kazpdf: nothing in the listing prints: no PDF is written" \
    "$kazpdf" --cpi 10 no_ink.txt -o old.pdf
nothing "the listing named as the output, with nothing on standard input" \
    "kazpdf: standard input: warning: the input is empty
kazpdf: nothing in the listing prints: no PDF is written" sh -c "\"$kazpdf\" -o listing.txt < /dev/null"

# ---- Standard streams closed by the caller ----

# With standard output and error closed, no file of kazpdf's takes their
# place: the diagnostic goes nowhere, and the old PDF stays.
printf '\005\000\000\000 GOOD\005\000\000\000\007\000\000\000 BAD' > bad.dat
sh -c "\"$kazpdf\" --cpi 10 -v bad.dat -o old.pdf >&- 2>&-"
status=$?
if [ "$status" = 1 ] && qpdf --check old.pdf > /dev/null 2>&1 && [ "$(pdftotext old.pdf - | tr -d '\f\n')" = GOOD ] &&
        [ "$(head -c 8 old.pdf)" = "%PDF-1.7" ] && [ "$(leftovers)" = 0 ]; then
    ok "standard output and error closed: status 1, a whole PDF of the good record, nothing written into it"
else
    fail "standard output and error closed: status $status, $(head -c 40 old.pdf | tr -c '[:print:]' .), $(qpdf --check old.pdf 2>&1 | tail -n 1)"
fi
"$kazpdf" "$sample" -o old.pdf
old_sum=$(sum old.pdf)
sh -c "\"$kazpdf\" listing.txt >&-" 2> err
status=$?
if [ "$status" = 1 ] && [ "$(cat err)" = "kazpdf: standard output is closed: no PDF is written; use -o FILE" ]; then
    ok "standard output closed: said as what it is"
else
    fail "standard output closed: status $status, '$(cat err)'"
fi
sh -c "\"$kazpdf\" -o old.pdf <&-" 2> err
status=$?
if [ "$status" = 1 ] && grep -q "^kazpdf: standard input: read error: Bad file descriptor$" err &&
        [ "$(sum old.pdf)" = "$old_sum" ]; then
    ok "standard input closed: a read error, the old PDF kept"
else
    fail "standard input closed: status $status, '$(cat err)'"
fi

# ---- Signals the caller ignored stay ignored ----

# Under nohup (SIGHUP ignored), a hang-up in the middle of a slow pipe does
# not end the run: the PDF is written when the listing ends.
rm -f slow
mkfifo slow
( printf '1PAGE ONE\n'; sleep 2; printf ' PAGE ONE, LINE TWO\n' ) > slow &
writer=$!
bash -c "trap '' HUP; exec \"$kazpdf\" slow -o hung_up.pdf" 2> err &
reader=$!
sleep 1
kill -HUP "$reader"
wait "$reader"
status=$?
wait "$writer"
if [ "$status" = 0 ] && [ "$(pdftotext hung_up.pdf - | tr -d '\f' | head -n 2 | tr '\n' '|')" = "PAGE ONE|PAGE ONE, LINE TWO|" ]; then
    ok "an ignored SIGHUP stays ignored: status 0, the whole PDF"
else
    fail "an ignored SIGHUP: status $status, '$(cat err)'"
fi

# ---- Small things, each said so that a user can act on it ----

# said NAME STATUS MESSAGE COMMAND...: the command ends with STATUS and says
# MESSAGE (a pattern of grep) on standard error.
said() {
    local name=$1 want=$2 message=$3
    shift 3
    "$@" > out 2> err
    local status=$?
    if [ "$status" = "$want" ] && grep -q -- "$message" err; then
        ok "$name: status $status, '$(head -n 1 err)'"
    else
        fail "$name: status $status, '$(cat err)'"
    fi
}
said "a paper smaller than its margins" 2 \
    "^kazpdf: custom paper of 40 by 40 points is smaller than its margins: it holds no line of type$" \
    "$kazpdf" --paper 40x40pt "$sample" -o margins.pdf
said "a paper larger than a page may be" 2 "^kazpdf: paper '14401x10pt' is smaller or larger than a PDF page may be" \
    "$kazpdf" --paper 14401x10pt "$sample" -o large.pdf
said "TMPDIR that does not exist" 1 \
    "^kazpdf: standard input: cannot keep a copy of it to read it twice in TMPDIR /nonexistent: No such file or directory$" \
    sh -c "cat \"$sample\" | TMPDIR=/nonexistent \"$kazpdf\" -o tmpdir.pdf"
long_name=$(printf 'x%.0s' $(seq 245)).pdf
"$kazpdf" "$sample" -o "$long_name" 2> err
if [ "$?" = 0 ] && [ "$(pages "$long_name")" = 2 ] && [ "$(leftovers)" = 0 ]; then
    ok "the temporary file's name stays within the folder's limit"
else
    fail "an output name of 249 bytes: '$(cat err)'"
fi
# An output folder kazpdf cannot write in: said as the folder's.
mkdir locked
if [ "$(id -u)" != 0 ]; then
    chmod 555 locked
    locked_how="a folder without write permission"
elif mount -t tmpfs -o ro,size=64k tmpfs locked 2> /dev/null; then
    locked_how="a read-only file system"
else
    locked_how=""
fi
if [ -n "$locked_how" ]; then
    said "an output folder kazpdf cannot write in ($locked_how)" 1 \
        "^kazpdf: locked/out.pdf: cannot make a temporary file beside it, in its folder: " \
        "$kazpdf" "$sample" -o locked/out.pdf
    [ "$(id -u)" != 0 ] && chmod 755 locked || umount locked
else
    fail "an output folder kazpdf cannot write in: neither permissions nor a read-only mount can make one here"
fi
# The new file keeps the old one's permission bits, but not set-user or
# set-group.
chmod 6750 old.pdf
"$kazpdf" "$sample" -o old.pdf
if [ "$(stat -c %a old.pdf)" = 750 ]; then ok "set-user and set-group bits are not carried over"; else fail "mode $(stat -c %a old.pdf)"; fi
chmod 644 old.pdf
# The folder is synced after the rename.
if command -v strace > /dev/null; then
    strace -f -e trace=rename,renameat,renameat2,fsync -o trace.log "$kazpdf" "$sample" -o old.pdf 2> /dev/null
    if awk '/rename/ { renamed = NR } /fsync/ && renamed && NR > renamed { synced = 1 } END { exit !synced }' trace.log; then
        ok "the folder is synced after the rename"
    else
        fail "no fsync after the rename: $(tr '\n' ' ' < trace.log | head -c 300)"
    fi
else
    fail "strace is missing: run scripts/install-deps"
fi

# A file that changes between the two readings replaces nothing: appended
# to, or rewritten in place at the same size and time.
if [ "$faults" != none ] && [ -z "${KAZ_SANITIZED:-}" ]; then
    old_sum=$(sum old.pdf)
    for how in append rewrite; do
        cp "$sample" changing.txt
        KAZ_FAULT="change:$PWD/changing.txt:$how" LD_PRELOAD="$faults" "$kazpdf" changing.txt -o old.pdf 2> err
        status=$?
        if [ "$status" = 1 ] &&
                [ "$(cat err)" = "kazpdf: changing.txt: changed between the two readings of it: no PDF is written" ] &&
                [ "$(sum old.pdf)" = "$(sum old.pdf)" ] && [ "$(leftovers)" = 0 ] && ! cmp -s changing.txt "$sample"; then
            ok "a file $how between the readings: status 1, said, the old PDF kept"
        else
            fail "a file changed ($how) between the readings: status $status, '$(cat err)'"
        fi
    done
    # The compressor failing on a page, on a worker's thread or the
    # writer's: no PDF replaces the old one.
    awk 'BEGIN { for (p = 1; p <= 40; p++) printf "1PAGE %d\n LINE\n", p }' > forty.txt
    for threads in 1 2; do
        KAZPDF_THREADS=$threads KAZ_FAULT=deflate:9 LD_PRELOAD="$faults" "$kazpdf" forty.txt -o old.pdf 2> err
        status=$?
        if [ "$status" = 1 ] && [ "$(cat err)" = "kazpdf: old.pdf: the compressor failed: Invalid argument" ] &&
                [ "$(sum old.pdf)" = "$old_sum" ] && [ "$(leftovers)" = 0 ]; then
            ok "the compressor failing on a page, with $threads thread(s): status 1, said, the old PDF kept"
        else
            fail "the compressor failing with $threads thread(s): status $status, '$(cat err)'"
        fi
    done
    KAZ_FAULT=realloc LD_PRELOAD="$faults" "$kazpdf" "$sample" -o old.pdf 2> err
    status=$?
    if [ "$status" = 1 ] && [ "$(cat err)" = "kazpdf: memory exhausted" ]; then
        ok "memory exhausted at the first allocation: status 1, said"
    else
        fail "memory exhausted at the first allocation: status $status, '$(cat err)'"
    fi
else
    echo "skipped: faults on demand (a preloaded library cannot stand before the sanitizer's runtime; the plain builds run them)"
fi

# ---- Sheets and type ----

# One 200-line page among 90-line pages: each 90-line page stays on one
# sheet (upright A4 at 547.276 / 79.2 = 6.91 points), the long one goes on
# over sheets of 90 lines.
# The first line of each page is 132 columns wide.
awk 'BEGIN { for (p = 1; p <= 4; p++) { n = (p == 2 ? 200 : 90); for (l = 1; l <= n; l++)
                 printf "%sP%dL%d%s\n", (l == 1 ? "1" : " "), p, l, (l == 1 ? sprintf("%128s", "|") : "") } }' > pages.txt
"$kazpdf" --verbose pages.txt -o pages.pdf 2> err
# Sheets: 1, 3 (90 + 90 + 20), 1, 1.
if [ "$(pages pages.pdf)" = 6 ] && grep -q "^kazpdf: a4 portrait, type 6.91 points, 90 lines a sheet, 6 sheets, 0 folded lines$" err &&
        [ "$(pdftotext -f 1 -l 1 pages.pdf - | grep -c '^P1L')" = 90 ] &&
        [ "$(pdftotext -f 5 -l 5 pages.pdf - | grep -c '^P3L')" = 90 ] &&
        [ "$(pdftotext -f 6 -l 6 pages.pdf - | grep -c '^P4L')" = 90 ]; then
    ok "a 200-line page among 90-line pages: each 90-line page whole on one sheet"
else
    fail "90-line pages: $(pages pages.pdf) pages, '$(cat err)'"
fi

# type_size PDF: the type size of its first page's text, from the pitch of
# its longest word (a character is 0.6 of the type wide).
type_size() {
    words "$1" | awk '{ n = length($6); if (n > best) { best = n; p = ($4 - $2) / n } } END { printf "%.2f", p / 0.6 }'
}
# A 300-column line: it folds (at 220 columns on A4 sideways), its
# characters all stay, the type stays at 6 points or more, a warning says
# so, and a mark stands in the margin of the folded part.
awk 'BEGIN { printf "1HEAD\n "; for (i = 0; i < 30; i++) printf "%010d", i; printf "\n TAIL\n" }' > wide.txt
"$kazpdf" wide.txt -o wide.pdf 2> err
joined=$(pdftotext wide.pdf - | tr -d ' \n\f')
want=$(awk 'BEGIN { printf "HEAD"; for (i = 0; i < 30; i++) printf "%010d", i; printf "TAIL" }')
if [ "$joined" = "$want" ] && awk -v s="$(type_size wide.pdf)" 'BEGIN { exit !(s >= 6) }' &&
        [ "$(cat err)" = "kazpdf: warning: 1 line wider than 220 columns folds onto the lines below (the widest has 300)" ]; then
    ok "a 300-column line folds, complete, at $(type_size wide.pdf) points"
else
    fail "a 300-column line: type $(type_size wide.pdf), '$(cat err)', text '$joined'"
fi
# The fold mark: ink in the left margin beside the folded part, none
# beside the other lines.  (Lines at 6.014 points from the top margin of
# 24 points: the folded part is line 2.)
margin_ink() {
    pdftoppm -gray -r 288 -f 1 -l 1 -x 0 -y $((4 * $2)) -W 96 -H 24 -singlefile "$1" margin
    tail -c $((96 * 24)) margin.pgm | od -An -v -tu1 | tr -s ' ' '\n' | awk '$1 != "" && $1 < 128 { n++ } END { print n + 0 }'
}
if [ "$(margin_ink wide.pdf 36)" -gt 0 ] && [ "$(margin_ink wide.pdf 30)" = 0 ] && [ "$(margin_ink wide.pdf 24)" = 0 ]; then
    ok "the folded part of a line has a mark in the margin, the others none"
else
    fail "fold mark: $(margin_ink wide.pdf 36) dark pixels beside the folded part, $(margin_ink wide.pdf 30) beside the line"
fi

# A single line of 10 MB: complete, at 6 points or more.
head -c 10000000 /dev/zero | tr '\0' 'A' | sed 's/^/ /' > ten_mb.txt
printf '\n' >> ten_mb.txt
"$kazpdf" ten_mb.txt -o ten_mb.pdf 2> err
if [ "$(pdftotext ten_mb.pdf - | tr -d ' \n\f' | wc -c)" = 10000000 ] &&
        awk -v s="$(type_size ten_mb.pdf)" 'BEGIN { exit !(s >= 6) }' && grep -q "the widest has 10000000" err; then
    ok "a 10 MB line: every character printed, at $(type_size ten_mb.pdf) points, over $(pages ten_mb.pdf) pages"
else
    fail "a 10 MB line: $(pdftotext ten_mb.pdf - | tr -d ' \n\f' | wc -c) characters, type $(type_size ten_mb.pdf), '$(cat err)'"
fi
rm -f ten_mb.txt ten_mb.pdf

# ---- Small things ----

"$kazpdf" "$sample" -o titled.pdf
if pdfinfo titled.pdf | grep -q "^Title: *report.txt$"; then ok "the title is the file's own name"; else fail "title"; fi
PAPERSIZE=junk "$kazpdf" "$sample" -o junk.pdf 2> err
if [ "$?" = 0 ] && grep -q "^kazpdf: paper 'junk' from PAPERSIZE is not one kazpdf knows; asking /etc/papersize$" err; then
    ok "a junk PAPERSIZE is said, and the next place asked"
else
    fail "junk PAPERSIZE: '$(cat err)'"
fi
for epoch in " 5" "5x" "-5" "+5" "253402300800"; do
    SOURCE_DATE_EPOCH=$epoch "$kazpdf" "$sample" -o dated.pdf 2> err
    if grep -q "^kazpdf: SOURCE_DATE_EPOCH '$epoch' is not a count of seconds; no date is written$" err &&
            ! pdfinfo dated.pdf | grep -q CreationDate; then
        ok "SOURCE_DATE_EPOCH '$epoch' refused"
    else
        fail "SOURCE_DATE_EPOCH '$epoch': '$(cat err)'"
    fi
done
SOURCE_DATE_EPOCH=4107542400 "$kazpdf" "$sample" -o dated.pdf
# (Read as written: a reader might turn a 29 February 2100 into 1 March.)
if grep -a -q "/CreationDate (D:21000301000000Z)" dated.pdf; then
    ok "SOURCE_DATE_EPOCH 4107542400 is 2100-03-01"
else
    fail "2100: $(TZ=UTC pdfinfo dated.pdf | grep CreationDate)"
fi
if script -q -c true /dev/null > /dev/null 2>&1; then
    script -q -e -c "timeout --foreground 3 \"$kazpdf\" -o typed.pdf" /dev/null < /dev/null > terminal 2>&1
    if grep -q "reading the listing from the terminal; end it with Ctrl-D" terminal; then
        ok "reading from a terminal is said, with how to end it"
    else
        fail "terminal note: '$(cat terminal)'"
    fi
else
    echo "skipped: the terminal note (script cannot make a terminal here)"
fi

finish trust
