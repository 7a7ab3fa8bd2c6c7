// The limit for the start-up figures: the fastest this machine can show a scene's first window. It reads
// every Items row with the SQLite C API into plain records on a worker while the GUI thread connects to
// the display, decodes each distinct picture that shows first on a pool over all allowed cores (the GUI
// thread helping once its window exists), and shows one frameless widget that lays out the captions and
// paints everything in its first paint. Its window is pixel-identical to ZEMDSK's (a test compares them).
// With --editor it decodes all three picture slots, as the editor's load does.
// Reports its first paint the way ZEMDSK does.
//   zem_bench_limit [--editor] SCENE.zem
#include "platform/app/FirstPaintReport.h"
#include "platform/graphics/DirectDecode.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "scene/DateTimeFormat.h"
#include "scene/FontSpec.h"
#include "scene/SceneTypes.h"
#include "sceneview/ElementFont.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>
#include <QWidget>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

using namespace zem;

namespace {

struct Row {
    QRect rect;
    int type = -1;
    int picture = -1; // index into the distinct pictures; -1 none
    QString text;
    QString colour;
    QString font;
};

struct Source {
    bool isFile = false;
    QString path;
    QByteArray bytes;
};

struct Scene {
    QRect window = twipsToPixels(0, 0, 5040, 4545);
    QColor background;
    std::vector<Row> rows;
    std::vector<Source> sources;
    bool ok = false;
};

QString text(sqlite3_stmt* s, int column)
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(s, column));
}

// The rows and what their pictures are read from, each distinct file or block of bytes once.
Scene readScene(const char* path, bool allSlots)
{
    Scene scene;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return scene;
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT SceneLeft, SceneTop, SceneWidth, SceneHeight, BGColor FROM Global LIMIT 1", -1, &s,
                       nullptr);
    if (s && sqlite3_step(s) == SQLITE_ROW) {
        scene.window = twipsToPixels(sqlite3_column_double(s, 0), sqlite3_column_double(s, 1),
                                     sqlite3_column_double(s, 2), sqlite3_column_double(s, 3));
        scene.background = resolveColourText(text(s, 4)).value_or(Qt::white);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db,
                       "SELECT ItmLeft, ItmTop, ItmWidth, ItmHeight, ItmType, ItmString, ItmTextColor, ItmFont, "
                       "ItmPicEmbedded, ItmPicture, ItmPath, ItmHPicEmbedded, ItmHPicture, ItmHPath, "
                       "ItmLPicEmbedded, ItmLPicture, ItmLPath FROM Items ORDER BY Key, rowid",
                       -1, &s, nullptr);
    QHash<QByteArray, int> bytesSeen;
    QHash<QString, int> filesSeen;
    const auto distinct = [&](int column) {
        Source source;
        source.isFile = sqlite3_column_int(s, column) == 0;
        if (source.isFile)
            source.path = text(s, column + 2);
        else
            source.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column + 1)),
                                      sqlite3_column_bytes(s, column + 1));
        if (source.isFile ? source.path.isEmpty() : source.bytes.isEmpty())
            return -1;
        int& at = source.isFile ? filesSeen[source.path] : bytesSeen[source.bytes];
        if (at == 0) {
            scene.sources.push_back(std::move(source));
            at = int(scene.sources.size());
        }
        return at - 1;
    };
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        Row row;
        row.rect = twipsToPixels(sqlite3_column_double(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2),
                                 sqlite3_column_double(s, 3));
        row.type = sqlite3_column_int(s, 4);
        if (row.type == int(ItemType::Text) || row.type == int(ItemType::TimeDate)) {
            row.text = text(s, 5);
            row.colour = text(s, 6);
            row.font = text(s, 7);
        } else if (row.type == int(ItemType::Picture) || row.type == int(ItemType::Animation)) {
            row.picture = distinct(8);
            if (allSlots && row.type == int(ItemType::Animation)) {
                distinct(11);
                distinct(14);
            }
        }
        scene.rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    scene.ok = true;
    return scene;
}

// Decodes the sources in order; every thread that calls run takes the next one not yet taken. Each
// picture has its own place, so nothing is locked.
class Decoder {
public:
    explicit Decoder(const std::vector<Source>& sources) : m_sources(sources), m_images(sources.size()) {}

    void run()
    {
        for (size_t i = m_next++; i < m_sources.size(); i = m_next++) {
            const Source& source = m_sources[i];
            QByteArray bytes = source.bytes;
            if (source.isFile) {
                QFile file(source.path);
                if (file.open(QIODevice::ReadOnly))
                    bytes = file.readAll();
            }
            // The commonest kinds without QImageReader, whose set-up takes a lock shared by every thread;
            // named, the format needs no probing of every decoder.
            const QByteArray format = sniffPictureFormat(bytes.left(16));
            std::optional<QImage> direct = decodePictureDirect(format, bytes);
            QImage image = direct ? std::move(*direct) : QImage::fromData(bytes, format.constData());
            m_images[i] = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32);
        }
    }
    std::vector<QImage>& images() { return m_images; }

private:
    const std::vector<Source>& m_sources;
    std::vector<QImage> m_images;
    std::atomic<size_t> m_next{0};
};

class LimitWindow : public QWidget {
public:
    LimitWindow(const Scene& scene, std::vector<QImage>& images)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_scene(scene), m_images(images)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(scene.window);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DateTimeLocale locale = DateTimeLocale::system();
        const QDateTime now = QDateTime::currentDateTime();
        QHash<QString, QFont> fonts;
        // Captions alike in text, font and width share one layout.
        QHash<QString, QStaticText> layouts;
        QPainter painter(this);
        painter.fillRect(rect(), m_scene.background);
        for (const Row& row : m_scene.rows) {
            if (row.picture >= 0) {
                const QImage& image = m_images[size_t(row.picture)];
                if (!image.isNull())
                    painter.drawImage(row.rect.topLeft(), image);
                continue;
            }
            if (row.text.isEmpty())
                continue;
            auto font = fonts.constFind(row.font);
            if (font == fonts.constEnd()) {
                const Result<FontSpec> spec = parseFontSpec(row.font);
                font = fonts.insert(row.font, spec ? elementFont(*spec, this->font()) : this->font());
            }
            const QString shown =
                row.type == int(ItemType::TimeDate) ? FormatDateTime(now, row.text, locale) : row.text;
            QStaticText& caption = layouts[shown + QChar(0) + row.font + QChar(0) + QString::number(row.rect.width())];
            if (caption.text().isEmpty()) {
                QTextOption option(Qt::AlignLeft | Qt::AlignTop);
                option.setWrapMode(QTextOption::WordWrap);
                caption.setTextFormat(Qt::PlainText);
                caption.setTextOption(option);
                caption.setTextWidth(row.rect.width());
                caption.setText(shown);
                caption.prepare(QTransform(), *font);
            }
            painter.setFont(*font);
            painter.setPen(resolveColourText(row.colour).value_or(Qt::black));
            const QSizeF size = caption.size();
            const bool clip = size.width() > row.rect.width() || size.height() > row.rect.height();
            if (clip) {
                painter.save();
                painter.setClipRect(row.rect, Qt::IntersectClip);
            }
            painter.drawStaticText(row.rect.topLeft(), caption);
            if (clip)
                painter.restore();
        }
    }

private:
    const Scene& m_scene;
    std::vector<QImage>& m_images;
};

} // namespace

int main(int argc, char** argv)
{
    const bool editor = argc == 3 && qstrcmp(argv[1], "--editor") == 0;
    if (argc != 2 && !editor) {
        std::fprintf(stderr, "usage: zem_bench_limit [--editor] SCENE.zem\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    // The rows are read, and decoding starts, while the GUI thread connects to the display.
    Scene scene;
    std::optional<Decoder> decoder;
    std::atomic<bool> ready{false};
    std::vector<std::thread> workers;
    std::thread reader([&] {
        scene = readScene(path, editor);
        decoder.emplace(scene.sources);
        cpu_set_t allowed;
        const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
        for (int i = 2; i < cores; ++i)
            workers.emplace_back([&] { decoder->run(); });
        ready = true;
        ready.notify_one();
        decoder->run();
    });
    QApplication app(argc, argv);
    zem::reportFirstPaintWhenAsked();
    ready.wait(false);
    if (!scene.ok) {
        reader.join();
        std::fprintf(stderr, "zem_bench_limit: cannot read %s\n", path);
        return 1;
    }
    LimitWindow window(scene, decoder->images());
    window.show();
    decoder->run();
    reader.join();
    for (std::thread& worker : workers)
        worker.join();
    return app.exec();
}
