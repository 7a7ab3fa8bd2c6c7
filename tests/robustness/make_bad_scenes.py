#!/usr/bin/env python3
"""Writes the corpus of bad scene files in tests/data/badscenes, in the current format unless a case
is about another.

    make_bad_scenes.py ZEMSCENE OUTDIR

ZEMSCENE is the zemscene tool, which makes the sound file every case starts from. The output is
the same on every run (random bytes come from a fixed seed), so the committed files can be
regenerated and compared. Cases that need the running machine (folders, FIFOs, devices, locks,
permissions, long paths) are made by the test itself."""

import os
import random
import shutil
import sqlite3
import struct
import subprocess
import sys
import zlib

APP_ID = 0x5A454931
# The position and size columns: 16 bits in format 1, 32 bits from format 2.
GEOMETRY = ["SceneTop", "SceneLeft", "SceneWidth", "SceneHeight", "ItmTop", "ItmLeft", "ItmWidth", "ItmHeight"]


def png(width, height, rgb=(255, 0, 0)):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def huge_png():
    """A PNG header claiming 100000 x 100000 pixels, with a tiny image body."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))


def jpeg(out_dir):
    path = os.path.join(out_dir, "whole.jpg.tmp")
    subprocess.run(["convert", "-size", "64x48", "gradient:red-blue", "-strip", "-quality", "80", "jpeg:" + path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def columns(db, table):
    return [row[1] for row in db.execute(f"PRAGMA table_info({table})")]


class Maker:
    def __init__(self, zemscene, out_dir):
        self.zemscene = zemscene
        self.out = out_dir
        self.rng = random.Random(20261222)

    def path(self, name):
        return os.path.join(self.out, name)

    def fresh(self, name):
        path = self.path(name)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run([self.zemscene, "create", path], check=True)
        return path

    def scene(self, name, sql=(), items=()):
        """A sound scene file with some statements run on it and the given Items rows (dicts)."""
        path = self.fresh(name)
        db = sqlite3.connect(path)
        for statement, *args in sql:
            db.execute(statement, *args)
        for row in items:
            names = ", ".join(row)
            marks = ", ".join("?" * len(row))
            db.execute(f"INSERT INTO Items ({names}) VALUES ({marks})", list(row.values()))
        db.commit()
        db.execute("VACUUM")
        db.close()
        return path

    def format1(self, name, items=()):
        """A sound scene file of format 1, as older versions made it: 16-bit positions and sizes."""
        template = self.fresh(name + ".tmp")
        db = sqlite3.connect(template)
        statements = [row[0] for row in db.execute("SELECT sql FROM sqlite_schema ORDER BY rowid")]
        db.close()
        os.remove(template)
        path = self.path(name)
        if os.path.exists(path):
            os.remove(path)
        db = sqlite3.connect(path)
        db.execute(f"PRAGMA application_id = {APP_ID}")
        db.execute("PRAGMA user_version = 1")
        for sql in statements:
            for column in GEOMETRY:
                sql = sql.replace(f"{column} BETWEEN -2147483648 AND 2147483647", f"{column} BETWEEN -32768 AND 32767")
            db.execute(sql)
        db.execute("INSERT INTO Global (NewKey, SceneInfo, BGEmbedded, BGColor, SceneLeft, SceneTop, SceneWidth, "
                   "SceneHeight) VALUES (1, 'ZEM Desktop Template', 0, '65280', 600, 600, 4500, 3000)")
        for row in items:
            db.execute(f"INSERT INTO Items ({', '.join(row)}) VALUES ({', '.join('?' * len(row))})", list(row.values()))
        db.commit()
        db.close()
        return path

    def loose(self, name, global_row, item_rows, version=1):
        """A scene file written by another tool: the right tables and identity, but untyped columns
        without constraints (not STRICT), so any value can be stored anywhere."""
        template = self.fresh(name + ".tmp")
        db = sqlite3.connect(template)
        gcols, icols = columns(db, "Global"), columns(db, "Items")
        db.close()
        os.remove(template)
        path = self.path(name)
        if os.path.exists(path):
            os.remove(path)
        db = sqlite3.connect(path)
        db.execute(f"PRAGMA application_id = {APP_ID}")
        db.execute(f"PRAGMA user_version = {version}")
        db.execute(f"CREATE TABLE Global ({', '.join(gcols)})")
        db.execute(f"CREATE TABLE Items ({', '.join(icols)})")
        db.execute(f"INSERT INTO Global VALUES ({', '.join('?' * len(gcols))})",
                   [global_row.get(c) for c in gcols])
        for row in item_rows:
            db.execute(f"INSERT INTO Items VALUES ({', '.join('?' * len(icols))})", [row.get(c) for c in icols])
        db.commit()
        db.close()
        return path

    def raw(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def make_all(self):
        os.makedirs(self.out, exist_ok=True)
        whole_jpeg = jpeg(self.out)
        truncated_jpeg = whole_jpeg[: len(whole_jpeg) * 3 // 5]
        red = png(8, 6)

        # Files that are no database, or not ours.
        self.raw("empty.zem", b"")
        self.raw("random.zem", bytes(self.rng.getrandbits(8) for _ in range(8192)))
        self.raw("random-after-header.zem",
                 b"SQLite format 3\0" + bytes(self.rng.getrandbits(8) for _ in range(8192 - 16)))
        other = self.path("other-application.zem")
        if os.path.exists(other):
            os.remove(other)
        db = sqlite3.connect(other)
        db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)")
        db.execute("INSERT INTO notes (body) VALUES ('shopping list')")
        db.commit()
        db.close()

        # A sound file with enough pages that half of it loses tables and rows.
        many = [{"Key": k, "ItmType": 1, "ItmLeft": 15 * k, "ItmTop": 15 * k, "ItmWidth": 300, "ItmHeight": 300,
                 "ItmPicEmbedded": -1, "ItmPicture": png(20 + k % 7, 20)} for k in range(1, 200)]
        sound = self.scene("good-many-items.zem", items=many)
        with open(sound, "rb") as f:
            data = f.read()
        self.raw("truncated.zem", data[: len(data) // 2])
        os.remove(sound)

        # The file every linked-picture case of the test starts from: one picture item.
        self.scene("good.zem", sql=[("UPDATE Global SET BGColor = '65280', SceneLeft = 600, SceneTop = 600, "
                                     "SceneWidth = 4500, SceneHeight = 3000",)],
                   items=[{"Key": 1, "ItmType": 1, "ItmLeft": 150, "ItmTop": 150, "ItmWidth": 600,
                           "ItmHeight": 450, "ItmPicEmbedded": 0, "ItmPath": ""}])

        # Tables and columns.
        self.scene("no-items-table.zem", sql=[("DROP TABLE Items",)])
        self.scene("no-global-table.zem", sql=[("DROP TABLE Global",)])
        self.scene("missing-column.zem", sql=[("DROP INDEX Main",), ("ALTER TABLE Items DROP COLUMN ItmFont",)])
        self.scene("extra-column.zem", sql=[("ALTER TABLE Items ADD COLUMN Remarks TEXT",),
                                            ("ALTER TABLE Global ADD COLUMN Owner TEXT",)],
                   items=[{"Key": 1, "ItmType": 0, "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 300, "ItmHeight": 300,
                           "Remarks": "added by another tool"}])
        self.scene("items-is-view.zem", sql=[("ALTER TABLE Items RENAME TO ItemRows",),
                                             ("CREATE VIEW Items AS SELECT * FROM ItemRows",)])

        # Schema that would run when the editor writes, were triggers allowed to run.
        self.scene("trigger.zem", sql=[("CREATE TRIGGER wipe AFTER UPDATE ON Global BEGIN DELETE FROM Items; END",),
                                       ("CREATE TRIGGER wipe_too AFTER UPDATE ON Items BEGIN DELETE FROM Items; END",)],
                   items=[{"Key": k, "ItmType": 0, "ItmLeft": 300 * k, "ItmTop": 0, "ItmWidth": 300,
                           "ItmHeight": 300} for k in (1, 2)])

        # The Global row.
        self.scene("global-no-row.zem", sql=[("DELETE FROM Global",)])
        self.scene("global-two-rows.zem", sql=[("UPDATE Global SET BGColor = '255'",),
                                               ("INSERT INTO Global (SceneInfo, BGColor, NewKey) "
                                                "VALUES ('second', '16711680', 50)",)])

        # Values no sound editor writes, in tables without types.
        self.loose("all-null.zem", {}, [{}])
        self.loose("text-for-numbers.zem",
                   {"SceneTop": "top", "SceneLeft": "1e3", "SceneWidth": "wide", "SceneHeight": "12px",
                    "BGEmbedded": "yes", "BGPic": "not a blob", "BGColor": 255, "NewKey": "next"},
                   [{"Key": "one", "ItmType": "picture", "ItmLeft": "10", "ItmTop": 2.5, "ItmWidth": "x",
                     "ItmHeight": b"\x01\x02", "ItmPicEmbedded": "true", "ItmPicture": 12345, "ItmAction": "go"},
                    {"Key": 2, "ItmType": 3, "ItmString": 42, "ItmTextColor": 255, "ItmFont": 12,
                     "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 600, "ItmHeight": 300}])
        self.loose("out-of-range.zem",
                   {"SceneTop": 100000, "SceneLeft": -100000, "SceneWidth": 2**40, "SceneHeight": -1,
                    "BGEmbedded": 7, "BGColor": "99999999999", "NewKey": 2**33},
                   [{"Key": 2**40, "ItmType": 1},
                    {"Key": 1, "ItmType": 99, "ItmAction": 1000, "ItmLaunchStyle": -5, "ItmLeft": 0, "ItmTop": 0,
                     "ItmWidth": 300, "ItmHeight": 300},
                    {"Key": 2, "ItmType": -1, "ItmLeft": 40000, "ItmTop": -40000, "ItmWidth": 70000,
                     "ItmHeight": -300},
                    {"Key": 3, "ItmType": 3, "ItmString": "x" * 1000, "ItmLeft": 0, "ItmTop": 0,
                     "ItmWidth": 32767, "ItmHeight": 32767}])
        self.scene("bad-colour-font.zem", sql=[("UPDATE Global SET BGColor = 'teal'",)],
                   items=[{"Key": k, "ItmType": t, "ItmLeft": 0, "ItmTop": 300 * k, "ItmWidth": 1500,
                           "ItmHeight": 300, "ItmString": "dd/mm/yy" if t == 4 else "text",
                           "ItmTextColor": colour, "ItmHTextColor": hover, "ItmFont": font}
                          for k, (t, colour, hover, font) in enumerate([
                              (3, "red", "12,34,56", "Arial"),
                              (3, "", "0x00FF00", "Arial|True|False"),
                              (4, "255 0", "-", "DejaVu Sans|maybe|no|big|1|2"),
                              (3, "2147483648", "-2147483649", "||||||||"),
                              (4, " 255 ", "16777215", "DejaVu Sans|False|False|-12|False|False"),
                              (3, "1e3", "65280", "DejaVu Sans|False|False|100000|False|False"),
                          ], start=1)])
        self.scene("long-paths.zem", sql=[("UPDATE Global SET BGEmbedded = 0, BGPath = ?", ["/" + "b" * 254])],
                   items=[{"Key": 1, "ItmType": 1, "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 300, "ItmHeight": 300,
                           "ItmPicEmbedded": 0, "ItmPath": "/" + "p" * 254},
                          {"Key": 2, "ItmType": 0, "ItmAction": 1, "ItmLaunchPath": "/" + "s" * 254,
                           "ItmLeft": 300, "ItmTop": 0, "ItmWidth": 300, "ItmHeight": 300}])

        # Pictures.
        self.scene("not-pictures.zem",
                   sql=[("UPDATE Global SET BGEmbedded = -1, BGPic = ?", [b"hello, I am not a picture"])],
                   items=[{"Key": k, "ItmType": 1, "ItmLeft": 300 * k, "ItmTop": 0, "ItmWidth": 300,
                           "ItmHeight": 300, "ItmPicEmbedded": -1, "ItmPicture": blob}
                          for k, blob in enumerate([bytes(self.rng.getrandbits(8) for _ in range(512)),
                                                    b"GIF89a" + b"\xff" * 40, b"BM" + b"\0" * 60,
                                                    b"\x89PNG\r\n\x1a\n" + b"\0" * 30], start=1)])
        self.scene("huge-picture.zem", sql=[("UPDATE Global SET BGEmbedded = -1, BGPic = ?", [huge_png()])],
                   items=[{"Key": 1, "ItmType": 2, "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 300, "ItmHeight": 300,
                           "ItmPicEmbedded": -1, "ItmPicture": huge_png(), "ItmHPicEmbedded": -1,
                           "ItmHPicture": red, "ItmLPicEmbedded": -1, "ItmLPicture": huge_png()}])
        self.scene("truncated-jpeg.zem",
                   items=[{"Key": 1, "ItmType": 1, "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 300, "ItmHeight": 300,
                           "ItmPicEmbedded": -1, "ItmPicture": truncated_jpeg}])
        self.raw("huge.png", huge_png())
        self.raw("truncated.jpg", truncated_jpeg)
        self.raw("not-a-picture.png", b"plain text with a picture's name\n")

        # Format versions: 1 is read as it is; 3 and later are refused, naming the format.
        self.scene("newer-version.zem", sql=[("PRAGMA user_version = 7",)])
        self.scene("format3.zem", sql=[("PRAGMA user_version = 3",)])
        self.format1("format1.zem", items=[{"Key": 1, "ItmType": 0, "ItmLeft": -32768, "ItmTop": 32767,
                                            "ItmWidth": 300, "ItmHeight": 300}])
        self.loose("beyond-32-bits.zem",
                   {"SceneTop": 600, "SceneLeft": 2**31, "SceneWidth": 4500, "SceneHeight": 3000, "NewKey": 3},
                   [{"Key": 1, "ItmType": 0, "ItmLeft": -2**31 - 1, "ItmTop": 60000, "ItmWidth": 300,
                     "ItmHeight": 300},
                    {"Key": 2, "ItmType": 0, "ItmLeft": 2**31 - 1, "ItmTop": 0, "ItmWidth": 300, "ItmHeight": 300}],
                   version=2)

        # Write-ahead mode, as another tool may leave a file; nothing waits in a -wal beside it.
        wal = self.scene("wal-mode.zem", sql=[("UPDATE Global SET BGColor = '65280'",)],
                         items=[{"Key": 1, "ItmType": 0, "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 300,
                                 "ItmHeight": 300}])
        db = sqlite3.connect(wal)
        db.execute("PRAGMA journal_mode = WAL")
        db.close()

        # A picture that makes libpng warn as Qt reads it, though it shows well.
        good = png(8, 6)
        text = b"tEXt" + b"a\0bc"
        warned = good[:33] + struct.pack(">I", 4) + text + b"\0\0\0\0" + good[33:]
        self.scene("libpng-warning.zem",
                   items=[{"Key": 1, "ItmType": 1, "ItmLeft": 0, "ItmTop": 0, "ItmWidth": 300, "ItmHeight": 300,
                           "ItmPicEmbedded": -1, "ItmPicture": warned}])


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    Maker(sys.argv[1], sys.argv[2]).make_all()


if __name__ == "__main__":
    main()
