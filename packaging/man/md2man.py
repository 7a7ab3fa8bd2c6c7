#!/usr/bin/env python3
"""Turns one of our manual sources (a small Markdown subset) into a gzipped roff man page.

The subset: a first line "# NAME SECTION", "## HEADING" sections, paragraphs, "- " bullet items,
"term" lines followed by ": definition" lines (further paragraphs of a definition are indented by two
spaces), blocks indented by four spaces or fenced by ``` lines shown as typed (inside a definition
too), and **bold**, *italic* and `literal` spans. @VERSION@ is replaced by the given version.
"""

import argparse
import gzip
import os
import re
import sys


def escape(text):
    text = text.replace("\\", "\\e")
    # Hyphens in option names and paths must stay plain ASCII minus signs.
    text = text.replace("-", "\\-")
    # roff reads its input as Latin-1 unless told otherwise: other characters go as groff's \[uXXXX].
    return "".join(c if ord(c) < 128 else "\\[u%04X]" % ord(c) for c in text)


def inline(text):
    out = []
    pos = 0
    for m in re.finditer(r"\*\*(.+?)\*\*|`(.+?)`|\*(.+?)\*", text):
        out.append(escape(text[pos:m.start()]))
        bold = m.group(1) if m.group(1) is not None else m.group(2)
        if bold is not None:
            out.append("\\fB" + escape(bold) + "\\fR")
        else:
            out.append("\\fI" + escape(m.group(3)) + "\\fR")
        pos = m.end()
    out.append(escape(text[pos:]))
    line = "".join(out)
    # A line that starts with a dot or an apostrophe would be read as a request.
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def convert(source, version):
    lines = source.replace("@VERSION@", version).splitlines()
    title = lines[0][2:].split() if lines and lines[0].startswith("# ") else []
    if len(title) != 2:
        raise ValueError("the first line must be '# NAME SECTION'")
    name, section = title
    out = ['.TH "%s" "%s" "" "ZEM Desktop %s" "User Commands"' % (escape(name), section, escape(version))]
    paragraph = []
    in_block = False
    in_definition = False

    def flush():
        if paragraph:
            out.append(inline(" ".join(paragraph)))
            paragraph.clear()

    def literal(text):
        text = escape(text)
        return "\\&" + text if text.startswith((".", "'")) else text

    i = 1
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if stripped.startswith("```"):
            # A fenced block, its language named or not: shown as typed, at the definition's indent
            # when it belongs to one.
            flush()
            indent = len(line) - len(line.lstrip())
            out += [".IP", ".nf"] if in_definition else [".PP", ".RS 4", ".nf"]
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                out.append(literal(lines[i][indent:] if lines[i][:indent].isspace() else lines[i].lstrip()))
                i += 1
            out += [".fi"] if in_definition else [".fi", ".RE"]
            i += 1
            continue
        if in_definition and line.startswith("  ") and not line.startswith("    ") and not paragraph:
            # A further paragraph of the definition.
            out.append(".IP")
            paragraph.append(stripped)
            i += 1
            continue
        if line.startswith("    ") and not paragraph:
            if not in_block:
                out += [".PP", ".RS 4", ".nf"]
                in_block = True
            out.append(literal(line[4:]))
            i += 1
            continue
        if in_block and stripped:
            out += [".fi", ".RE"]
            in_block = False
        if not stripped:
            flush()
        elif line.startswith("## "):
            flush()
            in_definition = False
            out.append(".SH " + escape(stripped[3:].upper()))
        elif line.startswith("- "):
            flush()
            in_definition = False
            out.append(".IP \\(bu 2")
            paragraph.append(stripped[2:])
        elif not paragraph and i + 1 < len(lines) and lines[i + 1].startswith(": "):
            out += [".TP", inline(stripped)]
            in_definition = True
            i += 1
            paragraph.append(lines[i][2:].strip())
        else:
            if not paragraph and not line.startswith(" "):
                in_definition = False
            if not paragraph and not out[-1].startswith(".SH"):
                out.append(".PP")
            paragraph.append(stripped)
        i += 1
    flush()
    if in_block:
        out += [".fi", ".RE"]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("output", help="the man page, gzipped when the name ends in .gz")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        try:
            roff = convert(f.read(), args.version)
        except ValueError as e:
            sys.exit("%s: %s" % (args.source, e))
    data = roff.encode("utf-8")
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    if args.output.endswith(".gz"):
        # mtime 0 and no file name inside: the same source always gives the same bytes.
        with open(args.output, "wb") as raw:
            with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as gz:
                gz.write(data)
    else:
        with open(args.output, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
