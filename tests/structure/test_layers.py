"""Checks the layers from the include lines of every C++ file: each folder includes only the folders
below it, no program includes another program, test code is included only by tests and benchmarks,
and every quoted include names a file from the project root.

Usage: test_layers.py [PROJECT_ROOT]"""

import os
import re
import sys

from projectfiles import cpp_files

LIBRARIES = ("scene/", "platform/", "sceneview/", "about/")
ALL = LIBRARIES + ("runtime/", "editor/", "tools/", "demo/", "packaging/", "tests/", "bench/")

# What the files of each folder may include; a file belongs to the longest folder that holds it.
MAY_INCLUDE = {
    "scene/": ("scene/",),
    # The library without Widgets that the command-line tool links.
    "platform/graphics/": ("scene/", "platform/graphics/"),
    "platform/system/": ("scene/", "platform/system/"),
    "platform/": ("scene/", "platform/"),
    "sceneview/": ("scene/", "platform/", "sceneview/"),
    "about/": ("scene/", "platform/", "sceneview/", "about/"),
    "runtime/": LIBRARIES + ("runtime/",),
    "editor/": LIBRARIES + ("editor/",),
    "tools/": LIBRARIES + ("tools/",),
    "demo/": LIBRARIES + ("demo/",),
    "packaging/": LIBRARIES + ("packaging/",),
    "tests/": tuple(f for f in ALL if f != "bench/"),
    "bench/": ALL,
}
TOP_FOLDERS = {folder.split("/")[0] for folder in MAY_INCLUDE}

INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]*)[">]')
# AUTOMOC writes these into the build tree, next to nothing in the sources.
MOC = re.compile(r"^[\w.-]+\.moc$")


def folder_of(path):
    matches = [f for f in MAY_INCLUDE if path.startswith(f)]
    return max(matches, key=len) if matches else None


def offences(root):
    """(file, line number, line, reason) for every include that breaks a rule, and the number of
    quoted includes read."""
    found = []
    read = 0
    for path in cpp_files(root):
        folder = folder_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                line = line.strip()
                if kind == "<":
                    if name.split("/")[0] in TOP_FOLDERS and "/" in name:
                        found.append((path, number, line, "the project's own headers are included with quotes"))
                    continue
                read += 1
                if MOC.match(name):
                    continue
                if folder is None:
                    found.append((path, number, line, "%s is in no folder of the layer table in %s"
                                  % (path, os.path.basename(__file__))))
                    continue
                if not os.path.isfile(os.path.join(root, name)):
                    found.append((path, number, line, "no file %s from the project root" % name))
                    continue
                allowed = MAY_INCLUDE[folder]
                if not name.startswith(allowed):
                    found.append((path, number, line, "%s may include only %s" % (folder, ", ".join(allowed))))
    return found, read


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".."))
    if not os.path.isdir(os.path.join(root, "scene")):
        print("%s is not the project root (no scene/ folder)" % root)
        return 1
    found, read = offences(root)
    for path, number, line, reason in found:
        print("%s:%d: %s: %s" % (path, number, line, reason))
    if read == 0:
        print("no quoted include found under %s" % root)
        return 1
    if found:
        print("%d include line(s) break the layering" % len(found))
        return 1
    print("%d include lines keep to the layers" % read)
    return 0


if __name__ == "__main__":
    sys.exit(main())
