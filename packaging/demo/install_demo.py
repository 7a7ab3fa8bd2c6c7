#!/usr/bin/env python3
"""Makes the installed copies of the demo scenes: the built scenes name their pictures and each
other by absolute paths in the build folder, and the installed ones must name the installed files.

Every text value of a scene that is a path into the build folder is moved into the installed folder;
the scenes and every file they name are written, so rewritten, into the output folder."""

import argparse
import glob
import os
import shutil
import sqlite3
import sys


def text_columns(con):
    for (table,) in con.execute("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"):
        for row in con.execute("SELECT name, type FROM pragma_table_info(?)", (table,)):
            if row[1].upper() == "TEXT":
                yield table, row[0]


def rewrite(scene, built, installed):
    """Moves the paths of one scene copy; returns the built files they named."""
    named = set()
    con = sqlite3.connect(scene)
    try:
        with con:
            for table, column in text_columns(con):
                q_table, q_column = '"%s"' % table.replace('"', '""'), '"%s"' % column.replace('"', '""')
                rows = con.execute("SELECT rowid, %s FROM %s WHERE substr(%s, 1, ?) = ?" % (q_column, q_table, q_column),
                                   (len(built) + 1, built + "/")).fetchall()
                for rowid, value in rows:
                    named.add(value)
                    con.execute("UPDATE %s SET %s = ? WHERE rowid = ?" % (q_table, q_column),
                                (installed + value[len(built):], rowid))
    finally:
        con.close()
    return named


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("built", help="the folder the demo was generated in")
    parser.add_argument("installed", help="the folder the installed scenes will be in, as they name it")
    parser.add_argument("output", help="where to write the installed copies")
    args = parser.parse_args()
    built = os.path.abspath(args.built)
    scenes = sorted(glob.glob(os.path.join(built, "*.zem")))
    if not scenes:
        sys.exit("install_demo: no scenes in %s" % built)
    if os.path.isdir(args.output):
        shutil.rmtree(args.output)
    os.makedirs(args.output)
    named = set()
    for scene in scenes:
        copy = os.path.join(args.output, os.path.basename(scene))
        shutil.copyfile(scene, copy)
        named |= rewrite(copy, built, args.installed.rstrip("/"))
    for path in sorted(named):
        if path.endswith(".zem") and os.path.dirname(path) == built:
            continue
        if not os.path.isfile(path):
            sys.exit("install_demo: %s names %s, which is not there" % (built, path))
        target = os.path.join(args.output, os.path.relpath(path, built))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(path, target)
    for name in sorted(os.listdir(args.output)):
        print(name)


if __name__ == "__main__":
    main()
