"""zemscene as users script it: new files read back with Python's sqlite3, the constraints the
file itself enforces, check and dump on small files, upgrades of format-1 files, files in
write-ahead mode, names that are not UTF-8, and time/date patterns under several locales."""

import hashlib
import json
import os
import random
import shutil
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

ZEMSCENE = None

GLOBAL_COLUMNS = ["SceneInfo", "BGEmbedded", "BGPic", "SceneTop", "SceneLeft", "SceneWidth",
                  "SceneHeight", "BGColor", "BGPath", "NewKey"]
ITEM_COLUMNS = ["ItmTop", "ItmLeft", "ItmWidth", "ItmHeight", "Key", "ItmTooltip", "ItmType",
                "ItmAction", "ItmPicEmbedded", "ItmPicture", "ItmPath", "ItmString",
                "ItmHPicEmbedded", "ItmHPicture", "ItmHPath", "ItmLPicEmbedded", "ItmLPicture",
                "ItmLPath", "ItmTextColor", "ItmHTextColor", "ItmFont", "ItmLaunchPath",
                "ItmLaunchParams", "ItmLaunchStyle", "ItmPassword"]


GEOMETRY = ["SceneTop", "SceneLeft", "SceneWidth", "SceneHeight", "ItmTop", "ItmLeft", "ItmWidth", "ItmHeight"]


def run(*args, env=None):
    return subprocess.run([ZEMSCENE, *args], capture_output=True, text=True, timeout=120, env=env)


def run_bytes(*args):
    """For file names that are not UTF-8: arguments and output as bytes."""
    return subprocess.run([os.fsencode(ZEMSCENE), *args], capture_output=True, timeout=120)


def make_format1(file):
    """A new scene file of format 1, as older versions made them: 16-bit positions and sizes."""
    template = file + ".template"
    subprocess.run([ZEMSCENE, "create", template], check=True)
    db = sqlite3.connect(template)
    statements = [row[0] for row in db.execute("SELECT sql FROM sqlite_schema ORDER BY rowid")]
    db.close()
    os.remove(template)
    db = sqlite3.connect(file, isolation_level=None)
    db.execute("PRAGMA application_id = 1514490161")
    db.execute("PRAGMA user_version = 1")
    for sql in statements:
        for column in GEOMETRY:
            sql = sql.replace("%s BETWEEN -2147483648 AND 2147483647" % column, "%s BETWEEN -32768 AND 32767" % column)
        db.execute(sql)
    db.execute("INSERT INTO Global (NewKey, SceneInfo, BGEmbedded) VALUES (1, 'ZEM Desktop Template', 0)")
    db.close()


def png(width, height):
    """A small, valid PNG made here, so the test needs no picture files."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + b"\xff\x80\x00" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class ZemsceneTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def new_scene(self, name="scene.zem"):
        file = self.path(name)
        result = run("create", file)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return file

    def connect(self, file):
        db = sqlite3.connect(file, isolation_level=None)
        self.addCleanup(db.close)
        return db

    def test_new_file_reads_back(self):
        db = self.connect(self.new_scene())
        self.assertEqual(db.execute("PRAGMA application_id").fetchone(), (1514490161,))
        self.assertEqual(db.execute("PRAGMA user_version").fetchone(), (2,))
        self.assertEqual(db.execute("PRAGMA journal_mode").fetchone(), ("delete",))
        self.assertEqual([r[1] for r in db.execute("PRAGMA table_info(Global)")], GLOBAL_COLUMNS)
        self.assertEqual([r[1] for r in db.execute("PRAGMA table_info(Items)")], ITEM_COLUMNS)
        strict = {r[1]: r[5] for r in db.execute("PRAGMA table_list") if r[0] == "main"}
        self.assertEqual(strict["Global"], 1)
        self.assertEqual(strict["Items"], 1)
        self.assertEqual(db.execute("PRAGMA index_list(Items)").fetchall()[0][1:3], ("Main", 1))
        self.assertEqual(db.execute("PRAGMA index_info(Main)").fetchall()[0][2], "Key")
        # One Global row: NewKey 1, SceneInfo "ZEM Desktop Template", BGEmbedded False, all else Null.
        rows = db.execute("SELECT * FROM Global").fetchall()
        self.assertEqual(rows, [("ZEM Desktop Template", 0, None, None, None, None, None, None, None, 1)])
        self.assertEqual(db.execute("SELECT count(*) FROM Items").fetchone(), (0,))
        # No default anywhere: a row with only Key holds Null in every other field.
        db.execute("INSERT INTO Items (Key) VALUES (1)")
        self.assertEqual(db.execute("SELECT * FROM Items").fetchone(), (None,) * 4 + (1,) + (None,) * 20)

    def test_file_refuses_what_the_layout_forbids(self):
        db = self.connect(self.new_scene())
        db.execute("INSERT INTO Items (Key) VALUES (1)")
        refused = {
            "row without Key": "INSERT INTO Items (ItmType) VALUES (1)",
            "duplicate Key": "INSERT INTO Items (Key) VALUES (1)",
            "empty SceneInfo": "UPDATE Global SET SceneInfo = ''",
            "256-character ItmPath": "INSERT INTO Items (Key, ItmPath) VALUES (2, '%s')" % ("p" * 256),
            "ItmTop beyond 32 bits": "INSERT INTO Items (Key, ItmTop) VALUES (3, 2147483648)",
            "ItmType 40000": "INSERT INTO Items (Key, ItmType) VALUES (7, 40000)",
            "flag that is neither -1 nor 0": "INSERT INTO Items (Key, ItmPicEmbedded) VALUES (4, 1)",
            "text in a number field": "INSERT INTO Items (Key, ItmLeft) VALUES (5, 'left')",
            "21-character colour": "UPDATE Global SET BGColor = '%s'" % ("1" * 21),
            "Key beyond 32 bits": "INSERT INTO Items (Key) VALUES (2147483648)",
        }
        for name, sql in refused.items():
            with self.subTest(name):
                with self.assertRaises(sqlite3.IntegrityError):
                    db.execute(sql)
        accepted = [
            "UPDATE Global SET SceneInfo = NULL",
            "INSERT INTO Items (Key, ItmPath, ItmTooltip, ItmTop) VALUES (6, '%s', '', -32768)" % ("p" * 255),
            "INSERT INTO Items (Key, ItmLeft, ItmWidth) VALUES (8, 40000, -2147483648)",
            "UPDATE Global SET SceneLeft = 60000, SceneWidth = 2147483647",
        ]
        for sql in accepted:
            db.execute(sql)
        self.assertEqual(db.execute("SELECT count(*) FROM Items").fetchone(), (3,))

    def test_create_never_replaces_a_file(self):
        file = self.path("precious.zem")
        with open(file, "wb") as f:
            f.write(b"not a scene, and it must stay exactly as it is\n")
        before = open(file, "rb").read()
        result = run("create", file)
        self.assertEqual(result.returncode, 1)
        self.assertIn('"%s" already exists' % file, result.stderr)
        self.assertEqual(open(file, "rb").read(), before)
        self.assertEqual(os.listdir(self.tmp.name), ["precious.zem"])
        # Nor anything SQLite would take for the new file's journal: a file with data, or a FIFO (under
        # the run's timeout, should it block).
        journal = self.path("new.zem-journal")
        with open(journal, "wb") as f:
            f.write(b"another program's data")
        result = run("create", self.path("new.zem"))
        self.assertEqual(result.returncode, 1)
        self.assertIn('"%s" is already there' % journal, result.stderr)
        self.assertEqual(open(journal, "rb").read(), b"another program's data")
        os.remove(journal)
        os.mkfifo(journal)
        result = run("create", self.path("new.zem"))
        self.assertEqual(result.returncode, 1)
        self.assertTrue(stat.S_ISFIFO(os.lstat(journal).st_mode))
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["new.zem-journal", "precious.zem"])

    def test_usage(self):
        self.assertEqual(run("--version").stdout.strip().split(" ")[0], "zemscene")
        self.assertIn("create PATH", run("--help").stdout)
        for args in [(), ("frobnicate",), ("create",), ("check", "a", "b"), ("upgrade",), ("format",),
                     ("format", "d", "yesterday"), ("format", "d", "--locale")]:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith("zemscene: "), result.stderr)
                self.assertEqual(result.stdout, "")

    def make_small_scene(self):
        """A scene with one of each picture outcome, written as another tool would."""
        file = self.new_scene("small.zem")
        good = self.path("good.png")
        with open(good, "wb") as f:
            f.write(png(4, 3))
        missing = self.path("missing.png")
        db = self.connect(file)
        db.execute("UPDATE Global SET BGEmbedded = 0, BGPath = ?", (missing,))
        insert = "INSERT INTO Items (Key, ItmType, ItmPicEmbedded, ItmPicture, ItmPath, " \
                 "ItmHPicEmbedded, ItmHPicture, ItmHPath, ItmString) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        db.execute(insert, (3, 2, -1, png(2, 2), None, -1, b"GIF89a but no more", None, None))
        db.execute(insert, (1, 1, 0, None, missing, None, None, None, None))
        db.execute(insert, (2, 1, 0, b"", good, None, None, None, None))
        # A Text item: any old picture path in it is never shown, so never reported.
        db.execute(insert, (4, 3, 0, None, missing, None, None, None, "Hello"))
        db.close()
        return file, missing

    def test_check(self):
        result = run("check", self.new_scene())
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

        file, missing = self.make_small_scene()
        result = run("check", file)
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 3, result.stdout)
        self.assertTrue(lines[0].startswith('Background: BGPath "%s" names no readable picture' % missing))
        self.assertTrue(lines[1].startswith('Item with Key 1: ItmPath "%s" names no readable picture' % missing))
        self.assertTrue(lines[2].startswith("Item with Key 3: the embedded picture in ItmHPicture cannot be shown"))

    def test_check_reports_schema_and_malformed_values(self):
        file = self.new_scene("broken.zem")
        db = self.connect(file)
        db.execute("ALTER TABLE Items DROP COLUMN ItmFont")
        db.execute("ALTER TABLE Items DROP COLUMN ItmPassword")
        db.close()
        result = run("check", file)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            '"%s" is not a complete scene file:' % file,
            "Table Items has no column ItmFont.",
            "Table Items has no column ItmPassword."])

        # Written by a tool without types or constraints: wrong values are reported, never read as 0.
        loose = self.path("loose.zem")
        db = self.connect(loose)
        db.execute("PRAGMA application_id = 1514490161")
        db.execute("PRAGMA user_version = 1")
        db.execute("CREATE TABLE Global (%s)" % ", ".join(GLOBAL_COLUMNS))
        db.execute("CREATE TABLE Items (%s)" % ", ".join(ITEM_COLUMNS))
        db.execute("INSERT INTO Global (NewKey, SceneTop) VALUES (1, 99999)")
        db.execute("INSERT INTO Items (Key, ItmLeft) VALUES (8, 'left')")
        db.close()
        result = run("check", loose)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            "Global: SceneTop holds a value of the wrong type or out of range.",
            "Item with Key 8: ItmLeft holds a value of the wrong type or out of range."])
        dumped = json.loads(run("dump", loose).stdout)
        self.assertEqual(dumped["items"][0]["ItmLeft"], None)
        self.assertEqual(dumped["items"][0]["malformed"], ["ItmLeft"])

    def test_check_refuses_what_is_not_a_scene(self):
        other = self.path("other.db")
        sqlite3.connect(other).execute("CREATE TABLE t (x)").connection.close()
        for file, line in [(other, '"%s" is not a ZEM Desktop scene file.' % other),
                           (self.path("none.zem"), '"%s" does not exist.' % self.path("none.zem")),
                           (self.tmp.name, '"%s" is a folder, not a scene file.' % self.tmp.name)]:
            with self.subTest(file=file):
                result = run("check", file)
                self.assertEqual((result.returncode, result.stdout), (1, line + "\n"))

    def test_dump(self):
        file, missing = self.make_small_scene()
        result = run("dump", file)
        self.assertEqual(result.returncode, 0, result.stderr)
        dumped = json.loads(result.stdout)
        self.assertEqual(dumped["file"], file)
        self.assertEqual(sorted(dumped["global"]), sorted(GLOBAL_COLUMNS))
        self.assertEqual(dumped["global"]["BGEmbedded"], False)
        self.assertEqual(dumped["global"]["BGPath"], missing)
        self.assertIsNone(dumped["global"]["BGPic"])
        self.assertEqual([item["Key"] for item in dumped["items"]], [1, 2, 3, 4])
        for item in dumped["items"]:
            self.assertEqual(sorted(item), sorted(ITEM_COLUMNS))
        three = dumped["items"][2]
        self.assertEqual(three["ItmPicEmbedded"], True)
        picture = png(2, 2)
        self.assertEqual(three["ItmPicture"], {"bytes": len(picture), "format": "png",
                                               "sha256": hashlib.sha256(picture).hexdigest()})
        self.assertEqual(three["ItmHPicture"]["format"], "gif")
        self.assertEqual(dumped["items"][1]["ItmPicture"],
                         {"bytes": 0, "format": None, "sha256": hashlib.sha256(b"").hexdigest()})
        self.assertIsNone(dumped["items"][0]["ItmPicture"])
        self.assertEqual(dumped["items"][3]["ItmString"], "Hello")

    def rows(self, file):
        db = self.connect(file)
        tables = {}
        for table in ("Global", "Items"):
            tables[table] = db.execute("SELECT rowid, *, typeof(%s) FROM %s ORDER BY rowid"
                                       % (GEOMETRY[0] if table == "Global" else "ItmTop", table)).fetchall()
        db.close()
        return tables

    def test_upgrade(self):
        file = self.path("old.zem")
        make_format1(file)
        db = self.connect(file)
        db.execute("ALTER TABLE Items ADD COLUMN Remarks TEXT")
        db.execute("UPDATE Global SET SceneLeft = -32768, SceneWidth = 32767, BGPic = x''")
        db.execute("INSERT INTO Items (rowid, Key, ItmLeft, ItmPicture, Remarks) VALUES (5, 2, 100, ?, 'mine')",
                   (png(2, 2),))
        db.execute("INSERT INTO Items (rowid, Key, ItmTop) VALUES (3, 1, -32768)")
        with self.assertRaises(sqlite3.IntegrityError):
            db.execute("UPDATE Items SET ItmLeft = 40000")
        db.close()
        before = self.rows(file)
        dumped = run("dump", file).stdout
        self.assertEqual(run("check", file).returncode, 0)

        result = run("upgrade", file)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertEqual(self.rows(file), before)
        self.assertEqual(run("dump", file).stdout, dumped)
        db = self.connect(file)
        self.assertEqual(db.execute("PRAGMA user_version").fetchone(), (2,))
        self.assertEqual(db.execute("PRAGMA application_id").fetchone(), (1514490161,))
        db.execute("UPDATE Items SET ItmLeft = 40000 WHERE Key = 1")
        self.assertEqual(db.execute("PRAGMA index_list(Items)").fetchall()[0][1:3], ("Main", 1))
        db.close()
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["old.zem"])
        # Once is enough: a file of the current format is left as it is.
        unchanged = open(file, "rb").read()
        self.assertEqual(run("upgrade", file).returncode, 0)
        self.assertEqual(open(file, "rb").read(), unchanged)

        newer = self.new_scene("newer.zem")
        self.connect(newer).execute("PRAGMA user_version = 3")
        for target, says in [(newer, "newer version of ZEM Desktop (format 3)"), (self.path("none.zem"),
                                                                                 "does not exist")]:
            with self.subTest(target=target):
                result = run("upgrade", target)
                self.assertEqual(result.returncode, 1)
                self.assertIn(says, result.stderr)
                self.assertEqual(result.stdout, "")

        # What the new tables would change is refused, and the file stays as it was.
        refused = self.path("refused.zem")
        make_format1(refused)
        db = self.connect(refused)
        db.execute("CREATE TRIGGER t AFTER INSERT ON Items BEGIN SELECT 1; END")
        db.close()
        original = open(refused, "rb").read()
        result = run("upgrade", refused)
        self.assertEqual(result.returncode, 1)
        self.assertIn('"%s" cannot be upgraded to format 2: its table Items has triggers (t)' % refused,
                      result.stderr)
        self.assertEqual(open(refused, "rb").read(), original)

    def test_stopped_upgrade_is_named_and_finished_by_the_next(self):
        """An upgrade stopped by SIGKILL at another moment each time: what check says of the file left
        names the upgrade, and the next upgrade brings every row across."""
        file = self.path("large.zem")
        make_format1(file)
        db = self.connect(file)
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                   "INSERT INTO Items (Key, ItmLeft, ItmTooltip) SELECT i, i % 30000, 'Item ' || i FROM n")
        db.close()
        with open(file, "rb") as f:
            original = f.read()
        start = time.monotonic()
        self.assertEqual(run("upgrade", file).returncode, 0)
        took = time.monotonic() - start
        rng = random.Random(13)
        interrupted = 0
        for _ in range(6):
            with open(file, "wb") as f:
                f.write(original)
            upgrading = subprocess.Popen([ZEMSCENE, "upgrade", file], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.1, 0.9) * took)
            upgrading.kill()
            upgrading.wait(timeout=120)
            # Stopped before its first write, it leaves the file as it was, which is sound.
            checked = run("check", file)
            if checked.returncode != 0:
                interrupted += 1
                self.assertIn('"zemscene upgrade" stopped in the middle of upgrading it', checked.stdout)
            self.assertEqual(run("upgrade", file).returncode, 0)
            db = self.connect(file)
            self.assertEqual(db.execute("SELECT count(*) FROM Items NOT INDEXED").fetchone(), (40000,))
            self.assertEqual(db.execute("PRAGMA user_version").fetchone(), (2,))
            db.close()
            self.assertEqual(sorted(os.listdir(self.tmp.name)), ["large.zem"])
        self.assertGreater(interrupted, 0, "no run was stopped in the middle")

    def test_both_formats_are_read(self):
        old = self.path("format1.zem")
        make_format1(old)
        new = self.new_scene("format2.zem")
        for file, value in [(old, 32767), (new, 2147483647)]:
            with self.subTest(file=file):
                db = self.connect(file)
                db.execute("UPDATE Global SET SceneLeft = ?", (value,))
                db.execute("INSERT INTO Items (Key, ItmWidth) VALUES (1, ?)", (value,))
                db.close()
                self.assertEqual(run("check", file).returncode, 0)
                dumped = json.loads(run("dump", file).stdout)
                self.assertEqual(dumped["global"]["SceneLeft"], value)
                self.assertEqual(dumped["items"][0]["ItmWidth"], value)

    def wal_scene(self, name, pending):
        """A scene that another tool switched to write-ahead mode, with changes waiting in -wal or not."""
        file = self.new_scene(name)
        db = sqlite3.connect(file, isolation_level=None)
        db.execute("PRAGMA journal_mode = WAL")
        db.execute("PRAGMA wal_autocheckpoint = 0")
        db.execute("INSERT INTO Items (Key, ItmString) VALUES (1, 'in the wal')")
        if pending:
            # A copy taken while the writer still has it open: the changes are only in the -wal.
            copy = self.path("copy-" + name)
            shutil.copy(file, copy)
            shutil.copy(file + "-wal", copy + "-wal")
            db.close()
            os.remove(file)
            os.rename(copy, file)
            os.rename(copy + "-wal", file + "-wal")
        else:
            db.close()
        return file

    def test_write_ahead_files(self):
        file = self.wal_scene("wal.zem", pending=False)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["wal.zem"])
        for command in ("check", "dump"):
            with self.subTest(command=command):
                result = run(command, file)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(sorted(os.listdir(self.tmp.name)), ["wal.zem"])
        self.assertEqual(json.loads(run("dump", file).stdout)["items"][0]["ItmString"], "in the wal")

        pending = self.wal_scene("pending.zem", pending=True)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["pending.zem", "pending.zem-wal", "wal.zem"])
        result = run("check", pending)
        self.assertEqual(result.returncode, 1)
        self.assertIn('"%s" is in write-ahead (WAL) mode' % pending, result.stdout)
        self.assertIn('Run "zemscene upgrade %s"' % pending, result.stdout)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["pending.zem", "pending.zem-wal", "wal.zem"])
        # The fix the message gives: the waiting changes go into the file, and nothing stays beside it.
        result = run("upgrade", pending)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["pending.zem", "wal.zem"])
        self.assertEqual(self.connect(pending).execute("PRAGMA journal_mode").fetchone(), ("delete",))
        self.assertEqual(json.loads(run("dump", pending).stdout)["items"][0]["ItmString"], "in the wal")

    def test_names_that_are_not_utf8(self):
        folder = os.fsencode(self.tmp.name)
        file = folder + b"/sc\xe8ne\xff.zem"
        for command in (b"create", b"check", b"upgrade"):
            with self.subTest(command=command):
                result = run_bytes(command, file)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(os.listdir(folder), [b"sc\xe8ne\xff.zem"])
        dumped = run_bytes(b"dump", file)
        self.assertEqual(dumped.returncode, 0, dumped.stderr)
        # JSON keeps the stray bytes as the escapes Python's own file names use for them.
        self.assertEqual(os.fsencode(json.loads(dumped.stdout)["file"]), file)
        missing = run_bytes(b"check", folder + b"/gone\xe9.zem")
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stdout, b'"' + folder + b'/gone\xe9.zem" does not exist.\n')

    def test_check_prints_only_its_findings(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        good = png(2, 2)
        # A picture that makes libpng warn as Qt reads it, though it shows well, and one that cannot be shown.
        bad_text = good[:33] + chunk(b"tEXt", b"a\0bc")[:-4] + b"\0\0\0\0" + good[33:]
        truncated = good[:-12]
        file = self.new_scene("warnings.zem")
        db = self.connect(file)
        for key, picture in [(1, bad_text), (2, truncated), (3, bad_text)]:
            db.execute("INSERT INTO Items (Key, ItmType, ItmPicEmbedded, ItmPicture) VALUES (?, 1, -1, ?)",
                       (key, picture))
        db.close()
        result = run("check", file)
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            "Item with Key 2: the embedded picture in ItmPicture cannot be shown: Cannot read the picture: "
            "the PNG data is truncated"])

    def test_format_agrees_under_every_locale(self):
        """The system locale of each name, as the desktop and the editor take it, against the same
        table as the formatter's own tests. Qt carries its own locale data, so no locale needs to be
        installed on the machine."""
        afternoon = "1998-07-26T14:05:09"
        table = [
            ("C", "26/7/98 14:05:09", "26 Jul 1998"),
            ("POSIX", "26/7/98 14:05:09", "26 Jul 1998"),
            ("C.UTF-8", "26/7/98 14:05:09", "26 Jul 1998"),
            ("en_US.UTF-8", "26/7/98 14:05:09", "7/26/98"),
            ("de_DE.UTF-8", "26.7.98 14:05:09", "26.07.98"),
            ("en_GB.UTF-8", "26/7/98 14:05:09", "26/07/1998"),
            ("fr_FR.UTF-8", "26/7/98 14:05:09", "26/07/1998"),
        ]
        for name, separated, short_date in table:
            env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
            env.update(LANG=name, LC_ALL=name)
            for pattern, expected in [("d/m/yy hh:mm:ss", separated), ("ddddd", short_date)]:
                with self.subTest(locale=name, pattern=pattern):
                    system = run("format", pattern, afternoon, env=env)
                    named = run("format", pattern, afternoon, "--locale", name.split(".")[0])
                    self.assertEqual(system.stdout, expected + "\n", system.stderr)
                    self.assertEqual(named.stdout, system.stdout)

    def test_format_en_us(self):
        afternoon = "1998-07-26T14:05:09"
        cases = [
            ("hh:mm:ss", afternoon, "14:05:09"),
            ("hh:mm AM/PM", afternoon, "02:05 PM"),
            ("hh:mm a/p", afternoon, "02:05 p"),
            ("h:nn", afternoon, "14:05"),
            ("dd/mm/yyyy", afternoon, "26/07/1998"),
            ("y", afternoon, "207"),
            ("ddddd {y}", "1998-02-01T09:00:00", "2/1/98 {32}"),
            ("d/m/y", afternoon, "26/7/207"),
            ("dddddd", afternoon, "Sunday, July 26, 1998"),
            ("ttttt", afternoon, "2:05:09 PM"),
            ("", afternoon, "7/26/98 2:05:09 PM"),
        ]
        for pattern, when, expected in cases:
            with self.subTest(pattern=pattern):
                result = run("format", pattern, when, "--locale", "en_US")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected + "\n")
        now = run("format", "yyyy", "--locale=en_US")
        self.assertEqual(now.returncode, 0)
        self.assertRegex(now.stdout, r"^\d{4}\n$")

    def test_system_info(self):
        """Type 5 labels: check names tokens that are none and a format-1 file holding one, dump lists
        their tokens, and format --system gives what /proc says now."""
        file = self.new_scene("system.zem")
        old = self.path("old.zem")
        make_format1(old)
        for scene in (file, old):
            db = self.connect(scene)
            db.execute("INSERT INTO Items (Key, ItmType, ItmString) VALUES (1, 5, 'CPU {cpu} {bogus} {disk.free:x}'),"
                       " (2, 5, '{host}'), (3, 3, '{bogus} in a Text item')")
            db.close()
        self.assertEqual(run("check", file).stdout.splitlines(), [
            "Item with Key 1: ItmString holds {bogus}, which is no System Info token; it is shown as it is written.",
            "Item with Key 1: ItmString holds {disk.free:x}, which is no System Info token; it is shown as it is "
            "written."])
        lines = run("check", old).stdout.splitlines()
        self.assertEqual(len(lines), 4, lines)
        self.assertTrue(lines[0].startswith("Item with Key 1: ItmType 5 (System Info) is not part of format 1"))
        self.assertTrue(lines[3].startswith("Item with Key 2: ItmType 5 (System Info) is not part of format 1"))

        items = json.loads(run("dump", file).stdout)["items"]
        self.assertEqual(items[0]["systemTokens"], ["{cpu}"])
        self.assertEqual(items[0]["unknownTokens"], ["{bogus}", "{disk.free:x}"])
        self.assertEqual((items[1]["systemTokens"], "unknownTokens" in items[1]), (["{host}"], False))
        self.assertEqual(sorted(items[2]), sorted(ITEM_COLUMNS))

        with open("/proc/sys/kernel/hostname") as f:
            host = f.read().strip()
        result = run("format", "--system", "{kernel}|{host}|{{x}}|{nope}", "--locale", "C")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "%s|%s|{x}|{nope}\n" % (os.uname().release, host))
        # Sizes in the locale's style: the same figures, another decimal separator.
        c, german = (run("format", "--system", "{mem.total}", "--locale", name).stdout for name in ("C", "de_DE"))
        self.assertRegex(c, r"^\d+(\.\d)? [KMGT]iB\n$")
        self.assertEqual(german, c.replace(".", ","))
        # A value that cannot be read shows a dash, and stderr says why.
        missing = run("format", "--system", "{net.down:no-such-interface}")
        self.assertEqual((missing.returncode, missing.stdout), (0, "\u2013\n"))
        self.assertIn("{net.down:no-such-interface} cannot be read: there is no network interface", missing.stderr)
        self.assertEqual(run("format", "--system").returncode, 2)
        self.assertEqual(run("format", "--system", "{cpu}", "1998-07-26T14:05:09").returncode, 2)


if __name__ == "__main__":
    ZEMSCENE = sys.argv.pop(1)
    unittest.main(verbosity=2)
