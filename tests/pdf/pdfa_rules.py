"""The rules of PDF/A-2u that kazpdf keeps, each checked against a PDF file
directly: the objects through qpdf's JSON, the fonts through pdffonts, the
XMP metadata parsed as XML, the output intent's profile through lcms.
No full PDF/A validator is packaged for Debian, so each rule is a row.

    pdfa_rules.py FILE.pdf [dated]

Prints "ok: RULE" or "FAILED: RULE: why" for each rule, and exits 1 when
one failed.  With "dated", the file must carry a creation date; without,
none.
"""
import base64
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

path = sys.argv[1]
dated = len(sys.argv) > 2 and sys.argv[2] == "dated"
raw = open(path, "rb").read()


def qpdf_objects(decode):
    text = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                           "--decode-level=" + decode, path], capture_output=True, check=True).stdout
    return json.loads(text)["qpdf"][1]


objects = qpdf_objects("generalized")   # streams decoded
undecoded = qpdf_objects("none")        # streams as stored


def value(reference, table=objects):
    return table["obj:" + reference]


def dictionary(reference, table=objects):
    entry = value(reference, table)
    return entry["stream"]["dict"] if "stream" in entry else entry["value"]


def data(reference):
    return base64.b64decode(value(reference)["stream"]["data"])


def text(string):
    """A string of qpdf's JSON ("u:text" or "b:hex") as text."""
    if string.startswith("u:"):
        return string[2:]
    return bytes.fromhex(string[2:]).decode("latin-1")


trailer = objects["trailer"]["value"]
catalog = dictionary(trailer["/Root"])
information = dictionary(trailer["/Info"])
failures = 0


def rule(name, holds, why=""):
    global failures
    if holds:
        print("ok: " + name)
    else:
        print("FAILED: " + name + (": " + why if why else ""))
        failures += 1


# ---- The file ----
second = raw.split(b"\n")[1]
rule("the header is PDF 1.7, with a comment of binary bytes on the second line",
     raw.startswith(b"%PDF-1.7\n") and second.startswith(b"%") and sum(b >= 128 for b in second) >= 4,
     repr(raw[:20]))
rule("nothing after the last %%EOF but an end of line", raw.endswith(b"%%EOF\n"), repr(raw[-12:]))
identifier = trailer.get("/ID", [])
rule("the trailer has a file identifier of two equal 16-byte strings",
     len(identifier) == 2 and identifier[0] == identifier[1] and len(identifier[0]) == 2 + 32, str(identifier))
rule("no encryption", "/Encrypt" not in trailer)
everything = json.dumps(undecoded)
forbidden = [key for key in ("/LZWDecode", "/JS", "/JavaScript", "/SMask", "/CA", "/ca", "/BM", "/Group",
                             "/ExtGState", "/AA", "/OpenAction", "/EmbeddedFiles")
             if '"' + key + '"' in everything]
rule("no LZW, JavaScript, actions, embedded files, transparency or graphics states", not forbidden, str(forbidden))

# ---- The metadata ----
metadata_reference = catalog.get("/Metadata")
metadata_dictionary = dictionary(metadata_reference, undecoded) if metadata_reference else {}
rule("the catalog has XMP metadata, an unfiltered XML metadata stream",
     metadata_dictionary.get("/Type") == "/Metadata" and metadata_dictionary.get("/Subtype") == "/XML"
     and "/Filter" not in metadata_dictionary, str(metadata_dictionary))
namespaces = {"rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#", "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
              "dc": "http://purl.org/dc/elements/1.1/", "pdf": "http://ns.adobe.com/pdf/1.3/",
              "xmp": "http://ns.adobe.com/xap/1.0/"}
try:
    packet = data(metadata_reference).decode("utf-8")
    body = packet[packet.index("<x:xmpmeta"):packet.rindex("</x:xmpmeta>") + len("</x:xmpmeta>")]
    xmp = ElementTree.fromstring(body)
    parsed = True
except Exception as error:  # any failure to read it breaks the rule
    xmp = ElementTree.fromstring("<none/>")
    parsed = False
    packet = str(error)
rule("the XMP packet is well-formed XML, in an xpacket", parsed and packet.startswith("<?xpacket begin="), packet[:60])


def xmp_value(path_):
    found = xmp.find(".//" + path_, namespaces)
    return found.text if found is not None else None


rule("pdfaid:part is 2", xmp_value("pdfaid:part") == "2", str(xmp_value("pdfaid:part")))
rule("pdfaid:conformance is U", xmp_value("pdfaid:conformance") == "U", str(xmp_value("pdfaid:conformance")))
rule("dc:title is the document information's title",
     xmp_value("dc:title/rdf:Alt/rdf:li") == text(information.get("/Title", "u:")),
     "%r and %r" % (xmp_value("dc:title/rdf:Alt/rdf:li"), information.get("/Title")))
rule("pdf:Producer is the document information's producer",
     xmp_value("pdf:Producer") == text(information.get("/Producer", "u:")), str(xmp_value("pdf:Producer")))
created = xmp_value("xmp:CreateDate")
info_date = information.get("/CreationDate")
if dated:
    match = re.match(r"D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)Z", text(info_date or "u:"))
    same = match is not None and created == "%s-%s-%sT%s:%s:%sZ" % match.groups()
    rule("the creation date is the same in the XMP and the document information", same, "%r, %r" % (created, info_date))
else:
    rule("no date, in the XMP or the document information", created is None and info_date is None)

# ---- The output intent ----
intents = catalog.get("/OutputIntents", [])
intent = dictionary(intents[0]) if len(intents) == 1 else {}
rule("one output intent, GTS_PDFA1, with a destination profile of three components",
     intent.get("/S") == "/GTS_PDFA1" and "/OutputConditionIdentifier" in intent
     and dictionary(intent.get("/DestOutputProfile", "0 0 R")).get("/N") == 3, str(intent))
profile = data(intent["/DestOutputProfile"]) if intent else b""
rule("the profile is an ICC display profile of RGB, version 4.2",
     len(profile) >= 128 and profile[36:40] == b"acsp" and profile[12:24] == b"mntrRGB XYZ "
     and profile[8:10] == b"\x04\x20" and int.from_bytes(profile[0:4], "big") == len(profile), repr(profile[:40]))
open("profile.icc", "wb").write(profile)
converted = subprocess.run(["transicc", "-i", "profile.icc", "-o", "*Lab", "-n"], input=b"255 0 0\n0 255 0\n0 0 255\n128 128 128\n",
                           capture_output=True).stdout.decode().split()
# sRGB's primaries in CIE Lab under D50, worked out from the standard's
# matrix and tone curve: red (54.29, 80.81, 69.89), green (87.82, -79.26,
# 80.99), blue (29.57, 68.30, -112.03), and 128 grey at L 53.59.
expected = [54.29, 80.81, 69.89, 87.82, -79.26, 80.99, 29.57, 68.30, -112.03, 53.59, 0.0, 0.0]
numbers = [float(v) for v in converted if re.match(r"^-?\d+\.\d+$", v)][-12:]
rule("the profile is sRGB: lcms turns its primaries into sRGB's Lab values",
     len(numbers) == 12 and all(abs(a - b) < 0.1 for a, b in zip(numbers, expected)), str(numbers))

# ---- The fonts ----
fonts = subprocess.run(["pdffonts", path], capture_output=True, text=True).stdout.splitlines()[2:]
rule("pdffonts: every font embedded, subset, with a map to Unicode, CID TrueType in Identity-H",
     fonts and all(re.search(r"CID TrueType\s+Identity-H\s+yes\s+yes\s+yes", line) for line in fonts), "\n".join(fonts))
widths_agree = True
details = []
for key, entry in objects.items():
    body = entry.get("value") if "value" in entry else None
    if not isinstance(body, dict) or body.get("/Subtype") != "/Type0":
        continue
    descendant = dictionary(body["/DescendantFonts"][0])
    descriptor = dictionary(descendant["/FontDescriptor"])
    program = data(descriptor["/FontFile2"])
    # The embedded program's units to the em, and advance of its glyphs.
    tables = {program[12 + 16 * i:16 + 16 * i]: int.from_bytes(program[20 + 16 * i:24 + 16 * i], "big")
              for i in range(int.from_bytes(program[4:6], "big"))}
    units = int.from_bytes(program[tables[b"head"] + 18:tables[b"head"] + 20], "big")
    advance = int.from_bytes(program[tables[b"hmtx"]:tables[b"hmtx"] + 2], "big")
    width = descendant.get("/W", [])
    fine = (descendant.get("/Subtype") == "/CIDFontType2" and body.get("/Encoding") == "/Identity-H"
            and descendant.get("/CIDToGIDMap") == "/Identity" and descendant.get("/DW") == 600
            and len(width) == 3 and width[0] == 0 and width[2] == 600 and "/ToUnicode" in body
            and abs(1000 * advance / units - 600) <= 1)
    widths_agree = widths_agree and fine
    details.append("%s: %s, advance %d of %d" % (body.get("/BaseFont"), width, advance, units))
rule("Type0 fonts of CIDFontType2, Identity-H, widths of 600 that agree with the embedded program, a ToUnicode map",
     widths_agree and details, "; ".join(details))

# ---- The pages ----
contents = b"".join(data(entry["value"]["/Contents"]) for entry in objects.values()
                    if isinstance(entry.get("value"), dict) and entry["value"].get("/Type") == "/Page")
operators = set(re.findall(rb"(?<![A-Za-z])(g|G|k|K|cs|CS|sc|SC|scn|SCN|rg|RG)(?=\s)", contents))
rule("colours only as sRGB through the output intent: rg and RG, no grey, CMYK or other colour space",
     operators <= {b"rg", b"RG"}, str(sorted(operators)))
codes = re.findall(rb"<([0-9A-F]+)> Tj", contents)
rule("no text draws the .notdef glyph", not any(c[i:i + 4] == b"0000" for c in codes for i in range(0, len(c), 4)))

sys.exit(1 if failures else 0)
