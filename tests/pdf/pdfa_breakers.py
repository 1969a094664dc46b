"""Breaks each rule that pdfa_rules.py checks, once, on a copy of a good
archival PDF of its own, and makes sure that the rule's row then fails: no
row can pass in silence.  A file is broken by changing bytes in place (the
same number, so that every offset stays) or by rewriting an object with
qpdf.

    pdfa_breakers.py GOOD.pdf DATED.pdf

GOOD.pdf must hold stationery, both weights of the type, characters the
type lacks and a question mark; DATED.pdf a creation date.  Prints "ok:"
or "FAILED:" for each row, and exits 1 when a broken file passed its row.
"""
import base64
import json
import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
good_path, dated_path = sys.argv[1], sys.argv[2]
good = open(good_path, "rb").read()
dated = open(dated_path, "rb").read()


def objects_of(path):
    text = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                           "--decode-level=generalized", path], capture_output=True, check=True).stdout
    return json.loads(text)["qpdf"]


header, objects = objects_of(good_path)


def find(predicate):
    """The reference ("N 0 R") of the first object whose value or stream
    dictionary the predicate takes."""
    for key, entry in objects.items():
        body = entry["stream"]["dict"] if "stream" in entry else entry.get("value")
        if key.startswith("obj:") and isinstance(body, dict) and predicate(body, entry):
            return key[4:]
    raise LookupError("no such object")


def entry_of(reference):
    return objects["obj:" + reference]


def stream_data(reference):
    return base64.b64decode(entry_of(reference)["stream"]["data"])


def same_identifiers(pdf):
    """qpdf gives a rewritten file a new second identifier: the first is
    put back in its place, as kazpdf writes both."""
    match = re.search(rb"/ID \[\s*<([0-9a-fA-F]{32})>\s*<([0-9a-fA-F]{32})>", pdf)
    if match is None:
        return pdf
    return pdf[:match.start(2)] + match.group(1) + pdf[match.end(2):]


def rewrite(changes):
    """The good file with objects replaced: {reference: new entry}."""
    update = {"qpdf": [dict(header), {"obj:" + reference: entry for reference, entry in changes.items()}]}
    with open("update.json", "w") as out:
        json.dump(update, out)
    subprocess.run(["qpdf", good_path, "--update-from-json=update.json", "--object-streams=disable",
                    "broken.pdf"], check=True)
    return same_identifiers(open("broken.pdf", "rb").read())


def with_dictionary(key, **entries):
    entry = json.loads(json.dumps(entry_of(key)))
    body = entry["stream"]["dict"] if "stream" in entry else entry["value"]
    for name, value in entries.items():
        if value is None:
            body.pop("/" + name, None)
        else:
            body["/" + name] = value
    return rewrite({key: entry})


def with_stream(key, change):
    entry = json.loads(json.dumps(entry_of(key)))
    data = change(stream_data(key))
    entry["stream"]["data"] = base64.b64encode(data).decode()
    return rewrite({key: entry})


def in_place(pdf, old, new, count=1):
    assert len(old) == len(new) and old in pdf, old
    return pdf.replace(old, new, count)


# ---- What to change ----

def page_key():
    return find(lambda body, _: body.get("/Type") == "/Page")


def resources_key():
    return entry_of(page_key())["value"]["/Resources"]


def content_key():
    return entry_of(page_key())["value"]["/Contents"]


def profile_key():
    return find(lambda body, entry: "stream" in entry and body.get("/N") == 3)


def font_key(subtype):
    return find(lambda body, _: body.get("/Subtype") == subtype)


def descriptor_key():
    return find(lambda body, _: body.get("/Type") == "/FontDescriptor")


def to_unicode_key():
    return entry_of(font_key("/Type0"))["value"]["/ToUnicode"]


def profile_tag(data, signature):
    """The offset of a tag of an ICC profile."""
    for k in range(int.from_bytes(data[128:132], "big")):
        entry = data[132 + 12 * k:144 + 12 * k]
        if entry[0:4] == signature:
            return int.from_bytes(entry[4:8], "big")
    raise LookupError(signature)


def set_byte(data, at, value):
    return data[:at] + bytes([value]) + data[at + 1:]


def xmp_title_changed(pdf):
    at = pdf.index(b'<rdf:li xml:lang="x-default">') + len(b'<rdf:li xml:lang="x-default">')
    return pdf[:at] + (b"Q" if pdf[at:at + 1] != b"Q" else b"R") + pdf[at + 1:]


def encrypted():
    subprocess.run(["qpdf", "--encrypt", "", "owner", "256", "--", good_path, "broken.pdf"], check=True)
    return open("broken.pdf", "rb").read()


def after_text(content, operators):
    return content + b"\n" + operators + b"\n"


# (the row's words, how to break it, flags for the rules)
BREAKERS = [
    ("the header is PDF 1.7", lambda: in_place(good, b"%PDF-1.7", b"%PDF-1.4"), []),
    ("the header is PDF 1.7", lambda: in_place(good, b"\n%\xe2\xe3\xcf\xd3\n", b"\n%abcd\n"), []),
    ("nothing after the last %%EOF", lambda: good + b"junk\n", []),
    ("a file identifier of two equal", lambda: re.sub(rb"(/ID \[<[0-9A-F]{32}> <)([0-9A-F])",
                                                      lambda m: m.group(1) + (b"0" if m.group(2) != b"0" else b"1"),
                                                      good, count=1), []),
    ("no encryption", encrypted, []),
    ("no LZW, JavaScript, actions", lambda: with_dictionary(find(lambda b, _: b.get("/Type") == "/Catalog"),
                                                           OpenAction=[page_key(), "/Fit"]), []),
    ("an unfiltered XML metadata stream", lambda: in_place(good, b"/Subtype /XML", b"/Subtype /XMM"), []),
    ("well-formed XML", lambda: in_place(good, b"</pdfaid:part>", b"</pdfaid:parx>"), []),
    ("pdfaid:part is 2", lambda: in_place(good, b"<pdfaid:part>2<", b"<pdfaid:part>3<"), []),
    ("pdfaid:conformance is U", lambda: in_place(good, b">U</pdfaid:conformance>", b">B</pdfaid:conformance>"), []),
    ("dc:title is the document information's title", lambda: xmp_title_changed(good), []),
    ("pdf:Producer is the document information's producer",
     lambda: in_place(good, b"<pdf:Producer>k", b"<pdf:Producer>K"), []),
    ("no date, in the XMP or the document information", lambda: dated, []),
    ("the creation date is the same", lambda: re.sub(rb"<xmp:CreateDate>(\d)",
                                                      lambda m: b"<xmp:CreateDate>" + (b"1" if m.group(1) != b"1" else b"2"),
                                                      dated, count=1), ["dated"]),
    ("one output intent, GTS_PDFA1", lambda: in_place(good, b"/GTS_PDFA1", b"/GTS_PDFX1"), []),
    ("version 4.2", lambda: with_stream(profile_key(), lambda d: set_byte(d, 8, 2)), []),
    ("lcms turns its primaries into sRGB's Lab values",
     lambda: with_stream(profile_key(), lambda d: set_byte(d, profile_tag(d, b"rXYZ") + 9, d[profile_tag(d, b"rXYZ") + 9] ^ 0x40)), []),
    ("description and copyright are whole texts",
     lambda: with_stream(profile_key(), lambda d: set_byte(d, profile_tag(d, b"desc") + 23, d[profile_tag(d, b"desc") + 23] + 2)), []),
    ("pdffonts: every font embedded", lambda: with_dictionary(descriptor_key(), FontFile2=None), []),
    ("the widths of every glyph drawn agree",
     lambda: with_dictionary(find(lambda b, _: b.get("/Subtype") == "/CIDFontType2"), W=[0, 3000, 500]), []),
    ("a CIDSet that lists exactly", lambda: with_dictionary(descriptor_key(), CIDSet=None), []),
    ("a CIDSet that lists exactly",
     lambda: with_stream(entry_of(descriptor_key())["value"]["/CIDSet"], lambda d: b"\xff" * len(d)), []),
    ("every code drawn maps to its character", lambda: with_stream(to_unicode_key(),
                                                                   lambda d: d.replace(b"<003F>", b"<FFFD>")), []),
    ("a question mark in the listing maps to U+003F",
     lambda: with_stream(to_unicode_key(), lambda d: d.replace(b"<003F>", b"<0041>")), ["question-mark"]),
    ("no text draws the .notdef glyph",
     lambda: with_stream(content_key(), lambda d: after_text(d, b"BT /F1 10 Tf <0000> Tj ET")), []),
    ("only fonts that draw something are in the file", lambda: with_dictionary(resources_key(), Font=dict(
        entry_of(resources_key())["value"]["/Font"], **{"/F9": list(entry_of(resources_key())["value"]["/Font"].values())[0]})),
     []),
    ("colours only as sRGB", lambda: with_stream(content_key(), lambda d: after_text(d, b"0.5 g"),), []),
]

failures = 0
for row, breaker, flags in BREAKERS:
    try:
        broken = breaker()
    except Exception as error:  # a breaker that cannot break is a failure too
        print("FAILED: cannot break '%s': %s" % (row, error))
        failures += 1
        continue
    with open("broken.pdf", "wb") as out:
        out.write(broken)
    result = subprocess.run([sys.executable, os.path.join(here, "pdfa_rules.py"), "broken.pdf"] + flags,
                            capture_output=True, text=True).stdout
    failed = [line for line in result.splitlines() if line.startswith("FAILED: ") and row in line]
    if failed:
        print("ok: the row fails on a file that breaks it: " + failed[0][8:100])
    else:
        print("FAILED: a file that breaks '%s' passes it" % row)
        failures += 1

sys.exit(1 if failures else 0)
