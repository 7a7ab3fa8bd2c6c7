#pragma once

#include "scene/SceneRecords.h"
#include "scene/SceneStore.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zem {

// Puts every outside effect of the editor into test mode: message boxes, file dialogs and ending
// the program are recorded instead of happening. The property dialogs go through each test's own
// context (EditorTestContext).
class EditorTestEnvironment {
public:
    static void setUp();
    static void tearDown();
    // Exit codes endProgram was called with since setUp().
    static QList<int>& endCalls();
};

// Scene files and pictures in a temporary folder.
class SceneFixture {
public:
    SceneFixture();

    QString path(const QString& name) const;
    // A new scene file made the way the editor makes one.
    QString createScene(const QString& name = QStringLiteral("scene.zem"));
    std::unique_ptr<SceneStore> open(const QString& scene) const;

    // Writes the listed Global fields.
    void setGlobal(const QString& scene, const GlobalRecord& values, GlobalFields fields);
    // Adds a row with every field of item (its Nulls included).
    void addItem(const QString& scene, const ItemRecord& item);
    // The row as stored now, nullopt when it is gone.
    std::optional<ItemRecord> item(const QString& scene, qint32 key) const;
    GlobalRecord global(const QString& scene) const;
    // What `zemscene check` says of a file it does not find clean; empty when it is clean.
    static QString checkFindings(const QString& scene);

    // A PNG of one colour.
    QString writePicture(const QString& name, const QSize& size, const QColor& colour) const;
    static QByteArray pictureBytes(const QSize& size, const QColor& colour);

private:
    QTemporaryDir m_dir;
};

// A small file system (a 1 MiB tmpfs) in a mount namespace of the test program's own, for a disk that
// really fills up. mount() must run in main() while the program has only one thread; where it cannot
// be made, folder() is empty and missing() says why.
class SmallDisk {
public:
    static void mount();
    static void unmount();
    static QString folder();
    static QString missing();
    // Fills the file system that holds folder to the last byte.
    static bool fill(const QString& folder);
};

// Rows for the common item kinds, at a place in twips (no place when left is Null).
ItemRecord hotspotItem(qint32 key, std::optional<qint16> left, qint16 top, qint16 width, qint16 height);
ItemRecord pictureItem(qint32 key, std::optional<qint16> left, qint16 top, const QString& path);
ItemRecord textItem(qint32 key, std::optional<qint16> left, qint16 top, const QString& text);

} // namespace zem
