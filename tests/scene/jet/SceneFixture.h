#pragma once

#include "scene/SceneRecords.h"
#include "tests/scene/jet/JetFixtureWriter.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A Jet scene for tests, with the records a reader should give for it.
namespace jetfix {

// Every field in stored order on one line, so a comparison names the field that differs.
QString describe(const zem::GlobalRecord& g);
QString describe(const zem::ItemRecord& r);

// A bitmap without its file header (2 x 2 pixels, 24 bits), and the same with one.
QByteArray bareDib();
QByteArray withFileHeader(const QByteArray& dib);
// A picture object stream: 6C 74 00 00, the length, the picture.
QByteArray wrapped(const QByteArray& picture);
QByteArray gif();
QByteArray jpeg(int size);
// Text with accents and symbols; latinOnly keeps to what the Western code page can hold.
QString longText(int length, bool latinOnly);

// A scene with every item kind, embedded pictures in every storage form, linked pictures, NULLs,
// empty text and a memo over several pages; items stored out of Key order.
struct SceneFixture {
    std::vector<Table> tables;
    zem::GlobalRecord global;
    std::vector<zem::ItemRecord> items; // ascending Key, pictures as the reader gives them
};
SceneFixture sceneFixture(int version);

} // namespace jetfix
