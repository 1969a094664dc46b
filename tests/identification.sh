#!/bin/sh
# The identification string must stand whole in the program file, also once
# the file is stripped, so that a search for "@(#)" finds name and version.
#
#   identification.sh PROGRAM IDENTIFICATION [STRIP]
#
# IDENTIFICATION is the text behind the marker, as the build reads it from
# the source; STRIP is the target's strip (default strip).
set -eu
program=$1
identification=$2
strip=${3:-strip}
stripped=$(mktemp) || { echo "identification.sh: mktemp failed" >&2; exit 1; }
trap 'rm -f "$stripped"' EXIT
"$strip" -o "$stripped" "$program"
if grep -a -q -F "@(#)$identification" "$stripped"; then
    echo "identification string found: $identification"
else
    echo "identification string '$identification' missing from stripped $program" >&2
    exit 1
fi
