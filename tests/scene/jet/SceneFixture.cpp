/*
 * Builds one test scene in two parallel forms: table rows of cells for writeJet(), and the records
 * a reader should return for them. sceneFixture() writes both side by side from the same local
 * values, so a change to a row needs the matching change to its record. The picture helpers supply
 * the bytes for both sides, and the two differ on purpose: a picture stored wrapped is expected
 * without the wrapper, and a bitmap stored without a file header is expected with one. The
 * describe() functions turn a record into one line of text, so that a test can compare expected
 * and actual records as strings.
 */
#include "tests/scene/jet/SceneFixture.h"

#include <QCryptographicHash>
#include <QStringList>

using namespace Qt::StringLiterals;
using namespace zem;

namespace jetfix {

namespace {

// Absent and empty values stay distinguishable: an unset field prints NULL, an empty string prints
// as two quotes, and a string holding the word NULL prints inside quotes.
template<typename T> QString show(const std::optional<T>& v)
{
    if (!v)
        return u"NULL"_s;
    // The branches are chosen at compile time because QString::number() accepts neither strings
    // nor byte arrays. The bool test must come before the final branch, which would print true as
    // 1. Bytes are shown as their size and the first 12 hex digits of a SHA-256 hash, so an
    // 11000-byte picture still fits the line.
    if constexpr (std::is_same_v<T, QString>)
        return u"'"_s + *v + u"'"_s;
    else if constexpr (std::is_same_v<T, QByteArray>)
        return u"bytes(%1,%2)"_s.arg(v->size()).arg(
            QString::fromLatin1(QCryptographicHash::hash(*v, QCryptographicHash::Sha256).toHex().left(12)));
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? u"True"_s : u"False"_s;
    else
        return QString::number(*v);
}

} // namespace

// The malformed bits close the line, so two records with equal fields still compare unequal when
// only one of them has a field marked malformed.
QString describe(const GlobalRecord& g)
{
    return QStringList{show(g.sceneInfo),
                       show(g.bgEmbedded),
                       show(g.bgPic),
                       show(g.sceneTop),
                       show(g.sceneLeft),
                       show(g.sceneWidth),
                       show(g.sceneHeight),
                       show(g.bgColor),
                       show(g.bgPath),
                       show(g.newKey),
                       QString::number(g.malformed.bits())}
        .join(u" | ");
}

// The key is printed without show() because it is a plain number that cannot be unset, unlike the
// fields around it.
QString describe(const ItemRecord& r)
{
    return QStringList{show(r.itmTop),          show(r.itmLeft),
                       show(r.itmWidth),        show(r.itmHeight),
                       QString::number(r.key),  show(r.itmTooltip),
                       show(r.itmType),         show(r.itmAction),
                       show(r.itmPicEmbedded),  show(r.itmPicture),
                       show(r.itmPath),         show(r.itmString),
                       show(r.itmHPicEmbedded), show(r.itmHPicture),
                       show(r.itmHPath),        show(r.itmLPicEmbedded),
                       show(r.itmLPicture),     show(r.itmLPath),
                       show(r.itmTextColor),    show(r.itmHTextColor),
                       show(r.itmFont),         show(r.itmLaunchPath),
                       show(r.itmLaunchParams), show(r.itmLaunchStyle),
                       show(r.itmPassword),     QString::number(r.malformed.bits())}
        .join(u" | ");
}

// A 40-byte header followed by the pixels. Only the low byte of each little-endian header field is
// set, which is enough for values below 256. A row of two 24-bit pixels takes 6 bytes and is
// padded to 8, so two rows give 16 bytes and the whole is 56 bytes long.
QByteArray bareDib()
{
    QByteArray dib(40, '\0');
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    return dib + QByteArray::fromHex("0000ff00ff000000ffffff00ff000000");
}

QByteArray withFileHeader(const QByteArray& dib)
{
    QByteArray bmp("BM");
    const quint32 size = quint32(14 + dib.size());
    bmp.append(reinterpret_cast<const char*>(&size), 4);
    bmp.append(QByteArray(4, '\0'));
    // The pixels start after the 14-byte file header and a 40-byte bitmap header. This holds only
    // for bitmaps without a colour table, such as the one from bareDib().
    const quint32 offset = 54;
    bmp.append(reinterpret_cast<const char*>(&offset), 4);
    return bmp + dib;
}

QByteArray wrapped(const QByteArray& picture)
{
    // The explicit length is needed because the literal contains zero bytes, at which the
    // constructor would otherwise stop. The header comes to 8 bytes, so an 11000-byte picture is
    // stored as 11008.
    QByteArray out("lt\0\0", 4);
    const quint32 size = quint32(picture.size());
    out.append(reinterpret_cast<const char*>(&size), 4);
    return out + picture;
}

QByteArray gif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);
}

// Only the first four bytes are those of a JPEG; the rest is a repeating filler that no decoder
// could show. The result has exactly size bytes, or 4 if size is smaller.
QByteArray jpeg(int size)
{
    QByteArray j("\xff\xd8\xff\xe0", 4);
    for (int i = 0; j.size() < size; ++i)
        j.append(char(i * 7));
    return j;
}

QString longText(int length, bool latinOnly)
{
    const QString pattern = latinOnly ? u"Grüße, £5 – café. "_s : u"Grüße, £5 – café. Ωμέγα Жук 日本 "_s;
    QString s;
    // Whole patterns are appended until the text is long enough, then the surplus is cut. The
    // Latin pattern has 18 characters, so a length of 9000 takes exactly 500 repeats.
    while (s.size() < length)
        s += pattern;
    return s.left(length);
}

SceneFixture sceneFixture(int version)
{
    const bool latin = version == 3;
    SceneFixture f;
    Table g = sceneGlobalTable();
    const QString info = longText(9000, latin);
    // The table stores this bitmap inside the wrapper, while the expected record holds it without.
    const QByteArray background = withFileHeader(bareDib());
    g.rows.push_back({Cell::string(info, Placement::ManyPages), Cell::flag(true),
                      Cell::binary(wrapped(background), Placement::OnePage), Cell::number(120), Cell::number(-45),
                      Cell::number(9000), Cell::number(6000), Cell::string(u"-2147483633"_s), Cell::string(QString()),
                      Cell::number(12)});
    // The empty background path is expected as a set but empty string, because
    // Cell::string(QString()) makes a Text cell and not a Null one. The closing braces mean that
    // no field is expected to be malformed.
    f.global = {info, true, background, 120, -45, 9000, 6000, u"-2147483633"_s, QString(), 12, {}};

    Table it = sceneItemsTable();
    const auto row = [&](std::initializer_list<std::pair<int, Cell>> cells) {
        // Each row starts with a default cell per column, which is Null, so a column not listed by
        // the caller stays Null. If a position is listed twice, the last cell wins.
        std::vector<Cell> r(it.columns.size());
        for (const auto& [at, cell] : cells)
            r[size_t(at)] = cell;
        it.rows.push_back(r);
    };
    using namespace jetfix::ItemColumn;
    using jetfix::ItemColumn::Type; // the column, not the writer's value type

    const QString label = latin ? u"Grüße £ €"_s : u"Grüße £ € Ω 日本"_s;
    row({{Top, Cell::number(300)},
         {Left, Cell::number(400)},
         {Width, Cell::number(2200)},
         {Height, Cell::number(255)},
         {Key, Cell::number(7)},
         {Tooltip, Cell::string(u"A label"_s)},
         {Type, Cell::number(3)},
         {Action, Cell::number(0)},
         {String, Cell::string(label)},
         {TextColor, Cell::string(u"-2147483641"_s)},
         {HTextColor, Cell::string(u"255"_s)},
         {Font, Cell::string(u"DejaVu Sans|True|False|9.75|False|True"_s)},
         {LaunchPath, Cell::string(u"/usr/bin/printf"_s)},
         {LaunchParams, Cell::string(u"'%s' \"$HOME\""_s)},
         {LaunchStyle, Cell::number(1)}});
    // Fields not assigned in a record stay unset and are expected as NULL.
    ItemRecord text;
    text.itmTop = 300;
    text.itmLeft = 400;
    text.itmWidth = 2200;
    text.itmHeight = 255;
    text.key = 7;
    text.itmTooltip = u"A label"_s;
    text.itmType = 3;
    text.itmAction = 0;
    text.itmPicEmbedded = false;
    text.itmHPicEmbedded = false;
    text.itmLPicEmbedded = false;
    text.itmString = label;
    text.itmTextColor = u"-2147483641"_s;
    text.itmHTextColor = u"255"_s;
    text.itmFont = u"DejaVu Sans|True|False|9.75|False|True"_s;
    text.itmLaunchPath = u"/usr/bin/printf"_s;
    text.itmLaunchParams = u"'%s' \"$HOME\""_s;
    text.itmLaunchStyle = 1;

    row({{Top, Cell::number(10)},
         {Left, Cell::number(20)},
         {Width, Cell::number(10)},
         {Height, Cell::number(10)},
         {Key, Cell::number(2)},
         {Tooltip, Cell::string(QString())},
         {Type, Cell::number(1)},
         {Action, Cell::number(6)},
         {PicEmb, Cell::flag(true)},
         {Pic, Cell::binary(gif(), Placement::InRow)}});
    ItemRecord picture;
    picture.itmTop = 10;
    picture.itmLeft = 20;
    picture.itmWidth = 10;
    picture.itmHeight = 10;
    picture.key = 2;
    picture.itmTooltip = QString();
    picture.itmType = 1;
    picture.itmAction = 6;
    picture.itmPicEmbedded = true;
    // The GIF is stored without a wrapper, so the expected bytes equal the stored ones.
    picture.itmPicture = gif();
    picture.itmHPicEmbedded = false;
    picture.itmLPicEmbedded = false;

    // With its wrapper this needs at least three pages of 4096 bytes or six of 2048, so the value
    // has to be read through a chain.
    const QByteArray big = jpeg(11000);
    row({{Top, Cell::number(-32768)},
         {Left, Cell::number(32767)},
         {Key, Cell::number(5)},
         {Tooltip, Cell::string(u"Three pictures"_s)},
         {Type, Cell::number(2)},
         {Action, Cell::number(1)},
         {PicEmb, Cell::flag(true)},
         {Pic, Cell::binary(wrapped(big), Placement::ManyPages)},
         {HEmb, Cell::flag(true)},
         {HPic, Cell::binary(bareDib(), Placement::OnePage)},
         {HPath, Cell::string(u"/old/unused.bmp"_s)},
         {LEmb, Cell::flag(false)},
         {LPath, Cell::string(u"/pictures/activated.gif"_s)},
         {LaunchPath, Cell::string(u"/scenes/next.zem"_s)}});
    // Top and left are the limits of a signed 16-bit number, so a reader that drops the sign or
    // narrows further gives a different record.
    ItemRecord animation;
    animation.itmTop = -32768;
    animation.itmLeft = 32767;
    animation.key = 5;
    animation.itmTooltip = u"Three pictures"_s;
    animation.itmType = 2;
    animation.itmAction = 1;
    animation.itmPicEmbedded = true;
    animation.itmPicture = big;
    animation.itmHPicEmbedded = true;
    // Stored as the 56 bytes of bareDib(), expected as 70 with the file header in front.
    animation.itmHPicture = withFileHeader(bareDib());
    // The path is expected even though the embedded flag is set: the record reports what is stored
    // and does not choose between the two.
    animation.itmHPath = u"/old/unused.bmp"_s;
    animation.itmLPicEmbedded = false;
    animation.itmLPath = u"/pictures/activated.gif"_s;
    animation.itmLaunchPath = u"/scenes/next.zem"_s;

    // Only the key: every other field Null (a Boolean reads False, as Jet stores no Null for it).
    row({{Key, Cell::number(3)}});
    ItemRecord bare;
    bare.key = 3;
    bare.itmPicEmbedded = false;
    bare.itmHPicEmbedded = false;
    bare.itmLPicEmbedded = false;

    row({{Key, Cell::number(11)},
         {Type, Cell::number(4)},
         {Action, Cell::number(4)},
         {String, Cell::string(u"hh:mm:ss"_s)},
         {TextColor, Cell::string(u"16777215"_s)},
         {Font, Cell::string(u"DejaVu Sans|False|False|12|False|False"_s)},
         {Password, Cell::string(u"x"_s)}});
    ItemRecord clock;
    clock.key = 11;
    clock.itmType = 4;
    clock.itmAction = 4;
    clock.itmString = u"hh:mm:ss"_s;
    clock.itmTextColor = u"16777215"_s;
    clock.itmFont = u"DejaVu Sans|False|False|12|False|False"_s;
    clock.itmPassword = u"x"_s;
    clock.itmPicEmbedded = false;
    clock.itmHPicEmbedded = false;
    clock.itmLPicEmbedded = false;

    // The tables are copied here, so this has to follow the last call of row().
    f.tables = {g, it};
    // Rows were stored with keys 7, 2, 5, 3, 11; the records are listed as 2, 3, 5, 7, 11.
    f.items = {picture, bare, animation, text, clock};
    return f;
}

} // namespace jetfix
