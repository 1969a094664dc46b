"""The way into a PDF, read back with qpdf: its outline, one entry a line,
indented two spaces for each level, with the page (from 1) it leads to,

    00419-INVNTORY -> 1
      STOCK REPORT WAREHOUSE 3 PAGE 1 -> 2

then "labels:" and every page's label, as a reader works it out from the
page label ranges (style D: decimal numbers from /St; /P: the prefix).

    python3 way_in.py FILE.pdf
"""
import json
import subprocess
import sys


def text(value):
    # qpdf's JSON gives strings as "u:..." (text) or "b:..." (bytes).
    return value[2:] if isinstance(value, str) and value[:2] in ("u:", "b:") else value


def main(path):
    data = json.loads(subprocess.run(["qpdf", "--json", path], check=True, capture_output=True).stdout)
    objects = data["qpdf"][1]
    pages = {page["object"]: index for index, page in enumerate(data["pages"], start=1)}

    def get(reference):
        return objects["obj:" + reference]["value"]

    catalog = get(objects["trailer"]["value"]["/Root"])
    lines = []

    def walk(reference, depth, seen):
        while reference is not None:
            if reference in seen:
                raise SystemExit("the outline goes round at " + reference)
            seen.add(reference)
            entry = get(reference)
            destination = entry.get("/Dest")
            page = pages.get(destination[0]) if destination else None
            lines.append("%s%s -> %s" % ("  " * depth, text(entry.get("/Title", "")), page))
            if "/First" in entry:
                walk(entry["/First"], depth + 1, seen)
            reference = entry.get("/Next")

    if "/Outlines" in catalog:
        walk(get(catalog["/Outlines"]).get("/First"), 0, set())
    print("\n".join(lines))
    ranges = [(item["index"], item["label"]) for item in data.get("pagelabels", [])]
    labels = []
    for index in range(len(pages)):
        start, label = max((r for r in ranges if r[0] <= index), default=(0, {}), key=lambda r: r[0])
        value = text(label.get("/P", ""))
        if label.get("/S") == "/D":
            value += str(label.get("/St", 1) + index - start)
        labels.append(value)
    print("labels: " + " ".join(labels) if ranges else "labels: none")


main(sys.argv[1])
