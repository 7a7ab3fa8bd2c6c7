// zemscene dump writes its JSON a row at a time; the bytes must be those QJsonDocument gives for the
// whole document, as they were when the dump was built whole.
#include "platform/graphics/PictureLoader.h"
#include "scene/DbMapped.h"
#include "scene/NativePath.h"
#include "scene/SceneFieldValue.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "scene/SystemPattern.h"
#include "tests/support/CheckResult.h"
#include "tools/SceneDump.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Builds the expected value apart from SceneDump's writeValue, so a slip there shows as a
// difference. A value holding none of the four types falls through to null.
QJsonValue jsonOf(const FieldValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto* number = std::get_if<qint64>(&value))
        return *number;
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        // The dump sniffs the same 64 bytes; the two lengths must agree for the formats to.
        const QByteArray format = sniffPictureFormat(bytes->left(64));
        // QJsonObject sorts its keys, so the output has bytes, format, sha256 whatever the order
        // here. The dump writes that order by hand.
        return QJsonObject{
            {u"bytes"_s, qint64(bytes->size())},
            {u"sha256"_s, QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex())},
            {u"format"_s, format.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(format))},
        };
    }
    return QJsonValue::Null;
}

// The index into defs doubles as the Field value, so defs must stand in the order of the enum.
template<typename Record, typename Field> QJsonObject rowObject(const Record& record, std::span<const FieldDef> defs)
{
    QJsonObject row;
    QJsonArray malformed;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const auto field = static_cast<Field>(i);
        const QString name = QString::fromLatin1(defs[i].name);
        // A malformed field shows twice: as null under its own name and by name in the "malformed"
        // list, which follows column order.
        if (record.malformed.contains(field)) {
            row.insert(name, QJsonValue::Null);
            malformed.append(name);
        } else {
            row.insert(name, jsonOf(fieldValue(record, field)));
        }
    }
    if (!malformed.isEmpty())
        row.insert(u"malformed"_s, malformed);
    // Has to be if constexpr: the fields used inside belong to ItemRecord, and this template is
    // also made for GlobalRecord.
    if constexpr (std::is_same_v<Record, ItemRecord>) {
        if (record.itmType == qint16(ItemType::SystemInfo) && record.itmString) {
            const SystemPattern pattern = parseSystemPattern(*record.itmString);
            QJsonArray tokens;
            for (const SystemPatternPart& part : pattern.parts) {
                if (part.token)
                    tokens.append(part.text);
            }
            // Inserted even when empty, so a label without tokens still gets "systemTokens": [],
            // while "unknownTokens" is left out when there are none.
            row.insert(u"systemTokens"_s, tokens);
            if (!pattern.unknownTokens.isEmpty())
                row.insert(u"unknownTokens"_s, QJsonArray::fromStringList(pattern.unknownTokens));
        }
    }
    return row;
}

// The document as one QJsonDocument, from the rows the reader gives.
QByteArray wholeDocument(const QString& file)
{
    // On failure the error text takes the place of the JSON, so the comparison in the test shows
    // the reason.
    Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(ScenePath(file));
    if (!opened)
        return opened.text().toUtf8();
    SceneReader* reader = opened->get();
    QJsonObject document{{u"file"_s, reader->path().text()}};
    // A failed read becomes null here whatever its cause; dumpScene writes null only when the
    // Global table has no rows, and otherwise returns the failure.
    const Result<GlobalRecord> global = reader->readGlobal();
    document.insert(u"global"_s, global ? QJsonValue(rowObject<GlobalRecord, GlobalField>(*global, globalFieldDefs()))
                                        : QJsonValue());
    const std::vector<ItemRecord> items = reader->readItems().valueOr(std::vector<ItemRecord>());
    QJsonArray rows;
    for (const ItemRecord& item : items)
        rows.append(rowObject<ItemRecord, ItemField>(item, itemFieldDefs()));
    document.insert(u"items"_s, rows);
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// sqlite3_exec runs the statements in turn and stops at the first error, so one string can drop,
// create and fill a table.
bool exec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(encodeNativePath(file).constData(), &db);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

// Each test makes a scene file, alters it with raw SQL, and compares the joined pieces of
// dumpScene with wholeDocument byte for byte.
class TestSceneDump : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsTheWholeDocument_data();
    void sameBytesAsTheWholeDocument();
    void comesInPieces();
};

void TestSceneDump::sameBytesAsTheWholeDocument_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("sql");
    QTest::newRow("new file") << QByteArray("new.zem") << QByteArray();
    QTest::newRow("texts, pictures and numbers")
        << QByteArray("full.zem")
        << QByteArray("UPDATE Global SET SceneInfo = 'tab\tquote\"back\\slash' || char(1, 31, 127) || ' caf\xc3\xa9 "
                      "\xe2\x98\x83 \xf0\x9f\x98\x80', BGPic = x'89504e470d0a1a0a', SceneLeft = -2147483648;"
                      "INSERT INTO Items (Key, ItmPicture, ItmHPicture, ItmLPicture, ItmString, ItmPicEmbedded, "
                      "  ItmWidth) VALUES (2, x'', x'474946383961ffff', zeroblob(70000), 'line\nbreak\r\b\f', -1, "
                      "  2147483647), (1, NULL, NULL, x'424d00', '', 0, 0);");
    // Columns declared without a type make SQLite convert nothing on insert, so 'top' stays text
    // and reaches the reader as the wrong type.
    QTest::newRow("malformed values")
        << QByteArray("loose.zem")
        << QByteArray("DROP TABLE Items; CREATE TABLE Items (ItmTop, ItmLeft, ItmWidth, ItmHeight, Key, ItmTooltip, "
                      "ItmType, ItmAction, ItmPicEmbedded, ItmPicture, ItmPath, ItmString, ItmHPicEmbedded, "
                      "ItmHPicture, ItmHPath, ItmLPicEmbedded, ItmLPicture, ItmLPath, ItmTextColor, ItmHTextColor, "
                      "ItmFont, ItmLaunchPath, ItmLaunchParams, ItmLaunchStyle, ItmPassword);"
                      "INSERT INTO Items (Key, ItmTop, ItmPicture, ItmType) VALUES ('k', 'top', 'text', 99999),"
                      "  (3, 5, x'00', 1);");
    // The four rows cover known and unknown tokens together, a text without tokens, a null text,
    // which gets no token lists, and braces in another item type, which are not parsed.
    QTest::newRow("System Info labels")
        << QByteArray("system.zem")
        << QByteArray("INSERT INTO Items (Key, ItmType, ItmString) VALUES (1, 5, '{cpu} {x} {mem.used} {{y}}'),"
                      "  (2, 5, 'no tokens'), (3, 5, NULL), (4, 3, '{cpu} in a Text item');");
    QTest::newRow("no Global row") << QByteArray("empty.zem") << QByteArray("DELETE FROM Global;");
    // The name reaches the JSON with its stray bytes as \udcXX, as Qt writes lone surrogates.
    QTest::newRow("name that is not UTF-8") << QByteArray("sc\xe8ne\xff.zem") << QByteArray();
}

void TestSceneDump::sameBytesAsTheWholeDocument()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sql);
    QTemporaryDir dir;
    // Joined as bytes and then decoded, because the name in the last data row is not valid UTF-8
    // and an ordinary conversion to QString would lose its stray bytes.
    const QString file = decodeNativePath(QFile::encodeName(dir.path()) + '/' + name);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    QVERIFY(sql.isEmpty() || exec(file, sql.constData()));
    QByteArray streamed;
    // Appending copies the bytes, which is needed: a piece only points into JsonOut's buffer, and
    // that is cleared after the call. The last piece comes from JsonOut's destructor, before
    // dumpScene returns.
    QVERIFY_OK(dumpScene(ScenePath(file), [&](const QByteArray& piece) { streamed += piece; }));
    QCOMPARE(streamed, wholeDocument(file));
}

void TestSceneDump::comesInPieces()
{
    // A scene too large to be handed on in one piece still makes the same document.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"many.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    // With batches of 512 rows, 1500 rows make two full ones and a last of 476. Each picture has
    // its own length, from 1 to 1500 bytes, so a hash written to the wrong row breaks the
    // comparison.
    QVERIFY(exec(file,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                 "INSERT INTO Items (Key, ItmTooltip, ItmPicture) SELECT i, 'item ' || i, randomblob(i) FROM n;"));
    int pieces = 0;
    QByteArray streamed;
    QVERIFY_OK(dumpScene(ScenePath(file), [&](const QByteArray& piece) {
        ++pieces;
        streamed += piece;
    }));
    // JsonOut hands on a piece after a row once 65536 bytes have gathered, and only the last may
    // be smaller, so eleven pieces mean at least 655360 bytes were streamed.
    QVERIFY2(pieces > 10, qPrintable(QString::number(pieces)));
    QCOMPARE(streamed, wholeDocument(file));
}

QTEST_GUILESS_MAIN(TestSceneDump)
#include "tst_scenedump.moc"
