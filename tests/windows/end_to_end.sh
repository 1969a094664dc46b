#!/usr/bin/env bash
# One Windows kaz.exe under one wine loader, with the expectations of a
# system whose text streams map line ends: every newline written leaves as
# CR-LF, a CR-LF pair read arrives as one newline (in every input form, length
# fields included), a byte of value 26 ends the input, and status -1 arrives
# as 255.
#
#   tests/windows/end_to_end.sh LOADER WINEARCH path/to/kaz.exe [path/to/linux/kazpdf]
#
# With the Linux build's kazpdf, also runs the kazpdf.exe that stands beside
# kaz.exe on the same inputs: each PDF must be the Linux build's, byte for
# byte.
#
# LOADER is wine's loader for the exe's word size, called directly
# (/usr/lib/wine/wine64 with win64, /usr/lib/wine/wine with win32), in a new
# prefix of that WINEARCH.  The last line says how many cases passed, as
# "passed N/M".  Inputs and expected outputs are printf formats, worked out
# by hand.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# The identification string behind its marker, from the one place it is
# written.
identification=$(sed -n 's/.*"@(#)\([^"][^"]*\)".*/\1/p' "$here/../../src/version/version.cc")
[ -n "$identification" ] || { echo "no identification string in src/version/version.cc"; exit 1; }
loader=$1
export WINEARCH=$2
exe=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
linux_kazpdf=${4:+$(cd "$(dirname "$4")" && pwd)/$(basename "$4")}
work=$(mktemp -d) || { echo "end_to_end.sh: mktemp failed"; exit 1; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export WINEPREFIX=$work/prefix
# The server that belongs with the loader, in its own folder.
server=$(dirname "$loader")/wineserver
trap '"$server" -k > /dev/null 2>&1; rm -rf "$work"' EXIT
cd "$work" || exit 1

# A new prefix takes some seconds; a server that stays up keeps every run
# below from starting another.  wine's own processes inherit the caller's
# descriptors, so everything goes through files, never pipes.
"$loader" wineboot -i > boot.log 2>&1 < /dev/null
"$server" -p 30

failures=0
cases=0
USAGE='usage:   "kaz" or "kaz /v" or "kaz /f recordsize"\r\nexample: "type fort.7 | kaz"  or  "kaz < fort.7" \r\n'

# check NAME "ARGUMENTS" INPUT EXPECTED STATUS [ERRORS]: ERRORS is what
# standard error must hold (default nothing).
check() {
    local name=$1 arguments=$2 want_status=$5
    printf "$3" > input
    printf "$4" > want
    printf "${6:-}" > want_err
    # shellcheck disable=SC2086
    "$loader" "$exe" $arguments < input > out 2> err
    local status=$?
    cases=$((cases + 1))
    if [ "$status" = "$want_status" ] && cmp -s out want && cmp -s err want_err; then
        echo "ok: $name"
    else
        echo "FAILED: $name: status $status (want $want_status)"
        echo "  got:"; od -c out | head -6
        echo "  want:"; od -c want | head -6
        echo "  stderr:"; od -c err | head -6
        echo "  want on stderr:"; od -c want_err | head -6
        failures=$((failures + 1))
    fi
}

WORKED_PAGE='\fSUMMARY\r\nALPHA\r\n\r\nTOTAL\r_____\r\nNAME? SMITH\r\n\r\n'
check "worked example, LF lines" "" '1SUMMARY\n ALPHA\n0TOTAL\n+_____\n$NAME?\n+ SMITH\n\n' "$WORKED_PAGE" 0
check "worked example, CR-LF lines" "" '1SUMMARY\r\n ALPHA\r\n0TOTAL\r\n+_____\r\n$NAME?\r\n+ SMITH\r\n\r\n' "$WORKED_PAGE" 0
if [ "$(printf "$WORKED_PAGE" | wc -c)" -ne 47 ]; then
    echo "FAILED: the worked example's page is not 47 bytes"
    failures=$((failures + 1))
fi
check "empty input" "" '' '' 0
check "a CR without LF stays" "" ' AB\rC\r\n D\r\n' 'AB\rC\r\nD\r\n' 0
check "tabs expand" "" ' A\tB\r\n' 'A       B\r\n' 0
check "NUL ends a line's text" "" ' AB\000CD\r\n E\r\n' 'AB\r\nE\r\n' 0
check "fixed length: CR-LF is one byte of a record" "-f 4" ' A\r\nB+CDE' 'A\r\nB\rCDE\r\n' 0

# A byte 26 ends a file read in text mode.  Bytes after it are never read:
# everything before it is translated, then standard error says where the
# input stopped, and the status is 1.  As the file's last byte it ends the
# input quietly.
check "byte 26 in the middle of text lines" "" ' A\r\n B\032 C\r\n D\r\n' 'A\r\nB\r\n' 1 \
    'kaz: a byte 26 (Ctrl-Z) at offset 6 ended the input; 8 bytes after it were not read\r\n'
check "byte 26 as the last byte of text lines" "" ' A\r\n B\r\n\032' 'A\r\nB\r\n' 0
check "fixed length: byte 26 between records" "-f 3" ' AB 1C\032XYZ' 'AB\r\n1C\r\n' 1 \
    'kaz: a byte 26 (Ctrl-Z) at offset 6 ended the input; 3 bytes after it were not read\r\n'
check "fixed length: byte 26 inside a record" "/f 3" ' AB 1\032XYZ' \
    'ABERROR: partial record read. Specified recordsize: 3. 2 bytes actually read.\r\n' 1 \
    'kaz: ERROR: partial record read. Specified recordsize: 3. 2 bytes actually read.\r\nkaz: a byte 26 (Ctrl-Z) at offset 5 ended the input; 3 bytes after it were not read\r\n'

# Length-framed records are read in binary: a length of 26 and a CR-LF pair
# in a record are data.
check "framed: a record of 26 bytes" "-v" \
    '\006\000\000\000 FIRST\006\000\000\000\032\000\000\000 twenty-five characters...\032\000\000\000\006\000\000\000 THIRD\006\000\000\000' \
    'FIRST\r\ntwenty-five characters...\r\nTHIRD\r\n' 0
check "framed: CR-LF inside a record" "-v" '\005\000\000\000 A\r\nB\005\000\000\000' 'A\r\r\nB\r\n' 0
check "framed: length check message" "-v" '\005\000\000\000 ABCD\377\377\377\377' \
    'Data length check failed. First length = 5, second length = -1.\r\n' 1 \
    'kaz: Data length check failed. First length = 5, second length = -1.\r\n'
check "framed: short record message" "/v" '\005\000\000\000 AB' 'Not enough data read. Expected 5 bytes, read 3.\r\n' 1 \
    'kaz: Not enough data read. Expected 5 bytes, read 3.\r\n'

check "usage text" "-h" ' A\r\n' "$USAGE" 255
check "usage text, slash option" "/?" ' A\r\n' "$USAGE" 255
check "usage text for a file name, also on standard error" "fort.7" ' A\r\n' "$USAGE" 255 \
    "kaz: kaz reads standard input, not files: kaz < fort.7\r\nkaz: $USAGE"
check "record size that is not a number" "-f 1e3" ' A\r\n' "$USAGE" 255 "kaz: the record size must be a number: 1e3\r\nkaz: $USAGE"
check "version text" "/V" ' A\r\n' "\\r\\nProgram: $identification\\r\\n" 255
check "--version" "--version" '' \
    "kaz ${identification##* }\\r\\nCopyright (c) 2026 the kaz authors.\\r\\nLicence: MIT (the LICENSE file): free to use, change and pass on, without warranty.\\r\\n" 0

# Many CR-LF lines, so that pairs fall across the blocks read.
for ((i = 0; i < 30000; i++)); do printf ' LINE\\r\\n'; done > lines.fmt
{ printf 'LINE'; for ((i = 1; i < 30000; i++)); do printf '\\r\\nLINE'; done; printf '\\r\\n'; } > page.fmt
check "CR-LF pairs across blocks" "" "$(cat lines.fmt)" "$(cat page.fmt)" 0

# The commands of the Windows README, in wine's cmd.exe, with kaz.exe in
# the current folder as a user would put it.
cp "$exe" kaz.exe
printf '1TITLE\r\n LINE\r\n0TOTAL\r\n+_____\r\n' > fort.7
printf '\fTITLE\r\nLINE\r\n\r\nTOTAL\r_____\r\n' > fort.7.page
# in_cmd NAME COMMAND [FILE]: runs COMMAND in cmd.exe; its standard output,
# or FILE when given, must be the page of fort.7.
in_cmd() {
    local name=$1 command=$2 file=${3:-}
    rm -f out report.txt
    "$loader" cmd /c "$command" < /dev/null > out 2> err
    local status=$?
    cases=$((cases + 1))
    if [ "$status" = 0 ] && cmp -s "${file:-out}" fort.7.page; then
        echo "ok: cmd.exe: $name"
    else
        echo "FAILED: cmd.exe: $name: status $status"
        od -c "${file:-out}" | head -6
        head -c 300 err
        failures=$((failures + 1))
    fi
}
# asa.exe beside kaz.exe: POSIX asa's lines, read and written in text mode.
asa_exe=$(dirname "$exe")/asa.exe
if [ -f "$asa_exe" ]; then
    real_exe=$exe
    exe=$asa_exe
    check "asa: blank, 0, 1 and + with CR-LF lines" "" ' A\r\n0B\r\n1C\r\n+_\r\n' 'A\r\n\r\nB\r\n\fC\r_\r\n' 0
    check "asa: tabs stay, a + first is a blank" "" '+A\tB\r\n' 'A\tB\r\n' 0
    exe=$real_exe
else
    echo "FAILED: asa.exe is missing beside $exe"
    failures=$((failures + 1))
fi

# The loader hands cmd.exe the command line cmd /c "COMMAND", which is also
# what the README gives for PowerShell.
in_cmd "type into a pipe" "type fort.7 | kaz"
in_cmd "redirection" "kaz < fort.7 > report.txt" report.txt

# kazpdf.exe: the same PDF as the Linux build's for the same input, in a
# file and through standard output (in binary mode, or every newline in
# the PDF would become CR-LF).  The paper is named, so that neither machine's
# default counts.
same_pdf() {
    local name=$1 want_status=$2
    shift 2
    "$linux_kazpdf" --paper=a4 "$@" -o linux.pdf 2> /dev/null
    local linux_status=$?
    "$loader" "$(dirname "$exe")/kazpdf.exe" --paper=a4 "$@" -o windows.pdf < /dev/null 2> err
    local status=$?
    "$loader" "$(dirname "$exe")/kazpdf.exe" --paper=a4 "$@" < /dev/null > windows-out.pdf 2> /dev/null
    cases=$((cases + 1))
    if [ "$status" = "$want_status" ] && [ "$linux_status" = "$want_status" ] && cmp -s windows.pdf linux.pdf &&
            cmp -s windows-out.pdf linux.pdf; then
        echo "ok: kazpdf: $name: the Linux build's PDF, byte for byte"
    else
        echo "FAILED: kazpdf: $name: status $status and $linux_status (want $want_status)"
        cmp windows.pdf linux.pdf
        cmp windows-out.pdf linux.pdf
        head -c 300 err
        failures=$((failures + 1))
    fi
}
if [ -n "$linux_kazpdf" ]; then
    printf '1SUMMARY\n ALPHA\n0TOTAL\n+_____\n BOLD\n+BOLD\n$NAME?\n+ SMITH\n caf\303\251 \200\351 \316\261\n1PAGE TWO\n' > report.txt
    same_pdf "text lines" 0 report.txt
    printf '1SUMMARY\r\n ALPHA\r\n0TOTAL\r\n+_____\r\n BOLD\r\n+BOLD\r\n$NAME?\r\n+ SMITH\r\n caf\303\251 \200\351 \316\261\r\n1PAGE TWO\r\n' > report-crlf.txt
    same_pdf "text lines with CR-LF line ends" 0 report-crlf.txt
    printf '\006\000\000\000 FIRST\006\000\000\000\032\000\000\000 twenty-five characters...\032\000\000\000\005\000\000\000 A\r\nB\005\000\000\000' > framed.dat
    same_pdf "length-framed records" 0 -v framed.dat
    printf '1A LINE\n F\n' > second.txt
    same_pdf "two files" 0 report.txt second.txt
    same_pdf "the classic printout: fanfold, 10 and 6 to the inch, green-bar, holes" 0 \
        --paper fanfold --cpi 10 --lpi 6 --stationery green-bar --holes report.txt
    printf '\006\000\000\000 FIRST\006\000\000\000\005\000\000\000 AB' > malformed.dat
    same_pdf "a malformed record" 1 -v malformed.dat
    printf '\357\273\2771TABLE\r\n \316\221\316\273\317\206\316\261\tX1\r\n Alfa\tX2\r\n \344\270\255 WHY?\r\n' > marked.txt
    same_pdf "a byte-order mark, tabs after Greek, a question mark after a lacking character" 0 marked.txt
    # verdict NAME: counts a kazpdf.exe case, passed when the command
    # before it succeeded; a failure shows its status and messages.
    verdict() {
        local passed=$?
        cases=$((cases + 1))
        if [ "$passed" = 0 ]; then
            echo "ok: kazpdf: $1"
        else
            echo "FAILED: kazpdf: $1: status $status"
            od -c err | head -5
            failures=$((failures + 1))
        fi
    }
    # kazpdf_exe ARGUMENTS...: runs kazpdf.exe, its messages in err.
    kazpdf_exe() {
        "$loader" "$(dirname "$exe")/kazpdf.exe" "$@" < /dev/null > out 2> err
        status=$?
    }
    # The record forms with Windows' own prefix, as the Windows README
    # teaches them for kaz: the Linux build's PDF of -f 133.
    printf '1%-132s %-132s' 'LEDGER' 'STATION 1' > ledger.dat
    "$linux_kazpdf" --paper=a4 -f 133 ledger.dat -o linux.pdf
    kazpdf_exe --paper=a4 /f 133 ledger.dat -o ledger.pdf
    [ "$status" = 0 ] && cmp -s ledger.pdf linux.pdf
    verdict "/f 133, as on Windows"
    # Never over an input, whose name differs only in case: Windows names
    # one file by both.
    printf '1LISTING\r\n' > WS2.LIS
    before=$(cksum < WS2.LIS)
    kazpdf_exe WS2.LIS -o ws2.lis
    [ "$status" = 2 ] && grep -q "will not write the PDF over it" err && [ "$(cksum < WS2.LIS)" = "$before" ]
    verdict "an output whose name differs from an input's only in case is refused"
    # A byte 26 ends a text-mode file: what came before is printed, and the
    # bytes not read are said, with status 1.
    printf '1BEFORE\r\n AFTER\032 NEVER READ\r\n' > ctrlz.txt
    kazpdf_exe --paper=a4 ctrlz.txt -o ctrlz.pdf
    [ "$status" = 1 ] && [ "$(pdftotext ctrlz.pdf - | tr -d '\f' | tr '\n' ' ')" = "BEFORE AFTER  " ] &&
        [ "$(cat err)" = "$(printf 'kazpdf: ctrlz.txt: a byte 26 (Ctrl-Z) at offset 15 ended the input; 13 bytes after it were not read\r')" ]
    verdict "a byte 26 ends the input, and kazpdf says so"
    # An archive, two jobs at a time on Windows' own threads: each PDF the
    # Linux build's.
    mkdir -p archive_in
    for i in 1 2 3 4; do printf '1LISTING %s\r\n LINE\r\n' "$i" > archive_in/l$i.lis; done
    kazpdf_exe --paper=a4 -d archive_out -j 2 archive_in/l1.lis archive_in/l2.lis archive_in/l3.lis archive_in/l4.lis
    same_archive=yes
    for i in 1 2 3 4; do
        "$linux_kazpdf" --paper=a4 archive_in/l$i.lis -o linux_l$i.pdf
        cmp -s archive_out/l$i.pdf linux_l$i.pdf || same_archive=no
    done
    [ "$status" = 0 ] && [ "$same_archive" = yes ]
    verdict "-d with -j 2: each PDF the Linux build's"
    # A PDF that exists is replaced by the new one; a read-only one is not,
    # and the refusal says why.
    printf '1OLD\r\n' > old.txt
    printf '1NEW\r\n' > new.txt
    kazpdf_exe --paper=a4 old.txt -o replaced.pdf
    kazpdf_exe --paper=a4 new.txt -o replaced.pdf
    [ "$status" = 0 ] && [ "$(pdftotext replaced.pdf - | tr -d '\f\n')" = NEW ] && ! ls .replaced.pdf.kazpdf-* > /dev/null 2>&1
    verdict "an existing PDF is replaced by the new one, and no temporary file stays"
    kazpdf_exe --paper=a4 old.txt -o locked.pdf
    "$loader" cmd /c "attrib +r locked.pdf" < /dev/null > /dev/null 2>&1
    before=$(cksum < locked.pdf)
    kazpdf_exe --paper=a4 new.txt -o locked.pdf
    [ "$status" = 1 ] && [ "$(cksum < locked.pdf)" = "$before" ] &&
        [ "$(cat err)" = "$(printf 'kazpdf: locked.pdf: is read-only: will not replace it\r')" ] &&
        ! ls .locked.pdf.kazpdf-* > /dev/null 2>&1
    verdict "a read-only PDF is not replaced, and kazpdf says why"
    "$loader" cmd /c "attrib -r locked.pdf" < /dev/null > /dev/null 2>&1
    # A spool cut into jobs: each PDF the Linux build's, two jobs of one
    # name kept apart, a name taken before kept, a device's name avoided;
    # and a live stream's options refused, as this build has none.
    printf '1JOB PAYROLL\r\n A\r\n1JOB PAYROLL\r\n B\r\n1JOB CON\r\n C\r\n' > spool.lis
    mkdir -p jobs_out linux_jobs
    echo older > jobs_out/PAYROLL.pdf
    echo older > linux_jobs/PAYROLL.pdf
    kazpdf_exe --paper=a4 --split-at '^JOB ([A-Z]+)' --name '{1}' -d jobs_out spool.lis
    "$linux_kazpdf" --paper=a4 --split-at '^JOB ([A-Z]+)' --name '{1}' -d linux_jobs spool.lis
    same_jobs=yes
    for pdf in PAYROLL-2.pdf PAYROLL-3.pdf _CON.pdf; do cmp -s "jobs_out/$pdf" "linux_jobs/$pdf" || same_jobs=no; done
    [ "$status" = 0 ] && [ "$same_jobs" = yes ] && [ "$(cat jobs_out/PAYROLL.pdf)" = older ] &&
        [ "$(ls -A jobs_out | tr '\n' ' ')" = "PAYROLL-2.pdf PAYROLL-3.pdf PAYROLL.pdf _CON.pdf " ]
    verdict "a spool cut into jobs: each PDF the Linux build's, no file written over"
    # Pages compressed on Windows' threads: the same bytes on one thread, on
    # three, and on Linux.
    awk 'BEGIN { for (p = 1; p <= 60; p++) { printf "1PAGE %d\r\n", p; for (l = 0; l < 50; l++) printf " LINE %d OF %d\r\n", l, p } }' > many.lis
    KAZPDF_THREADS=1 kazpdf_exe --paper=a4 many.lis -o many1.pdf
    KAZPDF_THREADS=3 kazpdf_exe --paper=a4 many.lis -o many3.pdf
    KAZPDF_THREADS=2 "$linux_kazpdf" --paper=a4 many.lis -o linux_many.pdf
    [ "$status" = 0 ] && cmp -s many1.pdf many3.pdf && cmp -s many1.pdf linux_many.pdf
    verdict "pages compressed on one thread and on three: the Linux build's bytes"
    kazpdf_exe --split-idle 1 -d jobs_idle spool.lis
    [ "$status" = 2 ] && grep -q "not available in this build for Windows" err && [ ! -e jobs_idle ]
    verdict "--split-idle is refused where this build cannot wait on a stream"
    # The Windows README's command, in cmd.exe, on A4 as Windows has no
    # paper setting of its own.
    cp "$(dirname "$exe")/kazpdf.exe" kazpdf.exe
    rm -f report.pdf
    env -u PAPERSIZE "$loader" cmd /c "kazpdf fort.7 -o report.pdf" < /dev/null > out 2> err
    status=$?
    "$linux_kazpdf" --paper=a4 fort.7 -o linux.pdf
    cases=$((cases + 1))
    if [ "$status" = 0 ] && cmp -s report.pdf linux.pdf; then
        echo "ok: cmd.exe: kazpdf fort.7 -o report.pdf"
    else
        echo "FAILED: cmd.exe: kazpdf fort.7 -o report.pdf: status $status"
        head -c 300 err
        failures=$((failures + 1))
    fi
fi

echo "passed $((cases - failures))/$cases"
[ "$failures" -eq 0 ]
