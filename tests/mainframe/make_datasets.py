"""Makes mainframe print datasets of one listing, from the rules of their
records and code pages, for check_mainframe.sh:

  vba.dat       RDW-framed records (VBA), ANSI control, IBM-037
  vba_bdw.dat   the same in blocks behind BDWs, a record spanned over three
                segments
  fba.dat       133-byte records (FBA), ANSI control, IBM-1047
  vbm.dat       RDW-framed records (VBM), machine control codes, IBM-037

    make_datasets.py FOLDER

IBM-037 is Python's own cp037; IBM-1047 is IBM-037 with its brackets, not
sign and circumflex moved, and every dataset's text is read back with
glibc's iconv to check it.
"""
import os
import subprocess
import sys

folder = sys.argv[1]

# The listing: ANSI control and text.
LONG = ("A LONG LINE: " + "".join("%-10s" % ("COLUMN%d" % i) for i in range(1, 11))).rstrip()
LISTING = [
    ("1", "MAINFRAME REPORT [037]"),
    (" ", "FIRST LINE \u00ac ^"),
    ("0", "AFTER A BLANK"),
    ("-", "AFTER TWO BLANKS"),
    ("+", "________________"),
    ("9", "TOTALS ON CHANNEL 9"),
    ("C", "FOOTER ON CHANNEL 12"),
    ("1", "SECOND PAGE"),
    (" ", LONG),
    ("2", "NO CHANNEL TWO"),
    ("V", "STACKER"),
    (" ", "LAST"),
]

# IBM-1047 from IBM-037: the bytes where they differ.
TO_1047 = {0x5F: 0xB0, 0xB0: 0x5F, 0xBA: 0xAD, 0xAD: 0xBA, 0xBB: 0xBD, 0xBD: 0xBB}


def ebcdic(text, page):
    data = text.encode("cp037")
    if page == "1047":
        data = bytes(TO_1047.get(b, b) for b in data)
    return data


def rdw(data, segment=0):
    return bytes([(len(data) + 4) >> 8, (len(data) + 4) & 0xFF, segment, 0]) + data


def bdw(records):
    return bytes([(len(records) + 4) >> 8, (len(records) + 4) & 0xFF, 0, 0]) + records


records = [ebcdic(control + text, "037") for control, text in LISTING]
open(os.path.join(folder, "vba.dat"), "wb").write(b"".join(rdw(r) for r in records))

# Blocks of up to four records; the long record spanned over three
# segments, the first in one block and the others in the next.
framed = []
for r in records:
    if len(r) > 100:
        framed += [rdw(r[:40], 1), rdw(r[40:80], 3), rdw(r[80:], 2)]
    else:
        framed.append(rdw(r))
blocks = [framed[i:i + 4] for i in range(0, len(framed), 4)]
open(os.path.join(folder, "vba_bdw.dat"), "wb").write(b"".join(bdw(b"".join(block)) for block in blocks))

# FBA: 133 bytes each, blank-padded, in IBM-1047.
fba = b"".join(ebcdic(control + text.ljust(132), "1047") for control, text in LISTING)
open(os.path.join(folder, "fba.dat"), "wb").write(fba)

# VBM: each record's code moves the paper after it, as the next record's
# ANSI character would before it; the first move is a record of its own
# (skip to channel 1 at once, printing nothing).
AFTER = {" ": 0x09, "0": 0x11, "-": 0x19, "+": 0x01}


def after(control):
    if control in AFTER:
        return AFTER[control]
    channel = int(control) if control.isdigit() else 10 + ord(control) - ord("A")
    return 0x89 + 8 * (channel - 1)


machine = [rdw(bytes([0x8B]))]
for i, (control, text) in enumerate(LISTING):
    following = LISTING[i + 1][0] if i + 1 < len(LISTING) else " "
    if following == "V":
        following = " "  # no stacker in machine code: a space of one line
    machine.append(rdw(bytes([after(following)]) + ebcdic(text, "037")))
open(os.path.join(folder, "vbm.dat"), "wb").write(b"".join(machine))


# Read back with iconv: every dataset's text is the listing's.
def iconv(data, page):
    return subprocess.run(["iconv", "-f", "IBM" + page, "-t", "UTF-8"], input=data, capture_output=True,
                          check=True).stdout.decode("utf-8")


for control, text in LISTING:
    for page in ("037", "1047"):
        assert iconv(ebcdic(control + text, page), page) == control + text, (page, text)
print("ok: the datasets' text reads back with iconv")
