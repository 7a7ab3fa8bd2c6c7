// The editor loading a scene and writing its layout on close, beside a bare SQLite program that reads
// and writes the same rows, alternating, in one process.
//   zem_bench_editor SCENE.zem [RUNS]
// Prints one line per run: load_ms=... (Form_Load) paint_ms=... (from the start of loading to the window's
// first complete paint) floor_read_ms=... floor_read_decode_ms=... (the rows read and their pictures
// decoded) save_ms=... floor_write_ms=...
#include "editor/Designmode.h"
#include "editor/EditorContext.h"
#include "editor/ModalPropertyDialogs.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/ProcessShellBackend.h"
#include "sceneview/SceneCanvas.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace zem;

namespace {

double millis(const QElapsedTimer& timer)
{
    // Taken from nanoseconds so that fractions of a millisecond survive: 1,500,000 ns gives 1.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

// The pictures of the rows read, decoded: embedded bytes and linked files, every slot of every row.
int decodePictures(const QByteArray& path)
{
    // Returns how many pictures decoded, or -1 when the database cannot be opened; a query that
    // cannot be prepared leaves the count at 0.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt* stmt = nullptr;
    int decoded = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT ItmPicEmbedded, ItmPicture, ItmPath, ItmHPicEmbedded, ItmHPicture, ItmHPath, "
                           "ItmLPicEmbedded, ItmLPicture, ItmLPath FROM Items",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Each slot owns three neighbouring columns in the SELECT: embedded flag, picture
            // bytes, path. Slot 2 therefore reads columns 6, 7 and 8, and reordering the query
            // would break this arithmetic.
            for (int slot = 0; slot < 3; ++slot) {
                QImage image;
                // A nonzero flag selects the bytes in the row; otherwise the path is loaded, and a
                // NULL path leaves the image null.
                if (sqlite3_column_int(stmt, slot * 3) != 0) {
                    const auto* bytes = static_cast<const uchar*>(sqlite3_column_blob(stmt, slot * 3 + 1));
                    image.loadFromData(bytes, sqlite3_column_bytes(stmt, slot * 3 + 1));
                } else if (const auto* file = sqlite3_column_text(stmt, slot * 3 + 2)) {
                    image.load(QString::fromUtf8(reinterpret_cast<const char*>(file)));
                }
                // Empty slots and pictures that fail to decode both leave a null image and add
                // nothing.
                decoded += image.isNull() ? 0 : 1;
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return decoded;
}

// One item's key and place, carried from floorRead to floorWrite. The key is 64 bits wide, as
// SQLite integers can be.
struct Rect {
    qint64 key;
    int left, top, width, height;
};

// Every column of every row into memory, as a reader of the file must at least do.
bool readRows(sqlite3* db, const char* sql, std::vector<std::vector<QByteArray>>* rows)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<QByteArray> row;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            // The blob call comes before the byte count because it may convert the value: an
            // integer 120 becomes the text "120", and the count is then 3. NULL gives a null
            // pointer and 0 bytes.
            const void* blob = sqlite3_column_blob(stmt, c);
            // QByteArray copies the bytes, which SQLite keeps valid only until the next step.
            row.emplace_back(static_cast<const char*>(blob), sqlite3_column_bytes(stmt, c));
        }
        rows->push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    // The loop also stops on an error, so only SQLITE_DONE shows that the last row was reached.
    return rc == SQLITE_DONE;
}

// Reads both tables whole, then queries Items again for just the rectangles that floorWrite will
// put back.
bool floorRead(const QByteArray& path, std::vector<Rect>* rects)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    std::vector<std::vector<QByteArray>> global;
    std::vector<std::vector<QByteArray>> items;
    bool ok = readRows(db, "SELECT * FROM Global", &global) && readRows(db, "SELECT * FROM Items", &items);
    sqlite3_stmt* stmt = nullptr;
    // Once a step has failed, ok skips the ones after it, and control still reaches the finalize
    // and close below.
    ok = ok && sqlite3_prepare_v2(db, "SELECT Key, ItmLeft, ItmTop, ItmWidth, ItmHeight FROM Items", -1, &stmt,
                                  nullptr) == SQLITE_OK;
    rects->clear();
    while (ok && sqlite3_step(stmt) == SQLITE_ROW)
        rects->push_back({sqlite3_column_int64(stmt, 0), sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 2),
                          sqlite3_column_int(stmt, 3), sqlite3_column_int(stmt, 4)});
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

// Writes all rectangles in one transaction, so the cost of committing is paid once and not per
// row. On failure COMMIT is skipped, and closing the connection rolls the changes back.
bool floorWrite(const QByteArray& path, const std::vector<Rect>& rects)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* update = nullptr;
    // The Global columns are assigned to themselves: the update runs, but the values stay as they
    // were.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "UPDATE Global SET SceneLeft = SceneLeft, SceneTop = SceneTop", nullptr, nullptr,
                           nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "UPDATE Items SET ItmLeft = ?1, ItmTop = ?2, ItmWidth = ?3, ItmHeight = ?4 "
                                 "WHERE Key = ?5",
                                 -1, &update, nullptr) == SQLITE_OK;
    for (const Rect& r : rects) {
        if (!ok)
            break;
        sqlite3_bind_int(update, 1, r.left);
        sqlite3_bind_int(update, 2, r.top);
        sqlite3_bind_int(update, 3, r.width);
        sqlite3_bind_int(update, 4, r.height);
        sqlite3_bind_int64(update, 5, r.key);
        ok = sqlite3_step(update) == SQLITE_DONE;
        // A stepped statement must be reset before it can take the next row's bindings.
        sqlite3_reset(update);
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has
    // statements; finalizing a null statement does nothing.
    sqlite3_finalize(update);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

// The floor read opens each run because its rectangles feed the floor write that ends it. Exit
// code 2 means the scene argument is missing; 1 means a step failed, which also drops the
// remaining runs.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MessageBox::setTestMode(true);
    setEndProgramHandler([](int code) { std::fprintf(stderr, "zem_bench_editor: the editor ended (%d)\n", code); });
    if (argc < 2) {
        std::fprintf(stderr, "usage: zem_bench_editor SCENE.zem [RUNS]\n");
        return 2;
    }
    const QString scene = QString::fromLocal8Bit(argv[1]);
    const QByteArray path = QFile::encodeName(scene);
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;

    for (int run = 0; run < runs; ++run) {
        std::vector<Rect> rects;
        QElapsedTimer timer;
        timer.start();
        if (!floorRead(path, &rects))
            return 1;
        const double floorReadMs = millis(timer);
        const int decoded = decodePictures(path);
        // The timer has not been restarted, so this figure contains the floor read as well as the
        // decoding.
        const double floorDecodeMs = millis(timer);

        ModalPropertyDialogs dialogs; // neither is used here
        ProcessShellBackend shell;
        EditorContext context(dialogs, shell);
        context.ScenePath = ScenePath(scene);
        // Restarted before the window is built, so load_ms and paint_ms both include its
        // construction.
        timer.restart();
        auto window = std::make_unique<Designmode>(context);
        double paintMs = -1;
        // Connected before loading so that an early first paint is not missed. The lambda holds
        // references to timer and paintMs, and the timer must keep running until it fires.
        QObject::connect(window->canvas(), &SceneCanvas::firstPainted, window.get(),
                         [&paintMs, &timer] { paintMs = millis(timer); });
        if (!window->Form_Load())
            return 1;
        const double loadMs = millis(timer);
        window->showOnScreen();
        // The negative start value marks "not painted yet"; waiting for events avoids spinning.
        while (paintMs < 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);

        timer.restart();
        window->Form_QueryUnload();
        const double saveMs = millis(timer);
        // Destroyed between the two timings, so tearing down the window counts in neither save_ms
        // nor floor_write_ms.
        window.reset();

        timer.restart();
        if (!floorWrite(path, rects))
            return 1;
        const double floorWriteMs = millis(timer);

        const auto messages = MessageBox::takeRecords();
        // Messages go to stderr, leaving stdout with just the result lines.
        for (const auto& m : messages)
            std::fprintf(stderr, "zem_bench_editor: message: %s\n", qPrintable(m.text));
        std::printf("load_ms=%.3f paint_ms=%.3f floor_read_ms=%.3f floor_read_decode_ms=%.3f save_ms=%.3f "
                    "floor_write_ms=%.3f items=%zu pictures=%d messages=%lld\n",
                    loadMs, paintMs, floorReadMs, floorDecodeMs, saveMs, floorWriteMs, rects.size(), decoded,
                    qlonglong(messages.size()));
        // Flushed per run, so a result shows at once even when stdout is a pipe.
        std::fflush(stdout);
    }
    return 0;
}
