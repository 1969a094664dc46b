# What the scripts that check kazpdf's PDFs share, sourced in bash: paths
# made absolute, a scratch folder to work in (gone at the end), the same
# paper and no date whatever the machine says, and the tally of checks.
#
#   . harness.sh NAME       (NAME: the script's, for its messages)

# absolute PATH: the path from anywhere, for use after the cd below.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/read_back.sh"

work=$(mktemp -d) || { echo "$1: mktemp failed" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
export PAPERSIZE=a4
unset SOURCE_DATE_EPOCH

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# frame TEXT: one length-framed record: the text between two
# copies of its length (below 256), four bytes least significant first.
frame() {
    local length=${#1}
    printf "\\$(printf '%03o' "$length")\\000\\000\\000%s\\$(printf '%03o' "$length")\\000\\000\\000" "$1"
}

# finish WHAT: the tally, and the script's status.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failed"
        exit 1
    fi
    echo "all $1 checks passed"
}
