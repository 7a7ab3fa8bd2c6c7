"""Checks that every C++ source and header of the project is formatted as the root .clang-format says.

Usage: check_format.py [PROJECT_ROOT]
The clang-format program is $ZEM_CLANG_FORMAT, or else clang-format-14 (what CI uses) or
clang-format on PATH."""

import os
import re
import shutil
import subprocess
import sys

from projectfiles import cpp_files

VIOLATION = re.compile(r"^(.+?):\d+:\d+: (?:error|warning): code should be clang-formatted")


def clang_format():
    named = os.environ.get("ZEM_CLANG_FORMAT")
    if named:
        return shutil.which(named)
    return shutil.which("clang-format-14") or shutil.which("clang-format")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".."))
    program = clang_format()
    if not program:
        print("clang-format not found; scripts/setup-deps.sh installs it")
        return 1
    files = cpp_files(root)
    if not files:
        print("no C++ files under %s" % root)
        return 1
    r = subprocess.run([program, "--dry-run", "--Werror", "--style=file"] + files, cwd=root,
                       capture_output=True, text=True)
    bad = sorted({m.group(1) for m in map(VIOLATION.match, r.stderr.splitlines()) if m})
    if r.returncode != 0 or bad:
        sys.stdout.write(r.stderr)
        if bad:
            print("%d file(s) differ from .clang-format; `clang-format -i` formats them:" % len(bad))
            for path in bad:
                print("  " + path)
        else:
            print("%s ended with %d" % (program, r.returncode))
        return 1
    print("%d files formatted as .clang-format says (%s)" % (len(files), program))
    return 0


if __name__ == "__main__":
    sys.exit(main())
