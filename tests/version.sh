#!/bin/sh
# The version stands in several places that must agree: what kaz -V prints
# ("6.6-5"), the project's version in the build (6.6.5), the top entry of
# the Debian changelog (6.6.5), the manual pages' title lines ("kaz 6.6-5",
# "kazpdf 6.6-5") and, where it is built, what kazpdf --version prints.  The
# Windows archives take their names from the build's version.
#
#   version.sh PROGRAM PROJECT_VERSION SOURCE_DIR [KAZPDF]
set -u
program=$1
project_version=$2
source=$3
failures=0

printed=$("$program" -V | sed -n 's/^Program: .* \([^ ]*\)$/\1/p')
# The dash of the printed version stands for the project version's last dot.
printed_as_project=$(printf '%s' "$printed" | tr '-' '.')
changelog=$(sed -n '1s/^kaz (\([^)]*\)).*/\1/p' "$source/debian/changelog")
manual=$(sed -n 's/^\.TH KAZ 1 [^ ]* "kaz \([^"]*\)".*/\1/p' "$source/man/kaz.1")
pdf_manual=$(sed -n 's/^\.TH KAZPDF 1 [^ ]* "kazpdf \([^"]*\)".*/\1/p' "$source/man/kazpdf.1")
asa_manual=$(sed -n 's/^\.TH ASA 1 [^ ]* "kaz \([^"]*\)".*/\1/p' "$source/man/asa.1")

agree() {
    if [ "$2" = "$3" ] && [ -n "$2" ]; then
        echo "ok: $1: $2"
    else
        echo "FAILED: $1: '$2', but '$3' expected"
        failures=$((failures + 1))
    fi
}
agree "kaz -V against the project version" "$printed_as_project" "$project_version"
agree "Debian changelog against the project version" "$changelog" "$project_version"
agree "manual page against kaz -V" "$manual" "$printed"
agree "kazpdf's manual page against kaz -V" "$pdf_manual" "$printed"
agree "asa's manual page against kaz -V" "$asa_manual" "$printed"
# The manual quotes the whole line that -V prints.
identified=$("$program" -V | sed -n 's/^Program: //p')
quoted=$(sed -n 's/^\.BR "Program: \(.*\)" ,$/\1/p' "$source/man/kaz.1" | sed 's/\\-/-/g')
agree "kaz's manual page quotes what kaz -V prints" "$quoted" "$identified"
if [ -n "${4:-}" ]; then
    agree "kazpdf --version against kaz -V" "$("$4" --version | sed -n '1s/^kazpdf //p')" "$printed"
fi
[ "$failures" -eq 0 ]
