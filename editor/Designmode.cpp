#include "editor/Designmode.h"

#include "editor/EditorContext.h"
#include "editor/ItemTransfer.h"
#include "editor/LayoutRecovery.h"
#include "editor/menuhost.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"
#include "platform/window/WindowPlacement.h"
#include "scene/SceneStore.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>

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
constexpr const char* kFamilyNames[4] = {"objimage", "objhimage", "objlimage", "objlabel"};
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

    m_canvas = new SceneCanvas(this);
    m_canvas->setBackground(defaultBackgroundColour(), QImage());
    // The picture families' border is a thin black line, whatever the desktop's colours.
    QPalette borders = m_canvas->palette();
    borders.setColor(QPalette::WindowText, Qt::black);
    m_canvas->setPalette(borders);
    for (const Family family : kFamilies) {
        const bool label = family == Family::objlabel;
        const int id = m_canvas->addFamily(QString::fromLatin1(kFamilyNames[int(family)]),
                                           label ? CanvasFamily::Kind::Text : CanvasFamily::Kind::Picture);
        Q_ASSERT(id == int(family));
        m_twips[size_t(family)].push_back(QRectF());
        const TemplateGeometry& t = kTemplates[int(family)];
        setTwipsGeometry(family, 0, QRectF(t.left, t.top, t.width, t.height));
        if (!label)
            m_canvas->setElementBorder(id, 0, true);
    }
    m_canvas->setElementText(int(Family::objlabel), 0, u"Label1"_s);
    m_canvas->setElementTextColour(int(Family::objlabel), 0, systemColour(18).value_or(Qt::black));
    // The surface's keys reach the window through the canvas, which takes the focus when clicked.
    m_canvas->setFocusPolicy(Qt::StrongFocus);
    connect(m_canvas, &SceneCanvas::mousePressed, this, &Designmode::canvasPressed);
    connect(m_canvas, &SceneCanvas::mouseDoubleClicked, this, &Designmode::canvasPressed);
    connect(m_canvas, &SceneCanvas::mouseMoved, this, &Designmode::canvasMoved);
    connect(m_canvas, &SceneCanvas::mouseReleased, this, &Designmode::canvasReleased);

    m_undo = new QUndoStack(this);
    m_menuhost = new menuhost(m_context, this);
    m_transfer = new ItemTransfer(*this);

    m_requestedClient = QRect(kBorderPixels, kBorderPixels, kDefaultClientWidth, kDefaultClientHeight);
    setGeometry(m_requestedClient.marginsAdded(borderMargins()));
}

Designmode::~Designmode() = default;

QColor Designmode::defaultBackgroundColour() const
{
    return systemColour(15).value_or(palette().color(QPalette::Button));
}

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
    placeOnScreen(this, m_requestedClient, borderMargins());
    show();
    // The surface's keys work from the start.
    m_canvas->setFocus();
}

void Designmode::setBackgroundColour(const QColor& colour)
{
    m_canvas->setBackground(colour, m_canvas->backgroundPicture());
}

bool Designmode::setBackgroundColour(OleColour colour)
{
    const std::optional<QColor> resolved = resolveOleColour(colour);
    if (!resolved)
        return false;
    setBackgroundColour(*resolved);
    return true;
}

QColor Designmode::backgroundColour() const
{
    return m_canvas->backgroundColour();
}

void Designmode::setBackgroundPicture(const QImage& picture)
{
    m_canvas->setBackground(m_canvas->backgroundColour(), CanvasPicture::forDisplay(picture));
}

QImage Designmode::backgroundPicture() const
{
    return m_canvas->backgroundPicture();
}

QRectF Designmode::sceneTwips() const
{
    // The client area's place on the screen: the window is frameless, so its geometry is its outer
    // rectangle and the canvas lies the border inside it. Qt's frame margins are not to be trusted
    // here: under a reparenting window manager they can come out as nonsense (a 1 x 1 "frame").
    const QRect client = rectangleToStore(this, borderMargins());
    if (m_requestedTwips && client == m_requestedClient)
        return *m_requestedTwips;
    return pixelsToTwips(client);
}

void Designmode::Form_QueryUnload()
{
    m_datapic = {};
    if (!m_store)
        return;
    std::vector<SceneStore::ElementRect> rects;
    for (const Family family : {Family::objlabel, Family::objimage}) {
        for (const qint16 index : indices(family)) {
            bool ok = false;
            const qint32 key = element(family, index)->tag().toInt(&ok);
            if (!ok)
                continue;
            const QRectF& r = m_twips[size_t(family)][size_t(index)];
            rects.push_back({key, r.left(), r.top(), r.width(), r.height()});
        }
    }

    const QRectF window = sceneTwips();
    if (const Result<SceneStore::LayoutOutcome> saved = m_store->saveLayout(window, rects); !saved) {
        m_exitCode = 1;
        // A window outside what the file holds is refused before anything is written; any other
        // failure is the file's, and the scene with its layout goes to a recovery file instead.
        QString error = saved.text();
        if (LayoutRecovery::windowFits(window, m_store->formatVersion()))
            error = LayoutRecovery::rescue(*m_store, m_context.editLock, window, rects, saved.failure());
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
    m_canvas->setGeometry(rect().adjusted(kBorderPixels, kBorderPixels, -kBorderPixels, -kBorderPixels));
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
