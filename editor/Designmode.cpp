#include "editor/Designmode.h"

#include "editor/DesignSurface.h"
#include "editor/EditorContext.h"
#include "editor/LayoutRecovery.h"
#include "editor/menuhost.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"
#include "platform/window/WindowPlacement.h"
#include "scene/SceneStore.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Until the scene says otherwise: a client area of 5205 x 3930 twips whose origin is 60 twips in
// from the screen's top-left corner, so the outer corner sits at the corner of the screen.
constexpr int kDefaultClientWidth = 347;  // 5205 twips
constexpr int kDefaultClientHeight = 262; // 3930 twips

// Template place and size of each family, in twips.
struct TemplateGeometry {
    double left, top, width, height;
};
constexpr TemplateGeometry kTemplates[4] = {
    {120, 1080, 375, 375},  // objimage
    {600, 1080, 375, 375},  // objhimage
    {1080, 1080, 375, 375}, // objlimage
    {120, 720, 2295, 255},  // objlabel
};

} // namespace

Designmode::Designmode(EditorContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_context(context)
{
    setWindowTitle(QString());
    setMouseTracking(true);
    setMinimumSize(2 * kBorderPixels + 1, 2 * kBorderPixels + 1);

    m_surface = new DesignSurface(this);
    m_surface->setBackgroundColour(systemColour(15).value_or(palette().color(QPalette::Button)));

    const Family families[4] = {Family::objimage, Family::objhimage, Family::objlimage, Family::objlabel};
    for (int i = 0; i < 4; ++i) {
        auto* tmpl = new DesignElement(families[i], 0, this, m_surface);
        tmpl->setTwipsGeometry(kTemplates[i].left, kTemplates[i].top, kTemplates[i].width, kTemplates[i].height);
        m_families[size_t(i)] = std::make_unique<ElementFamily>(families[i], tmpl);
    }
    DesignElement* labelTemplate = objlabel().at(0);
    labelTemplate->setCaption(u"Label1"_s);
    labelTemplate->setForeColour(systemColour(18).value_or(Qt::black));

    m_outline = new DragOutline(m_surface);
    m_menuhost = new menuhost(m_context, this);

    const QRect outer(0, 0, kDefaultClientWidth + 2 * kBorderPixels, kDefaultClientHeight + 2 * kBorderPixels);
    m_requestedPixels = outer;
    setGeometry(outer);
}

Designmode::~Designmode() = default;

bool Designmode::Form_Load()
{
    return LoadScene();
}

bool Designmode::fail(const QString& error)
{
    MessageBox::show(nullptr, error);
    m_unloaded = true; // nothing of this file may be written back
    endProgram(1);
    return false;
}

void Designmode::showOnScreen()
{
    placeOnScreen(this, m_requestedPixels);
    show();
}

DesignElement* Designmode::element(Family which, qint16 index) const
{
    return m_families[size_t(which)]->at(index);
}

DesignElement* Designmode::createElement(Family which, qint16 index)
{
    DesignElement* e = family(which).create(index, this);
    if (e && !m_loading)
        m_outline->raise();
    return e;
}

bool Designmode::removeElement(Family which, qint16 index)
{
    DesignElement* e = element(which, index);
    if (index == 0 || !e)
        return false;
    if (e == m_dragSource)
        cancelDrag();
    return family(which).remove(index);
}

qint16 Designmode::nextImageIndex()
{
    // At the top of the range no index is left; creating at 0 fails.
    if (m_context.ImageCount == std::numeric_limits<qint16>::max())
        return 0;
    return ++m_context.ImageCount;
}

qint16 Designmode::nextLabelIndex()
{
    if (m_context.LabelCount == std::numeric_limits<qint16>::max())
        return 0;
    return ++m_context.LabelCount;
}

void Designmode::setBackgroundColour(const QColor& colour)
{
    m_surface->setBackgroundColour(colour);
}

bool Designmode::setBackgroundColour(OleColour colour)
{
    const std::optional<QColor> resolved = resolveOleColour(colour);
    if (!resolved)
        return false;
    m_surface->setBackgroundColour(*resolved);
    return true;
}

QColor Designmode::backgroundColour() const
{
    return m_surface->backgroundColour();
}

void Designmode::setBackgroundPicture(const QImage& picture)
{
    m_surface->setBackgroundPicture(picture);
}

QImage Designmode::backgroundPicture() const
{
    return m_surface->backgroundPicture();
}

QRectF Designmode::windowTwips() const
{
    // Frameless, so the outer rectangle is the geometry. Qt's frame margins are not to be trusted
    // here: under a reparenting window manager they can come out as nonsense (a 1 x 1 "frame").
    const QRect outer = rectangleToStore(this);
    if (m_requestedTwips && outer == m_requestedPixels)
        return *m_requestedTwips;
    return QRectF(pixelsToTwips(outer.x()), pixelsToTwips(outer.y()), pixelsToTwips(outer.width()),
                  pixelsToTwips(outer.height()));
}

void Designmode::Form_QueryUnload()
{
    m_datapic = {};
    if (!m_store)
        return;
    std::vector<SceneStore::ElementRect> rects;
    auto collect = [&rects](ElementFamily& fam) {
        for (qint16 index : fam.indices()) {
            const DesignElement* e = fam.at(index);
            bool ok = false;
            const qint32 key = e->tag().toInt(&ok);
            if (!ok)
                continue;
            rects.push_back({key, e->twipsLeft(), e->twipsTop(), e->twipsWidth(), e->twipsHeight()});
        }
    };
    collect(objlabel());
    collect(objimage());

    SceneStore::LayoutOutcome outcome;
    QString error;
    const QRectF window = windowTwips();
    if (!m_store->saveLayout(window, rects, &outcome, &error)) {
        m_exitCode = 1;
        // A window outside what the file holds is refused before anything is written; any other
        // failure is the file's, and the scene with its layout goes to a recovery file instead.
        if (LayoutRecovery::windowFits(window, m_store->formatVersion()))
            error = LayoutRecovery::rescue(*m_store, m_context.editLock, window, rects, error);
        MessageBox::show(this, error);
    }
}

void Designmode::Form_Unload()
{
    endProgram(m_exitCode);
}

void Designmode::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_unloaded)
        return;
    m_unloaded = true;
    cancelDrag();
    Form_QueryUnload();
    Form_Unload();
}

void Designmode::resizeEvent(QResizeEvent*)
{
    m_surface->setGeometry(rect().adjusted(kBorderPixels, kBorderPixels, -kBorderPixels, -kBorderPixels));
}

void Designmode::paintEvent(QPaintEvent*)
{
    // A raised frame in the button face colours, like a sizing border.
    QPainter painter(this);
    const QColor face = systemColour(15).value_or(palette().color(QPalette::Button));
    painter.fillRect(rect(), face);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(systemColour(22).value_or(face.lighter(120)));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(systemColour(21).value_or(Qt::black));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter.setPen(systemColour(20).value_or(Qt::white));
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    painter.setPen(systemColour(16).value_or(Qt::darkGray));
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
}

void Designmode::backgroundPressed(const QPoint& globalPos)
{
    m_mover.pressed(globalPos);
}

void Designmode::backgroundDragged(const QPoint& globalPos)
{
    m_mover.dragged(globalPos);
}

void Designmode::backgroundReleased()
{
    m_mover.released();
}

void Designmode::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_mover.borderPressed(event->position().toPoint(), event->globalPosition().toPoint());
}

void Designmode::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    m_mover.borderDragged(event->position().toPoint(), event->globalPosition().toPoint());
}

void Designmode::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_mover.borderReleased();
}

} // namespace zem
