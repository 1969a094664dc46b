# Reading a PDF back with poppler, for the scripts that check PDFs; sourced,
# in POSIX sh.

# pages PDF: its number of pages.
pages() { pdfinfo "$1" 2> /dev/null | sed -n 's/^Pages: *//p'; }

# page_text PDF N: the text of page N, as pdftotext lays it out.
page_text() { pdftotext -layout -f "$2" -l "$2" "$1" -; }

# words PDF: one line per word: page, xMin, yMin, xMax, yMax, the word.
words() {
    pdftotext -bbox "$1" - 2> /dev/null | awk '
        /<page / { page++ }
        /<word / {
            match($0, /xMin="[-0-9.]*"/); x0 = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, /yMin="[-0-9.]*"/); y0 = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, /xMax="[-0-9.]*"/); x1 = substr($0, RSTART + 6, RLENGTH - 7)
            match($0, /yMax="[-0-9.]*"/); y1 = substr($0, RSTART + 6, RLENGTH - 7)
            text = $0; sub(/.*">/, "", text); sub(/<\/word>.*/, "", text)
            print page, x0, y0, x1, y1, text
        }'
}
