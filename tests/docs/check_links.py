#!/usr/bin/env python3
"""Checks the relative links of Markdown files: every [text](target) and
[text]: target outside code must name a file or directory that exists, and
a #anchor must name a heading of the Markdown file it points into, as the
repository's web view makes anchors of headings (lower case, punctuation
dropped, blanks as hyphens, -1, -2 ... for repeats).

    check_links.py FILE.md...

Prints each broken link as FILE:LINE: TARGET: why, and exits 1 when there
is any."""
import os
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(([^()\s]+(?:\([^()\s]*\))?)(?:\s+\"[^\"]*\")?\)")
REFERENCE = re.compile(r"^\s*\[[^\]]+\]:\s*(\S+)")
FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"(`+).*?\1")


def lines_outside_code(path):
    """(number, text) of the lines outside fenced blocks, inline code blanked."""
    fenced = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if not fenced:
                yield number, INLINE_CODE.sub("", line)


def slug(heading):
    text = re.sub(r"<[^>]+>", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


_anchors = {}


def anchors(path):
    if path not in _anchors:
        seen = {}
        found = set()
        for _, line in lines_outside_code(path):
            m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not m:
                continue
            base = slug(m.group(1))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
        _anchors[path] = found
    return _anchors[path]


def check(path):
    broken = []
    for number, line in lines_outside_code(path):
        targets = [m.group(1) for m in LINK.finditer(line)]
        m = REFERENCE.match(line)
        if m:
            targets.append(m.group(1))
        for target in targets:
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # http:, https:, mailto: ...
            file_part, _, anchor = target.partition("#")
            linked = (os.path.normpath(os.path.join(os.path.dirname(path), file_part))
                      if file_part else path)
            if not os.path.exists(linked):
                broken.append((number, target, "no such file"))
            elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                broken.append((number, target, "no such heading"))
    for number, target, why in broken:
        print(f"{path}:{number}: {target}: {why}")
    return not broken


def main():
    ok = True
    for path in sys.argv[1:]:
        ok = check(path) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
