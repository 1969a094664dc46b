"""The rules of PDF/A-2u that kazpdf keeps, each checked against a PDF file
directly: the objects through qpdf's JSON, the page contents through a
tokenizer of their operators, the fonts' programs through their own
tables, the XMP metadata parsed as XML, the output intent's profile
through lcms and its own tags.  Each rule is a row; pdfa_breakers.py
breaks each row once on a file of its own, so that none passes in silence.

    pdfa_rules.py FILE.pdf [dated] [question-mark]

Prints "ok: RULE" or "FAILED: RULE: why" for each rule, and exits 1 when
one failed.  With "dated", the file must carry a creation date; without,
none.  With "question-mark", the listing holds a question mark, which
must map back to U+003F.
"""
import base64
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

path = sys.argv[1]
flags = set(sys.argv[2:])
dated = "dated" in flags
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


def string_bytes(string):
    """A string of qpdf's JSON as its bytes."""
    if string.startswith("b:"):
        return bytes.fromhex(string[2:])
    return string[2:].encode("latin-1", "replace")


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


# ---- Content streams, as operators and their operands ----

DELIMITERS = b"()<>[]{}/%"
WHITE = b" \t\r\n\f\0"


def tokens(content):
    """Yields (kind, value) for each token: 'string' (bytes), 'name',
    'number', 'operator', '[' and ']', '<<' and '>>'."""
    i, n = 0, len(content)
    while i < n:
        c = content[i:i + 1]
        if content[i] in WHITE:
            i += 1
        elif c == b"%":
            while i < n and content[i] not in b"\r\n":
                i += 1
        elif c == b"(":
            depth, i, out = 1, i + 1, bytearray()
            while i < n and depth:
                b = content[i]
                if b == 0x5c:  # backslash
                    nxt = content[i + 1:i + 2]
                    escapes = {b"n": 10, b"r": 13, b"t": 9, b"b": 8, b"f": 12}
                    if nxt in escapes:
                        out.append(escapes[nxt])
                        i += 2
                    elif nxt.isdigit():
                        digits = re.match(rb"[0-7]{1,3}", content[i + 1:i + 4]).group(0)
                        out.append(int(digits, 8) & 0xff)
                        i += 1 + len(digits)
                    elif nxt in (b"\r", b"\n"):
                        i += 2
                    else:
                        out += nxt
                        i += 2
                    continue
                if b == 0x28:
                    depth += 1
                elif b == 0x29:
                    depth -= 1
                    if depth == 0:
                        i += 1
                        break
                out.append(b)
                i += 1
            yield "string", bytes(out)
        elif content[i:i + 2] in (b"<<", b">>"):
            yield content[i:i + 2].decode(), None
            i += 2
        elif c == b"<":
            end = content.index(b">", i)
            hexa = re.sub(rb"\s", b"", content[i + 1:end])
            yield "string", bytes.fromhex((hexa + b"0" * (len(hexa) % 2)).decode())
            i = end + 1
        elif c in (b"[", b"]"):
            yield c.decode(), None
            i += 1
        elif c == b"/":
            m = re.match(rb"/[^\s()<>\[\]{}/%]*", content[i:])
            yield "name", m.group(0).decode("latin-1")
            i += len(m.group(0))
        else:
            m = re.match(rb"[^\s()<>\[\]{}/%]+", content[i:])
            word = m.group(0)
            i += len(word)
            if re.match(rb"^[+-]?(\d+\.?\d*|\.\d+)$", word):
                yield "number", float(word)
            else:
                yield "operator", word.decode("latin-1")


def operations(content):
    """Yields (operator, operands) of a content stream."""
    operands, stack = [], []
    for kind, token in tokens(content):
        if kind in ("[", "<<"):
            stack.append(operands)
            operands = []
        elif kind in ("]", ">>"):
            inner, operands = operands, stack.pop()
            operands.append(inner)
        elif kind == "operator":
            if stack:
                operands.append(token)
                continue
            yield token, operands
            operands = []
        else:
            operands.append(token)


pages = [entry["value"] for entry in objects.values()
         if isinstance(entry.get("value"), dict) and entry["value"].get("/Type") == "/Page"]


def resources_of(owner):
    found = owner.get("/Resources", {})
    return dictionary(found) if isinstance(found, str) else found


# Every content stream drawn (the pages', and the forms they place), with
# its resources.
drawn = []
forms = {}
for page in pages:
    page_resources = resources_of(page)
    drawn.append((data(page["/Contents"]), page_resources))
    for form in page_resources.get("/XObject", {}).values():
        forms[form] = (data(form), resources_of(dictionary(form)))
drawn += forms.values()

# The codes drawn in each font, by the font's object.
codes_by_font = {}
fonts_chosen = set()
colour_operators = set()
for content, page_resources in drawn:
    fonts_here = page_resources.get("/Font", {})
    font = None
    for operator, operands in operations(content):
        if operator == "Tf":
            font = fonts_here.get(operands[0])
            fonts_chosen.add(operands[0])
        elif operator in ("Tj", "'", '"', "TJ"):
            strings = operands[-1] if operator == "TJ" else [operands[-1]]
            for string in strings:
                if isinstance(string, bytes):
                    codes_by_font.setdefault(font, bytearray()).extend(string)
        elif operator in ("g", "G", "k", "K", "cs", "CS", "sc", "SC", "scn", "SCN", "rg", "RG"):
            colour_operators.add(operator)


def two_byte_codes(codes):
    return [codes[i] << 8 | codes[i + 1] for i in range(0, len(codes) - 1, 2)]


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
rule("the XMP packet is well-formed XML in UTF-8, in an xpacket", parsed and packet.startswith("<?xpacket begin="),
     packet[:60])


def xmp_value(path_):
    found = xmp.find(".//" + path_, namespaces)
    return found.text if found is not None else None


rule("pdfaid:part is 2", xmp_value("pdfaid:part") == "2", str(xmp_value("pdfaid:part")))
rule("pdfaid:conformance is U", xmp_value("pdfaid:conformance") == "U", str(xmp_value("pdfaid:conformance")))
rule("dc:title is the document information's title",
     xmp_value("dc:title/rdf:Alt/rdf:li") is not None and
     xmp_value("dc:title/rdf:Alt/rdf:li") == text(information.get("/Title", "u:")),
     "%r and %r" % (xmp_value("dc:title/rdf:Alt/rdf:li"), information.get("/Title")))
rule("pdf:Producer is the document information's producer",
     xmp_value("pdf:Producer") is not None and xmp_value("pdf:Producer") == text(information.get("/Producer", "u:")),
     str(xmp_value("pdf:Producer")))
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
profile = data(intent["/DestOutputProfile"]) if "/DestOutputProfile" in intent else b""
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


def profile_text(signature):
    """The text of a profile's tag of a multi-localized Unicode type."""
    count = int.from_bytes(profile[128:132], "big") if len(profile) >= 132 else 0
    for k in range(count):
        entry = profile[132 + 12 * k:144 + 12 * k]
        if entry[0:4] != signature:
            continue
        offset, size = int.from_bytes(entry[4:8], "big"), int.from_bytes(entry[8:12], "big")
        tag = profile[offset:offset + size]
        if tag[0:4] != b"mluc" or len(tag) < 28:
            return None
        length, start = int.from_bytes(tag[20:24], "big"), int.from_bytes(tag[24:28], "big")
        if start + length > len(tag):
            return None
        return tag[start:start + length].decode("utf-16-be", "replace")
    return None


description = profile_text(b"desc")
rule("the profile's description and copyright are whole texts, the description the output condition's",
     description is not None and description == text(intent.get("/OutputConditionIdentifier", "u:"))
     and (profile_text(b"cprt") or "").strip() != "", "%r, %r" % (description, profile_text(b"cprt")))

# ---- The fonts ----
fonts = subprocess.run(["pdffonts", path], capture_output=True, text=True).stdout.splitlines()[2:]
rule("pdffonts: every font embedded, subset, with a map to Unicode, CID TrueType in Identity-H",
     fonts and all(re.search(r"CID TrueType\s+Identity-H\s+yes\s+yes\s+yes", line) for line in fonts), "\n".join(fonts))


def font_tables(program):
    return {program[12 + 16 * i:16 + 16 * i]: (int.from_bytes(program[20 + 16 * i:24 + 16 * i], "big"),
                                              int.from_bytes(program[24 + 16 * i:28 + 16 * i], "big"))
            for i in range(int.from_bytes(program[4:6], "big"))}


def advances(program):
    """The advance of every glyph, and the units to the em."""
    tables = font_tables(program)
    head, hhea, hmtx, maxp = (tables[t][0] for t in (b"head", b"hhea", b"hmtx", b"maxp"))
    units = int.from_bytes(program[head + 18:head + 20], "big")
    metrics = int.from_bytes(program[hhea + 34:hhea + 36], "big")
    glyphs = int.from_bytes(program[maxp + 4:maxp + 6], "big")
    widths = [int.from_bytes(program[hmtx + 4 * min(g, metrics - 1):hmtx + 4 * min(g, metrics - 1) + 2], "big")
              for g in range(glyphs)]
    return widths, units


def glyphs_with_outlines(program):
    """The glyphs the program holds an outline for (glyph 0 always)."""
    tables = font_tables(program)
    head, loca = tables[b"head"][0], tables[b"loca"][0]
    long_offsets = int.from_bytes(program[head + 50:head + 52], "big") == 1
    glyphs = len(advances(program)[0])
    size = 4 if long_offsets else 2
    offsets = [int.from_bytes(program[loca + size * g:loca + size * g + size], "big") * (1 if long_offsets else 2)
               for g in range(glyphs + 1)]
    return {g for g in range(glyphs) if offsets[g + 1] > offsets[g]} | {0}


def cid_widths(descendant):
    """The width of each CID the W array names, and the default."""
    table, array = {}, descendant.get("/W", [])
    i = 0
    while i < len(array):
        first = array[i]
        if isinstance(array[i + 1], list):
            for k, width in enumerate(array[i + 1]):
                table[first + k] = width
            i += 2
        else:
            for cid in range(first, array[i + 1] + 1):
                table[cid] = array[i + 2]
            i += 3
    return table, descendant.get("/DW", 1000)


def unicode_map(stream):
    """The ToUnicode map: code to text."""
    mapped = {}
    for block in re.findall(rb"beginbfchar(.*?)endbfchar", stream, re.S):
        for code, target in re.findall(rb"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]*)>", block):
            mapped[int(code, 16)] = bytes.fromhex(target.decode()).decode("utf-16-be", "replace")
    for block in re.findall(rb"beginbfrange(.*?)endbfrange", stream, re.S):
        for low, high, target in re.findall(rb"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>", block):
            start = int(target, 16)
            for offset, code in enumerate(range(int(low, 16), int(high, 16) + 1)):
                mapped[code] = chr(start + offset)
    return mapped


type0 = {key[4:]: entry["value"] for key, entry in objects.items()
         if isinstance(entry.get("value"), dict) and entry["value"].get("/Subtype") == "/Type0"}
width_faults, set_faults, map_faults, notdef = [], [], [], []
question_marks = 0
for reference, body in type0.items():
    descendant = dictionary(body["/DescendantFonts"][0])
    descriptor = dictionary(descendant["/FontDescriptor"])
    program = data(descriptor["/FontFile2"]) if "/FontFile2" in descriptor else b""
    used = sorted(set(two_byte_codes(codes_by_font.get(reference, b""))))
    try:
        widths, units = advances(program)
    except (KeyError, ValueError, IndexError):
        widths, units = [], 1000
    declared, default = cid_widths(descendant)
    for cid in used:
        given = declared.get(cid, default)
        own = 1000 * widths[cid] / units if cid < len(widths) else None
        if own is None or abs(given - own) > 1:
            width_faults.append("%s CID %d: %s against %s" % (body.get("/BaseFont"), cid, given, own))
        if cid == 0:
            notdef.append(body.get("/BaseFont"))
    if "/CIDSet" in descriptor:
        bits = data(descriptor["/CIDSet"])
        listed = {cid for cid in range(8 * len(bits)) if bits[cid // 8] & (0x80 >> (cid % 8))}
        # Every glyph with an outline and every glyph drawn (a space has no
        # outline), and nothing else.
        held = (glyphs_with_outlines(program) if program else set()) | set(used)
        if listed != held:
            set_faults.append("%s: %d listed, %d held" % (body.get("/BaseFont"), len(listed), len(held)))
    else:
        set_faults.append("%s: no CIDSet" % body.get("/BaseFont"))
    mapped = unicode_map(data(body["/ToUnicode"])) if "/ToUnicode" in body else {}
    for cid in used:
        if cid not in mapped or mapped[cid] in ("", "\ufffd"):
            map_faults.append("%s CID %d: %r" % (body.get("/BaseFont"), cid, mapped.get(cid)))
        if mapped.get(cid) == "?":
            question_marks += 1

rule("the widths of every glyph drawn agree with the embedded program's own advances",
     type0 and not width_faults, "; ".join(width_faults[:5]))
rule("every font has a CIDSet that lists exactly the glyphs drawn and the glyphs its program has outlines for",
     type0 and not set_faults,
     "; ".join(set_faults))
rule("every code drawn maps to its character, none to nothing or U+FFFD", type0 and not map_faults,
     "; ".join(map_faults[:5]))
rule("no text draws the .notdef glyph", not notdef, str(notdef))
resources = [resources_of(page) for page in pages]
named = {reference for page_resources in resources for reference in page_resources.get("/Font", {}).values()}
names = {name for page_resources in resources for name in page_resources.get("/Font", {})}
rule("only fonts that draw something are in the file", named and named == set(codes_by_font) - {None}
     and set(type0) == named and names == fonts_chosen,
     "%s named, %s drawn, %s chosen" % (sorted(names), sorted(k for k in codes_by_font if k), sorted(fonts_chosen)))

# ---- The pages ----
rule("colours only as sRGB through the output intent: rg and RG, no grey, CMYK or other colour space",
     colour_operators <= {"rg", "RG"}, str(sorted(colour_operators)))

# What the listing held, for rows that depend on it: a question mark
# drawn in it maps to U+003F.
if "question-mark" in flags:
    rule("a question mark in the listing maps to U+003F", question_marks > 0)

sys.exit(1 if failures else 0)
