#include "editor/Designmode.h"

#include "editor/DesignSurface.h"
#include "editor/EditCommands.h"
#include "editor/EditorContext.h"
#include "editor/ElementMoveGesture.h"
#include "editor/HandleResizeGesture.h"
#include "editor/ItemTransfer.h"
#include "editor/RubberBandGesture.h"
#include "editor/SceneDocument.h"
#include "editor/WindowMover.h"
#include "editor/frmIntro.h"
#include "editor/menuhost.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"
#include "platform/window/WindowPlacement.h"
#include "sceneview/SceneCanvas.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Until the scene says otherwise: a client area of 5205 x 3930 twips whose origin is 60 twips in
// from the screen's top-left corner, so the outer corner sits at the corner of the screen.
constexpr int kDefaultClientWidth = 347;  // 5205 twips
constexpr int kDefaultClientHeight = 262; // 3930 twips

} // namespace

Designmode::Designmode(EditorContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_context(context)
{
    setWindowTitle(QString());
    setMouseTracking(true);
    setMinimumSize(2 * kBorderPixels + 1, 2 * kBorderPixels + 1);

    m_document = new SceneDocument(this);
    m_commands = new EditCommands(*m_document, this);
    m_canvas = new SceneCanvas(this);
    m_surface = new DesignSurface(m_canvas, *m_document, m_context, this);
    // The surface's keys reach the window through the canvas, which takes the focus when clicked.
    m_canvas->setFocusPolicy(Qt::StrongFocus);
    connect(m_canvas, &SceneCanvas::mousePressed, this, &Designmode::canvasPressed);
    connect(m_canvas, &SceneCanvas::mouseDoubleClicked, this, &Designmode::canvasPressed);
    connect(m_canvas, &SceneCanvas::mouseMoved, this, &Designmode::canvasMoved);
    connect(m_canvas, &SceneCanvas::mouseReleased, this, &Designmode::canvasReleased);
    // What the document must tell the user is shown here, after the change that caused it.
    connect(m_document, &SceneDocument::writeFailed, this, [this](const QString& message) {
        m_exitCode = 1;
        MessageBox::show(isVisible() ? this : nullptr, message);
    });
    connect(m_document, &SceneDocument::fileGone, this, &Designmode::fileGone, Qt::QueuedConnection);
    // Removed items leave a drag that holds them.
    connect(m_document, &SceneDocument::itemsRemoved, this, [this](const ItemKeys& keys) {
        if ((m_move && keys.contains(m_move->source())) || (m_resize && keys.contains(m_resize->key())))
            cancelGestures();
    });

    m_menuhost = new menuhost(m_context, this);
    m_transfer = new ItemTransfer(*this);
    m_mover = new WindowMover(this, kBorderPixels);

    m_requestedClient = QRect(kBorderPixels, kBorderPixels, kDefaultClientWidth, kDefaultClientHeight);
    setGeometry(m_requestedClient.marginsAdded(borderMargins()));
}

Designmode::~Designmode()
{
    m_move.reset();
    m_resize.reset();
    m_band.reset();
}

bool Designmode::Form_Load()
{
    return LoadScene();
}

bool Designmode::LoadScene()
{
    m_context.document = m_document;
    if (const Result<void> opened = m_document->open(m_context.ScenePath, m_context.editLock); !opened)
        return fail(opened.text());
    m_surface->beginLoad();
    const Result<void> loaded = m_document->load(
        [this](const GlobalRecord& global) {
            placeWindow(global);
            m_surface->showGlobal(global);
        },
        [this](ItemRecord& row) { m_surface->loadRow(row); });
    // A file that fails part-way shows its error, without the rows read after the last batch.
    if (!loaded) {
        m_surface->endLoad(false);
        return fail(loaded.text());
    }
    m_surface->endLoad(true);
    update();
    return true;
}

bool Designmode::fail(const QString& error)
{
    MessageBox::show(nullptr, error);
    m_unloaded = true; // nothing of this file may be written back
    endProgram(1);
    return false;
}

void Designmode::placeWindow(const GlobalRecord& global)
{
    // Only SceneTop decides whether the scene has a stored rectangle; a missing companion keeps
    // the default for that one value. The rectangle is the client area's, as the runtime shows it
    // on its borderless window; the sizing border lies around it.
    if (!global.sceneTop)
        return;
    const QRect def = m_requestedClient;
    const QRectF twips(global.sceneLeft ? double(*global.sceneLeft) : pixelsToTwips(def.left()),
                       double(*global.sceneTop),
                       global.sceneWidth ? double(*global.sceneWidth) : pixelsToTwips(def.width()),
                       global.sceneHeight ? double(*global.sceneHeight) : pixelsToTwips(def.height()));
    m_requestedTwips = twips;
    m_requestedClient = QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()),
                              qMax(1, twipsToPixels(twips.width())), qMax(1, twipsToPixels(twips.height())));
    setGeometry(m_requestedClient.marginsAdded(borderMargins()));
}

void Designmode::showOnScreen()
{
    placeOnScreen(this, m_requestedClient, borderMargins());
    show();
    // The surface's keys work from the start.
    m_canvas->setFocus();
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

std::optional<QPointF> Designmode::pointerTwips() const
{
    if (!isVisible())
        return std::nullopt;
    const QPoint at = m_canvas->mapFromGlobal(QCursor::pos());
    if (!m_canvas->rect().contains(at))
        return std::nullopt;
    return QPointF(at) * kTwipsPerPixel;
}

void Designmode::Form_QueryUnload()
{
    m_surface->clearDatapic();
    if (!m_document->isOpen())
        return;
    // The window's rectangle is the user's: a window manager that placed or sized the window by itself
    // (tiling, centring, a scale factor's rounding) changes nothing that is stored.
    const std::optional<QRectF> window = m_mover->userPlaced() ? std::optional<QRectF>(sceneTwips()) : std::nullopt;
    if (const Result<void> saved = m_document->writeLayout(window); !saved) {
        m_exitCode = 1;
        MessageBox::show(this, saved.text());
    }
    if (m_document->lost())
        m_exitCode = 1;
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
    cancelGestures();
    Form_QueryUnload();
    Form_Unload();
}

void Designmode::fileGone(const QString& message)
{
    if (m_unloaded)
        return;
    const QStringList choices{u"Save As..."_s, u"Close"_s};
    const int choice = MessageBox::choose(this, message, choices);
    if (choice == 1) {
        close();
        return;
    }
    if (choice != 0)
        return;
    const QString name = FileDialog::getSaveFileName(this, u"Save the scene as"_s, frmIntro::sceneFileFilter(),
                                                     u"zem"_s, m_document->path().folder());
    if (name.trimmed().isEmpty())
        return;
    const ScenePath target(name);
    if (const Result<void> saved = m_document->saveAs(target); !saved) {
        MessageBox::show(this, saved.text());
        return;
    }
    m_context.ScenePath = target;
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

} // namespace zem
