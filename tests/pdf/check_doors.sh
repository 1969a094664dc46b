#!/usr/bin/env bash
# Every door to the engine gives the same page: a listing printed by hand,
# through kazpdf's archive mode (-d), through the print system's filter
# called as the print system calls it, through cupsfilter with the
# project's media type, and through GNU parallel's recipe, gives the same
# PDF bytes.  Then the archive mode itself (names, clashes, a failing file
# among good ones, -j), the print system's options, and a real cupsd of
# the test's own with a queue that prints to a file: lp -o cpi=10 -o lpi=6.
#
#   check_doors.sh KAZPDF KAZTOPDF SAMPLE_REPORT TYPES_FOLDER
#
# TYPES_FOLDER holds kaz-listing.types and kaz-listing.convs.
set -u
. "$(dirname "$0")/harness.sh" check_doors.sh
kazpdf=$(absolute "$1")
kaztopdf=$(absolute "$2")
sample=$(absolute "$3")
types=$(cd "$4" && pwd)
cd "$work" || exit 1
export SOURCE_DATE_EPOCH=1700000000

# ---- The same bytes through every door ----

mkdir listings
cp "$sample" listings/report.lis
awk 'BEGIN { for (p = 1; p <= 3; p++) { printf "1PAGE %d OF THE SECOND LISTING\n", p; for (l = 0; l < 70; l++) printf " LINE %d\tTOTAL %d\n", l, l * p } }' > listings/second.lst
printf '1\316\221\316\273\317\206\316\261\tX\n+____\n WHY? %s\n' "$(printf 'Z%.0s' $(seq 140))" > listings/third.lis

"$kazpdf" listings/report.lis -o by_hand.pdf
"$kazpdf" -d archive listings/report.lis
"$kaztopdf" 7 someone report.lis 1 "" listings/report.lis > filter.pdf 2> filter.err
status=$?
# The print system's own private set-up, for cupsfilter and cupsd: its
# media types with the project's, its filters with kaztopdf.
mkdir -p cups/data/mime cups/bin/filter
if [ -d /usr/share/cups/mime ] && [ -d /usr/lib/cups/filter ] && command -v cupsfilter > /dev/null; then
    for entry in /usr/share/cups/*; do [ "$(basename "$entry")" = mime ] || ln -s "$entry" cups/data/; done
    # The tree's own types, over any that an installed package put there.
    cp /usr/share/cups/mime/* cups/data/mime/
    cp "$types"/kaz-listing.types "$types"/kaz-listing.convs cups/data/mime/
    for entry in /usr/lib/cups/*; do [ "$(basename "$entry")" = filter ] || ln -s "$entry" cups/bin/; done
    for entry in /usr/lib/cups/filter/*; do ln -s "$entry" cups/bin/filter/; done
    cp "$kaztopdf" cups/bin/filter/kaztopdf
    chmod 755 cups/bin/filter/kaztopdf
    printf 'DataDir %s\nServerBin %s\n' "$PWD/cups/data" "$PWD/cups/bin" > cups/cupsfilter.conf
    # The print system hands its filters an environment of its own, without
    # SOURCE_DATE_EPOCH: the PDF by hand to match it has no date.
    env -u SOURCE_DATE_EPOCH "$kazpdf" listings/report.lis -o by_hand_undated.pdf
    cupsfilter -c "$PWD/cups/cupsfilter.conf" -m application/pdf -t report.lis -o media=A4 listings/report.lis \
        > cupsfilter.pdf 2> cupsfilter.err
    cupsfilter_status=$?
    have_cups=yes
else
    fail "the print system is not installed (cups, cups-filters): run scripts/install-deps"
    have_cups=no
fi
ls listings/*.lis listings/*.lst > names
if command -v parallel > /dev/null; then
    # The README's recipe, on this machine alone.
    mkdir parallel_out
    cp listings/* parallel_out/
    (cd parallel_out && parallel --will-cite -S : --trc {.}.pdf "$kazpdf" {} -o {.}.pdf ::: *.lis *.lst 2> /dev/null)
    parallel_status=$?
else
    fail "GNU parallel is not installed: run scripts/install-deps"
    parallel_status=none
fi

if cmp -s by_hand.pdf archive/report.pdf; then ok "-d gives the PDF made by hand"; else fail "-d differs"; fi
if [ "$status" = 0 ] && cmp -s by_hand.pdf filter.pdf && [ "$(cat filter.err)" = "INFO: 2 sheets of the listing printed" ]; then
    ok "kaztopdf, called as the print system calls it, gives the PDF made by hand"
else
    fail "kaztopdf: status $status, '$(cat filter.err)', $(cmp by_hand.pdf filter.pdf)"
fi
if [ "$have_cups" = yes ]; then
    if [ "$cupsfilter_status" = 0 ] && cmp -s by_hand_undated.pdf cupsfilter.pdf &&
            grep -q "CONTENT_TYPE=application/x-fortran-listing" cupsfilter.err; then
        ok "cupsfilter types a .lis file as a listing, and kaztopdf gives the PDF made by hand"
    else
        fail "cupsfilter: status $cupsfilter_status, $(grep -E 'CONTENT_TYPE|ERROR' cupsfilter.err | head -n 3)"
    fi
fi
if [ "$parallel_status" = 0 ]; then
    "$kazpdf" -d archive listings/second.lst listings/third.lis 2> /dev/null
    same=yes
    while read -r name; do
        pdf=$(basename "${name%.*}").pdf
        cmp -s "archive/$pdf" "parallel_out/$pdf" || same="$pdf"
    done < names
    if [ "$same" = yes ]; then ok "GNU parallel's recipe gives the PDFs of -d"; else fail "GNU parallel: $same differs"; fi
else
    fail "GNU parallel's recipe: status $parallel_status"
fi

# ---- The archive mode ----

# A failing file among good ones: said, the others whole, status 1.
printf '\005\000\000\000 GOOD\005\000\000\000\007\000\000\000 BAD' > listings/broken.lis
printf '' > listings/empty.lis
"$kazpdf" -d archive2 -j 2 listings/report.lis listings/empty.lis listings/second.lst listings/missing.lis \
    2> archive2.err
status=$?
if [ "$status" = 1 ] && cmp -s archive2/report.pdf by_hand.pdf && qpdf --check archive2/second.pdf > /dev/null 2>&1 &&
        ! [ -e archive2/empty.pdf ] && ! [ -e archive2/missing.pdf ] &&
        grep -q "^kazpdf: listings/empty.lis: nothing in the listing prints: no PDF is written$" archive2.err &&
        grep -q "^kazpdf: listings/missing.lis: No such file or directory$" archive2.err &&
        [ -z "$(ls -A archive2 | grep kazpdf-)" ]; then
    ok "-d: a failing file is said, the others are whole, status 1"
else
    fail "-d with failing files: status $status, $(ls archive2 | tr '\n' ' '), '$(cat archive2.err)'"
fi
# The same PDFs with one job at a time and with several.
"$kazpdf" -d one_at_a_time -j 1 listings/report.lis listings/second.lst listings/third.lis 2> /dev/null
"$kazpdf" -d side_by_side -j 3 listings/report.lis listings/second.lst listings/third.lis 2> /dev/null
if [ "$(ls one_at_a_time | wc -l)" = 3 ] && diff -r one_at_a_time side_by_side > /dev/null; then
    ok "-j 1 and -j 3 give the same PDFs"
else
    fail "-j 1 and -j 3 differ: $(diff -rq one_at_a_time side_by_side)"
fi
# Names that clash are refused before anything is written.
cp listings/report.lis listings/second.lis
"$kazpdf" -d clash listings/second.lst listings/second.lis 2> clash.err
status=$?
if [ "$status" = 2 ] && ! [ -e clash ] &&
        [ "$(cat clash.err)" = "kazpdf: listings/second.lst and listings/second.lis would both be written as clash/second.pdf: rename one, or convert them apart" ]; then
    ok "-d: two inputs of one name are refused with status 2, nothing written"
else
    fail "-d clash: status $status, '$(cat clash.err)'"
fi
"$kazpdf" -d stdin_archive < listings/report.lis 2> stdin.err
status=$?
if [ "$status" = 2 ] && grep -q "name the files to convert" stdin.err; then
    ok "-d without files is refused with status 2"
else
    fail "-d without files: status $status, '$(cat stdin.err)'"
fi

# ---- The print system's options ----

# filter_run NAME OPTIONS: kaztopdf on the second listing with OPTIONS.
filter_run() {
    "$kaztopdf" 8 someone second 1 "$2" listings/second.lst > options.pdf 2> options.err
    status=$?
}
filter_run pitch "cpi=10 lpi=6 media=Letter landscape"
pitch=$(words options.pdf | awk '$6 == "TOTAL" { printf "%.1f", ($4 - $2) / 5; exit }')
if [ "$status" = 0 ] && [ "$pitch" = 7.2 ] && pdfinfo options.pdf | grep -q "^Page size: *792 x 612 pts"; then
    ok "cpi=10 lpi=6 media=Letter landscape: 7.2 points a column on sideways Letter"
else
    fail "cpi, lpi, media, landscape: status $status, pitch $pitch, $(pdfinfo options.pdf | grep 'Page size')"
fi
filter_run ppd_names "PageSize=FanFoldUS cpi=10 stationery=green-bar holes orientation-requested=4"
if [ "$status" = 0 ] && pdfinfo options.pdf | grep -q "^Page size: *1071 x 792 pts"; then
    ok "PageSize=FanFoldUS, stationery, holes, orientation-requested=4"
else
    fail "PPD names: status $status, $(pdfinfo options.pdf | grep 'Page size'), '$(cat options.err)'"
fi
filter_run declined "page-left=36 wrap=false cpi=99 lpi=nan media=postcard number-up=2 copies=3"
if [ "$status" = 0 ] && grep -q "^WARNING: page-left is not honoured: " options.err &&
        grep -q "^WARNING: wrap is not honoured: " options.err &&
        grep -q "^WARNING: cpi=99 is no pitch a line printer had (4 to 20): the type is fitted$" options.err &&
        grep -q "^WARNING: lpi=nan is no pitch a line printer had (2 to 12): the type is fitted$" options.err &&
        grep -q "^WARNING: media=postcard is no paper kaztopdf knows: the printer's default is used$" options.err &&
        ! grep -q "number-up\|copies" options.err; then
    ok "options it cannot honour are warnings; those of later filters are theirs"
else
    fail "declined options: status $status, '$(cat options.err)'"
fi
printf '\005\000\000\000 GOOD\005\000\000\000' > framed.dat
"$kaztopdf" 9 someone framed 1 "records=framed" framed.dat > framed.pdf 2> framed.err
status=$?
if [ "$status" = 0 ] && [ "$(pdftotext framed.pdf - | tr -d '\f\n')" = GOOD ]; then
    ok "records=framed reads length-framed records"
else
    fail "records=framed: status $status, '$(cat framed.err)'"
fi
"$kaztopdf" 10 someone empty 1 "" listings/empty.lis > empty.pdf 2> empty.err
status=$?
if [ "$status" = 1 ] && ! [ -s empty.pdf ] && grep -q "^ERROR: nothing in the listing prints: no PDF is written$" empty.err; then
    ok "a listing with nothing in it: ERROR:, status 1, nothing on standard output"
else
    fail "empty listing: status $status, '$(cat empty.err)'"
fi
"$kaztopdf" 11 someone > /dev/null 2> usage.err
if [ "$?" = 1 ] && grep -q "^ERROR: usage: kaztopdf job-id user title copies options \[file\]$" usage.err; then
    ok "called wrongly: ERROR: and its usage, status 1"
else
    fail "usage: '$(cat usage.err)'"
fi
# Typing: listings named as listings are; an ordinary text file named
# .lis, and a listing named .txt, are text/plain.
if [ "$have_cups" = yes ]; then
    printf '1REPORT\n' > fort.7
    printf ' REPORT\n' > UPPER.LST
    printf 'Notes for the meeting\n' > notes.lis
    printf '1REPORT\n' > listing.txt
    while read -r file type; do
        cupsfilter -c "$PWD/cups/cupsfilter.conf" -m application/pdf "$file" < /dev/null > /dev/null 2> type.err
        if grep -q "CONTENT_TYPE=$type" type.err; then
            ok "$file is typed as $type"
        else
            fail "$file, not typed as $type: $(grep CONTENT_TYPE type.err)"
        fi
    done <<'END'
fort.7 application/x-fortran-listing
UPPER.LST application/x-fortran-listing
listings/second.lst application/x-fortran-listing
notes.lis text/plain
listing.txt text/plain
END
fi

# ---- A real print queue ----

# A cupsd of the test's own: its folders here, a socket here, a queue that
# prints PDF to a file.  It needs root, as cupsd runs its filters as lp.
queue_test() {
    local root=$PWD/cupsd
    mkdir -p "$root"/spool/tmp "$root"/cache "$root"/state "$root"/log "$root"/conf/ppd "$root"/out
    chmod 755 "$work" "$root" "$root"/* "$root"/conf/ppd
    chmod 1777 "$root"/spool/tmp "$root"/out
    chmod -R a+rX cups listings
    cat > "$root"/cups-files.conf <<EOF
FileDevice Yes
DataDir $PWD/cups/data
ServerBin $PWD/cups/bin
ServerRoot $root/conf
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
User lp
Group lp
SystemGroup root
EOF
    cat > "$root"/conf/cupsd.conf <<EOF
Listen $root/cups.sock
LogLevel debug
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
    # A printer that takes PDF and hands it to its device as it is.
    cat > "$root"/pdf.ppd <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KAZFILE.PPD"
*Manufacturer: "kaz tests"
*Product: "(PDF to a file)"
*ModelName: "PDF to a file"
*ShortNickName: "PDF to a file"
*NickName: "PDF to a file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
*PaperDimension Letter: "612 792"
EOF
    if ! command -v cupsd > /dev/null; then
        fail "the print queue: cupsd is not installed (scripts/install-deps installs cups)"
        return
    fi
    if [ "$(id -u)" != 0 ]; then
        fail "the print queue: cupsd runs its filters as lp, which needs root; run the suite as root (as CI does)"
        return
    fi
    cupsd -f -c "$root"/conf/cupsd.conf -s "$root"/cups-files.conf > "$root"/cupsd.out 2>&1 &
    local daemon=$!
    export CUPS_SERVER=$root/cups.sock
    # lpstat -r exits 0 whether or not the scheduler answers; only its
    # words tell.  A slow machine takes a while to bring cupsd up.
    local running=no
    for _ in $(seq 300); do
        if [ "$(lpstat -r 2> /dev/null)" = "scheduler is running" ]; then
            running=yes
            break
        fi
        sleep 0.1
    done
    if [ "$running" != yes ]; then
        fail "the print queue: cupsd did not start: $(head -c 300 "$root"/cupsd.out)"
        kill "$daemon" 2> /dev/null
        return
    fi
    if ! lpadmin -p listings -E -v "file://$root/out/job.pdf" -P "$root"/pdf.ppd > lpadmin.out 2>&1 ||
            ! lpstat -p listings > /dev/null 2>&1; then
        fail "the print queue: lpadmin could not add the queue: $(cat lpadmin.out)"
        kill "$daemon" 2> /dev/null
        wait "$daemon" 2> /dev/null
        unset CUPS_SERVER
        return
    fi
    lp -d listings -o cpi=10 -o lpi=6 listings/report.lis > lp.out 2> lp.err
    local landed=no
    for _ in $(seq 300); do
        if [ -s "$root"/out/job.pdf ] && lpstat -W completed -o listings 2> /dev/null | grep -q listings-1; then
            landed=yes
            break
        fi
        sleep 0.1
    done
    kill "$daemon" 2> /dev/null
    wait "$daemon" 2> /dev/null
    unset CUPS_SERVER
    local job=$root/out/job.pdf
    local column
    column=$(words "$job" | awk '$6 == "QUARTERLY" { printf "%.1f %.1f", ($4 - $2) / 9, $3; exit }')
    if [ "$landed" = yes ] && qpdf --check "$job" > /dev/null 2>&1 && [ "$(pages "$job")" = 2 ] &&
            [ "$column" = "7.2 -0.3" ] && pdftotext "$job" - | grep -q "QUARTERLY STATION REPORT" &&
            grep -q "kaztopdf (application/x-fortran-listing to application/pdf" "$root"/log/error_log; then
        ok "lp -o cpi=10 -o lpi=6 on a queue of a real cupsd: 2 pages at 7.2 points a column, from the top edge"
    else
        fail "the print queue: landed $landed, column '$column', $(cat lp.err) $(grep -E 'ERROR|kaztopdf' "$root"/log/error_log | tail -n 5)"
    fi
}
queue_test

finish doors
