/*
 * Turns dropped URLs into scene rows, settling for each what the item shows, what it launches and
 * where it sits. itemsFor walks the URLs and owns the layout; itemFor builds one row and checks it
 * against what a scene file can hold; localItem finds out what a local path is and hands over to
 * desktopItem, pictureItem or launcher. Embedded icons are made as 48-pixel squares, from an
 * entry's own file, the theme or a drawing, and go into the row as PNG bytes. Nothing is kept
 * between calls: a URL that gives no row gives a refusal text instead.
 */
#include "editor/DropImport.h"

#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/LaunchPlan.h"
#include "scene/NativePath.h"
#include "scene/SceneColumns.h"
#include "scene/SceneFiles.h"
#include "scene/SceneTypes.h"

#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr double kGapTwips = 150; // between the items of one drop
constexpr qint16 kNormal = 1;     // RunStyle Normal, the dialog's preselected entry

// The last resort of themeIcon, painted without the theme's help. The coordinates are written for
// a 48-pixel square and do not follow kIconPixels if that changes.
QImage drawnIcon()
{
    // A window with a start arrow: a program, whatever the theme lacks.
    QImage image(DropImport::kIconPixels, DropImport::kIconPixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels: without this the area around the window would show
    // garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
    painter.drawRoundedRect(QRectF(4, 8, 40, 32), 4, 4);
    painter.fillRect(QRectF(5, 9, 38, 6), QColor(0x35, 0x84, 0xe4));
    QPainterPath arrow;
    arrow.moveTo(19, 20);
    arrow.lineTo(31, 27);
    arrow.lineTo(19, 34);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(0x30, 0x30, 0x30));
    return image;
}

// An icon no larger than the square, in the middle of it when smaller.
QImage squareIcon(QImage image)
{
    // Null has to stay null: desktopItem and themeIcon test for it to move on to their next
    // source, and a blank square would pass for an icon.
    if (image.isNull())
        return {};
    if (image.size() != QSize(DropImport::kIconPixels, DropImport::kIconPixels)) {
        // A smaller pixmap goes in the middle of the square, unscaled.
        QImage square(DropImport::kIconPixels, DropImport::kIconPixels, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        // A 32 by 32 icon lands at (8, 8), since (48 - 32) / 2 = 8, with 8 transparent pixels on
        // each side.
        painter.drawImage((square.width() - image.width()) / 2, (square.height() - image.height()) / 2, image);
        return square;
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage renderIcon(const QIcon& icon)
{
    // The ratio of 1.0 asks for 48 real pixels on a scaled screen too, where the default could
    // give a larger pixmap.
    return squareIcon(icon.pixmap(QSize(DropImport::kIconPixels, DropImport::kIconPixels), 1.0).toImage());
}

// The picture file an entry names as its icon: read here without waiting, only as a regular file of
// an icon's size, since QIcon would open a FIFO there and wait for good. Null when it is none.
QImage fileIcon(const QString& path)
{
    constexpr qint64 kMaxIconBytes = 8 * 1024 * 1024;
    // One byte more than the limit is asked for: a file of exactly 8 MiB passes, and a longer one
    // gives itself away by the extra byte without being read whole.
    Result<QByteArray> bytes = readFileHead(ScenePath(path), kMaxIconBytes + 1);
    if (!bytes || bytes->size() > kMaxIconBytes)
        return {};
    QBuffer buffer(&*bytes);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    const QSize square(DropImport::kIconPixels, DropImport::kIconPixels);
    // As QIcon draws them: vector icons at the square's size, larger pictures shrunk into it.
    const bool vector = reader.format().startsWith("svg");
    // The size has to be set before read(), so that the decoder scales while it decodes: 256 by
    // 128 becomes 48 by 24. Smaller raster pictures keep their size and are centred by squareIcon.
    if (size.isValid() && (vector || size.width() > square.width() || size.height() > square.height()) &&
        reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(size.scaled(square, Qt::KeepAspectRatio));
    // A picture that cannot be decoded comes back null, 0 by 0: it skips the scaling below, leaves
    // as null, and desktopItem turns to the theme.
    QImage image = reader.read();
    // Still too large here are pictures whose decoder cannot scale or gave no size beforehand.
    if (image.width() > square.width() || image.height() > square.height())
        image = image.scaled(square, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return squareIcon(image);
}

// Moves each colour channel the given fraction of the way to the target: 0.4 towards white turns
// 100 into 100 + 155 * 0.4 = 162, 0.3 towards black turns it into 70. An amount from 0 to 1 keeps
// the result within 0 to 255.
QImage blended(const QImage& icon, const QColor& towards, double amount)
{
    // Premultiplied channels are already scaled by alpha, and mixing those towards white could
    // push them above it. Alpha itself is kept, so transparent surroundings stay transparent.
    QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // scanLine detaches the image, so the caller's icon, which may share these pixels, stays
        // as it was.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const auto mix = [&](int from, int to) { return int(std::lround(from + (to - from) * amount)); };
            line[x] = qRgba(mix(qRed(p), towards.red()), mix(qGreen(p), towards.green()), mix(qBlue(p), towards.blue()),
                            qAlpha(p));
        }
    }
    return image;
}

double iconTwips()
{
    return DropImport::kIconPixels * kTwipsPerPixel;
}

// What the item dialog writes for an untouched Launch tab, here with a target.
void setLaunch(ItemRecord& item, const QString& path, const QString& parameters)
{
    item.itmAction = qint16(ItemAction::Launch);
    item.itmLaunchPath = path;
    item.itmLaunchParams = parameters;
    item.itmLaunchStyle = kNormal;
}

// Rows hold whole twips: fractions go to the nearest, halves away from zero, so 120.5 is stored as
// 121.
void place(ItemRecord& item, const QPointF& at, double width, double height)
{
    item.itmLeft = qint32(std::lround(at.x()));
    item.itmTop = qint32(std::lround(at.y()));
    item.itmWidth = qint32(std::lround(width));
    item.itmHeight = qint32(std::lround(height));
}

// Texts the user never typed are cut to what the field holds; a launch target never is.
QString tooltip(const QString& text)
{
    QString cut = text.left(fieldDef(ItemField::ItmTooltip).size);
    // left() counts UTF-16 units and can split a character made of two. When the last unit kept is
    // the first half of such a pair it goes as well, leaving the text one unit shorter.
    if (cut.size() < text.size() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

ItemRecord launcher(const QString& target, const QString& name, const QStringList& iconNames, const QPointF& at)
{
    ItemRecord item;
    item.itmType = qint16(ItemType::Picture);
    item.itmPicEmbedded = true;
    item.itmPicture = DropImport::png(DropImport::themeIcon(iconNames));
    place(item, at, iconTwips(), iconTwips());
    setLaunch(item, target, QString());
    item.itmTooltip = tooltip(name);
    return item;
}

std::optional<ItemRecord> desktopItem(const QString& path, const QPointF& at, QString* error)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path, error);
    if (!entry)
        return std::nullopt;
    QImage icon;
    if (!entry->iconFile().isEmpty())
        icon = fileIcon(entry->iconFile());
    // Reached without an icon file or with one that could not be used. themeIcon never returns
    // null, so the three pictures below have a source in either case.
    if (icon.isNull())
        icon = DropImport::themeIcon(entry->iconNames() + QStringList{u"application-x-executable"_s});

    ItemRecord item;
    item.itmType = qint16(ItemType::Animation);
    item.itmPicEmbedded = true;
    item.itmPicture = DropImport::png(icon);
    item.itmHPicEmbedded = true;
    item.itmHPicture = DropImport::png(DropImport::lightened(icon));
    item.itmLPicEmbedded = true;
    item.itmLPicture = DropImport::png(DropImport::darkened(icon));
    place(item, at, iconTwips(), iconTwips());
    setLaunch(item, entry->launchPath(), entry->launchParameters());
    item.itmTooltip = tooltip(entry->name());
    return item;
}

// size is in pixels and becomes twips here, so the item takes the picture's natural size. The
// launch path stays empty.
std::optional<ItemRecord> pictureItem(const QString& path, const QSize& size, const QPointF& at)
{
    ItemRecord item;
    item.itmType = qint16(ItemType::Picture);
    item.itmPicEmbedded = false;
    item.itmPath = path;
    place(item, at, size.width() * kTwipsPerPixel, size.height() * kTwipsPerPixel);
    setLaunch(item, QString(), QString());
    item.itmTooltip = QString();
    return item;
}

// Ordered from specific to general, because themeIcon takes the first name that works.
QStringList iconNamesFor(const QMimeType& type)
{
    QStringList names{type.iconName(), type.genericIconName()};
    names.removeAll(QString());
    return names;
}

// The file a file: URL names, its name's bytes kept even where they are not UTF-8 (NativePath.h).
QString localPath(const QUrl& url)
{
    // Fully encoded, the path is plain ASCII, so toLatin1 loses nothing; %FF then becomes the
    // single byte 0xFF without passing through a UTF-8 decoder.
    return decodeNativePath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// The order of the tests decides: a folder named like a desktop entry is still a folder, and a
// picture is linked even if it could also be started as a program.
std::optional<ItemRecord> localItem(const QString& path, const QPointF& at, QString* error)
{
    struct stat status {};
    // stat follows symbolic links: a link counts as what it points to, and a dangling one fails
    // here.
    if (::stat(encodeNativePath(path).constData(), &status) != 0) {
        *error = u"\"%1\" cannot be used: %2."_s.arg(path, qt_error_string(errno));
        return std::nullopt;
    }
    const QString name = path.section(u'/', -1);
    if (S_ISDIR(status.st_mode))
        return launcher(path, name, {u"folder"_s}, at);
    // Nothing else is opened, however it is named: a FIFO would wait for a writer for good.
    if (!S_ISREG(status.st_mode)) {
        *error = u"\"%1\" cannot be used: it is %2, not a file."_s.arg(path, fileKindText(status.st_mode));
        return std::nullopt;
    }
    if (name.endsWith(u".desktop"_s, Qt::CaseInsensitive))
        return desktopItem(path, at, error);
    if (const Picture picture = inspectPictureFile(path); picture.loaded())
        return pictureItem(path, picture.size, at);
    if (planLaunch(path, QString(), kNormal).kind == LaunchPlan::Kind::StartProgram)
        return launcher(path, name, {u"application-x-executable"_s}, at);
    // By the name alone: the icon of a kind, not a promise about the content.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return launcher(path, name, iconNamesFor(type) + QStringList{u"text-x-generic"_s}, at);
}

} // namespace

// A name is passed over when the theme lacks it and also when its icon renders to nothing. An
// empty list goes straight to the drawn icon.
QImage DropImport::themeIcon(const QStringList& names)
{
    for (const QString& name : names) {
        if (name.isEmpty() || !QIcon::hasThemeIcon(name))
            continue;
        if (QImage image = renderIcon(QIcon::fromTheme(name)); !image.isNull())
            return image;
    }
    return drawnIcon();
}

QImage DropImport::lightened(const QImage& icon)
{
    return blended(icon, Qt::white, 0.4);
}

QImage DropImport::darkened(const QImage& icon)
{
    return blended(icon, Qt::black, 0.3);
}

// A null image is not saved and gives an empty array.
QByteArray DropImport::png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// error must point to a string: refusals are written to it without a test.
std::optional<ItemRecord> DropImport::itemFor(const QUrl& url, const QPointF& at, int formatVersion, QString* error)
{
    std::optional<ItemRecord> item;
    if (url.isLocalFile()) {
        item = localItem(localPath(url), at, error);
    } else if (url.isValid() && !url.scheme().isEmpty()) {
        const QString target = url.toString();
        QStringList icons{u"text-html"_s, u"applications-internet"_s};
        if (url.scheme() == u"mailto"_s)
            icons.prepend(u"mail-message-new"_s);
        item = launcher(target, target, icons, at);
    } else {
        *error = u"\"%1\" is not a file or a URL."_s.arg(url.toString());
        return std::nullopt;
    }
    if (!item)
        return std::nullopt;
    // A scene file holds names as UTF-8 text: a name that is not would come back as another name.
    const QString what = url.isLocalFile() ? localPath(url) : url.toString();
    // A lone surrogate fails this test. A desktop entry's launch path and parameters come from the
    // entry and can differ from the dropped path, so testing the URL alone would not do.
    for (const std::optional<QString>& text : {item->itmPath, item->itmLaunchPath, item->itmLaunchParams}) {
        if (text && !QStringView(*text).isValidUtf16()) {
            *error = u"\"%1\" cannot become an item: its name is not UTF-8 text, and a scene file keeps names as "
                     u"text."_s.arg(QString::fromUtf8(encodeNativePath(what)));
            return std::nullopt;
        }
    }
    // The place is checked where the rows are written, for the whole drop.
    ItemFields fields;
    for (int i = 0; i < kItemFieldCount; ++i)
        fields.insert(ItemField(i));
    // itemsFor may still move the row to the next line after this check, so a verdict on its
    // position would come too early.
    for (const ItemField geometry : {ItemField::ItmLeft, ItemField::ItmTop, ItemField::ItmWidth, ItemField::ItmHeight})
        fields.remove(geometry);
    if (const QString limit = checkItemLimits(*item, fields, formatVersion, 0); !limit.isEmpty()) {
        *error = u"\"%1\" cannot become an item of this scene: %2"_s.arg(what, limit);
        return std::nullopt;
    }
    return item;
}

// With the drop at (1000, 500), rightEdge 2600 and items of 700 by 700, the first two go to x 1000
// and 1850, the second ending at 2550. The third would start at 2700 and end at 3400, so it wraps
// to (1000, 500 + 700 + 150 = 1350).
DropImport::Outcome DropImport::itemsFor(const QList<QUrl>& urls, const QPointF& at, double rightEdge,
                                         int formatVersion)
{
    Outcome outcome;
    QPointF next = at;
    double rowHeight = 0;
    for (const QUrl& url : urls) {
        QString error;
        std::optional<ItemRecord> item = itemFor(url, next, formatVersion, &error);
        // A refused URL takes no place: next stays where it is, and the following item closes up.
        if (!item) {
            outcome.refusals.append(error);
            continue;
        }
        const double width = item->itmWidth.value_or(0);
        // The first item of a row is never wrapped, however wide, since a new row would give it no
        // more room. One that ends exactly at rightEdge stays.
        if (next.x() > at.x() && next.x() + width > rightEdge) {
            next = QPointF(at.x(), next.y() + rowHeight + kGapTwips);
            // The finished row's height has been used for next; the new row starts from 0 and
            // grows with its own tallest item.
            rowHeight = 0;
            item->itmLeft = qint32(std::lround(next.x()));
            item->itmTop = qint32(std::lround(next.y()));
        }
        next.rx() += width + kGapTwips;
        rowHeight = std::max(rowHeight, double(item->itmHeight.value_or(0)));
        outcome.rows.push_back(std::move(*item));
    }
    return outcome;
}

} // namespace zem
