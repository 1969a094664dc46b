"""Compares the project's patterns with Python's re on random patterns and
lines: the same leftmost match, and the same groups (both take a match's
alternatives in the order written, and repetitions as long as they go).
What can match nothing is never repeated here: Python's re counts one
empty round of such a repetition, and the patterns none.  Nine groups at
most, as the patterns have.

    pattern_compare.py PATTERN_PROBE [COUNT]
"""
import random
import re
import subprocess
import sys

probe = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
rng = random.Random(1403)
ATOMS = ["a", "b", "c", ".", "[ab]", "[^a]", "[a-c]"]


def random_pattern(depth=0):
    """A pattern, and whether it can match nothing."""
    parts = []
    nullable = True
    for _ in range(rng.randint(1, 3)):
        choice = rng.random()
        if choice < 0.2 and depth < 3:
            inner, empty = random_pattern(depth + 1)
            atom = "(" + inner + ")"
        elif choice < 0.3 and depth < 3:
            left, left_empty = random_pattern(depth + 1)
            right, right_empty = random_pattern(depth + 1)
            atom = "(" + left + "|" + right + ")"
            empty = left_empty or right_empty
        else:
            atom = rng.choice(ATOMS)
            empty = False
        quantifier = rng.choice(["", "", "", "*", "+", "?", "{1,2}", "{2}"])
        if empty and quantifier in ("*", "+", "{1,2}", "{2}"):
            quantifier = ""
        atom += quantifier
        empty = empty or quantifier in ("*", "?")
        parts.append(atom)
        nullable = nullable and empty
    text = "".join(parts)
    if rng.random() < 0.1:
        text = "^" + text
    if rng.random() < 0.1:
        text += "$"
    return text, nullable


failures = 0
compared = 0
for case in range(count):
    text, _ = random_pattern()
    if text.count("(") > 9:
        continue
    lines = ["".join(rng.choice("abcx") for _ in range(rng.randint(0, 12))) for _ in range(8)]
    result = subprocess.run([probe], input=(text + "\0" + "\n".join(lines) + "\n").encode(), capture_output=True)
    got = result.stdout.decode().splitlines()
    compiled = re.compile(text)
    compared += len(lines)
    for line, answer in zip(lines, got):
        m = compiled.search(line)
        if m is None:
            want = "none"
        else:
            want = " ".join("%d %d" % m.span(g) for g in range(compiled.groups + 1)) + " "
        if answer != want:
            failures += 1
            if failures <= 10:
                print("FAILED: %r on %r: %r, Python's re %r" % (text, line, answer, want))
print("%d lines compared, %d differ" % (compared, failures))
sys.exit(1 if failures else 0)
