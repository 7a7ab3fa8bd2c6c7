// Writes Jet scene files of both versions into a folder, as a starting corpus for fuzz_jet.
#include "tests/scene/jet/JetFixtureWriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using jetfix::Cell;
using jetfix::Placement;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_jet_corpus FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    jetfix::Table global = jetfix::sceneGlobalTable();
    // The row fills its cells by position, so their order must match the columns from
    // sceneGlobalTable. The long text is spread over many pages and the 606-byte binary sits on
    // one, while the Items pictures below stay in the row, so each file holds all three
    // placements.
    global.rows.push_back({Cell::string(QString(3000, u'm'), Placement::ManyPages), Cell::flag(true),
                           Cell::binary(QByteArray("GIF89a") + QByteArray(600, 'g'), Placement::OnePage),
                           Cell::number(1), Cell::number(2), Cell::number(3), Cell::number(4),
                           Cell::string(QStringLiteral("255")), Cell::string(QString()), Cell::number(9)});
    jetfix::Table items = jetfix::sceneItemsTable();
    for (int key : {4, 1, 8}) {
        std::vector<Cell> row(items.columns.size());
        row[4] = Cell::number(key);
        row[5] = Cell::string(QStringLiteral("tip"));
        // The explicit length of 12 keeps the zero bytes; without it the array would end at the
        // first one, after two bytes.
        row[9] = Cell::binary(QByteArray("lt\0\0\x04\0\0\0GIF8", 12), Placement::InRow);
        row[11] = Cell::string(QString(key * 30, u's'));
        items.rows.push_back(row);
    }
    int n = 0;
    for (int version : {3, 4}) {
        for (bool compress : {false, true}) {
            // The counter runs across both loops: scene1 is version 3 uncompressed, scene2 version
            // 3 compressed, and scene3 and scene4 the same for version 4.
            QFile f(QStringLiteral("%1/scene%2.mdb").arg(folder).arg(++n));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(jetfix::writeJet({global, items}, {version, compress}));
        }
    }
    return 0;
}
