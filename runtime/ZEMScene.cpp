#include "runtime/ZEMScene.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "platform/log/ErrorLog.h"
#include "platform/window/WindowPlacement.h"
#include "runtime/IconPointer.h"
#include "runtime/RuntimeContext.h"
#include "runtime/menuhost.h"
#include "scene/SceneReader.h"
#include "scene/SceneTypes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
// The window-background system colour, until the scene sets its own.
constexpr int kWindowColourIndex = 5;
} // namespace

ZEMScene::ZEMScene(RuntimeContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_context(context),
      m_backColour(OleColour::system(kWindowColourIndex)), m_picctrl(this), m_anictrl(this), m_anictrl2(this),
      m_anictrl3(this), m_labelctrl(this), m_tdctrl(this), m_locale(DateTimeLocale::system())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt leaves tool windows out of "last window closed"; scene windows are the program's main windows.
    setAttribute(Qt::WA_QuitOnClose, true);
    // A scene window is rarely the active one, and Qt shows tooltips only for the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setGeometry(twipsToPixels(0, 0, 5040, 4545));

    const QCursor pointer = iconPointer();
    for (PictureElement* templ : {m_picctrl.templ(), m_anictrl.templ(), m_anictrl2.templ(), m_anictrl3.templ()})
        templ->setCursor(pointer);
    for (TextElement* templ : {m_labelctrl.templ(), m_tdctrl.templ()})
        templ->setCursor(pointer);

    m_timer1 = new QTimer(this);
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

ZEMScene::~ZEMScene() = default;

bool ZEMScene::InitMe(const QString& path)
{
    m_path = path;
    setWindowTitle(path);
    QString error;
    m_data1 = openSceneForReading(path, &error);
    std::optional<GlobalRecord> global;
    if (m_data1)
        global = m_data1->readGlobal(&error);
    // Every row is read before anything shows, so a file that fails part-way leaves no half-built window.
    if (!global || !m_data1->readItems(&m_rows, &error)) {
        refuseScene(error.isEmpty() ? path + u" is not a usable scene file."_s : error);
        return false;
    }
    m_global = *global;
    startDecodingPictures();
    const bool withTexts = std::any_of(m_rows.begin(), m_rows.end(), [](const ItemRecord& row) {
        return row.itmType && (*row.itmType == qint16(ItemType::Text) || *row.itmType == qint16(ItemType::TimeDate));
    });
    if (withTexts)
        m_context.zemMain().startFontSetUp();
    ApplySceneSettings();
    show();
    if (!m_rows.empty())
        BuildItems();
    return true;
}

void ZEMScene::refuseScene(const QString& error)
{
    m_closing = true;
    m_data1.reset();
    MessageBox::show(nullptr, error);
    deleteLater();
    if (!ZEMMain::otherWindowOpen(this))
        m_context.zemMain().endDesktop(1);
}

void ZEMScene::ApplySceneSettings()
{
    const GlobalRecord& g = m_global;
    // Without all four the window keeps its initial place and size.
    if (g.sceneLeft && g.sceneTop && g.sceneWidth && g.sceneHeight)
        placeTopLevel(this, twipsToPixels(*g.sceneLeft, *g.sceneTop, *g.sceneWidth, *g.sceneHeight));

    if (g.bgColor && !g.bgColor->isEmpty()) {
        const std::optional<OleColour> colour = parseColourText(*g.bgColor);
        if (colour && resolveOleColour(*colour))
            m_backColour = *colour;
    }

    if (g.background().isEmbedded()) {
        const Picture picture = loadPictureBytes(g.bgPic.value_or(QByteArray()));
        if (picture.failed())
            ErrorLog::append(u"Background picture "_s, QString());
        m_backPicture = picture.image;
    } else {
        const QString remembered = g.bgPath.value_or(QString());
        // A Null path cannot be read as text: that is a failure, unlike empty text.
        const Picture picture = g.bgPath ? loadPictureFile(remembered) : Picture{Picture::Status::Failed, {}, {}};
        if (picture.failed())
            ErrorLog::append(u"Background picture "_s, remembered);
        m_backPicture = picture.image;
    }
    update();
}

QColor ZEMScene::backgroundColour() const
{
    if (const std::optional<QColor> colour = resolveOleColour(m_backColour))
        return *colour;
    return systemColour(kWindowColourIndex).value_or(palette().color(QPalette::Window));
}

void ZEMScene::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), backgroundColour());
    if (!m_backPicture.isNull())
        painter.drawImage(QPoint(0, 0), m_backPicture);
}

const ItemEntry* ZEMScene::entryAt(int index) const
{
    return index >= 0 && size_t(index) < m_itemTable.size() ? &m_itemTable[size_t(index)] : nullptr;
}

void ZEMScene::HoverItem(int index)
{
    if (index == m_hoveredIndex)
        return;
    // The new item lights up before the old one goes back, so both are never normal at once.
    if (const ItemEntry* entry = entryAt(index)) {
        const int e = entry->elementIndex;
        if (entry->type == qint16(ItemType::Animation) && m_anictrl[e]) {
            m_anictrl[e]->hide();
            m_anictrl2[e]->show();
            m_anictrl3[e]->hide();
        } else if (entry->type == qint16(ItemType::Text) && m_labelctrl[e]) {
            if (const std::optional<QColor> colour = resolveColourText(entry->hoverColor))
                m_labelctrl[e]->setTextColour(*colour);
        }
    }
    if (const ItemEntry* entry = entryAt(m_hoveredIndex)) {
        const int e = entry->elementIndex;
        if (entry->type == qint16(ItemType::Animation) && m_anictrl[e]) {
            m_anictrl[e]->show();
            m_anictrl2[e]->hide();
            m_anictrl3[e]->hide();
        } else if (entry->type == qint16(ItemType::Text) && m_labelctrl[e]) {
            if (const std::optional<QColor> colour = resolveColourText(entry->textColor))
                m_labelctrl[e]->setTextColour(*colour);
        }
    }
    m_hoveredIndex = index;
}

void ZEMScene::Timer1_Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 1; i < m_tdctrl.count(); ++i) {
        TextElement* element = m_tdctrl[i];
        if (const ItemEntry* entry = entryAt(element->tag().toInt()))
            element->setText(FormatDateTime(now, entry->text, m_locale)); // an unchanged text repaints nothing
    }
}

void ZEMScene::picctrl_MouseMove(int index)
{
    HoverItem(m_picctrl[index]->tag().toInt());
}

void ZEMScene::anictrl_MouseMove(int index)
{
    HoverItem(m_anictrl[index]->tag().toInt());
}

void ZEMScene::anictrl2_MouseMove(int index)
{
    HoverItem(m_anictrl2[index]->tag().toInt());
}

void ZEMScene::anictrl3_MouseMove(int index)
{
    HoverItem(m_anictrl3[index]->tag().toInt());
}

void ZEMScene::labelctrl_MouseMove(int index)
{
    HoverItem(m_labelctrl[index]->tag().toInt());
}

void ZEMScene::tdctrl_MouseMove(int index)
{
    HoverItem(m_tdctrl[index]->tag().toInt());
}

void ZEMScene::Form_MouseMove()
{
    HoverItem(-1);
}

void ZEMScene::Form_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& globalPos)
{
    if (button == Qt::RightButton)
        m_context.menus().ShowPopup(globalPos);
}

void ZEMScene::mouseMoveEvent(QMouseEvent*)
{
    Form_MouseMove();
}

void ZEMScene::mouseReleaseEvent(QMouseEvent* event)
{
    // Elements keep their own mouse events, so only releases over the bare background arrive here.
    Form_MouseUp(event->button(), event->modifiers(), event->globalPosition().toPoint());
}

} // namespace zem
