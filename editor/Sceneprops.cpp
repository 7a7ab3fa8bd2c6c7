#include "editor/Sceneprops.h"

#include "editor/ColourSwatch.h"
#include "editor/EditorContext.h"
#include "editor/ItemValues.h"
#include "editor/PictureThumbnail.h"
#include "editor/SceneDocument.h"
#include "platform/app/CommandLine.h"
#include "platform/dialogs/DotsButton.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TwipsLayout.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "scene/SceneTypes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // Enter in a text box does not press a button.
    b->setAutoDefault(false);
    return b;
}

constexpr int kPathLimit = 255; // BGPath

} // namespace

Sceneprops::Sceneprops(EditorContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_context(context)
{
    setWindowTitle(u"Scene Properties"_s);
    // Fixed at its form size, or larger when the font or style needs more room.
    auto* layout = new TwipsLayout(this, QSizeF(5910, 3930));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_frame1[0] = new QGroupBox(u"Scene Background"_s, this);
    layout->place(m_frame1[0], 120, 120, 5655, 1575);
    QGroupBox* background = m_frame1[0];
    background->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* inBackground = new TwipsLayout(background, QSizeF(5655, 1575));
    m_label1[1] = new QLabel(u"Background Picture"_s, background);
    inBackground->place(m_label1[1], 240, 360, 2415, 240);
    // The path box makes room on its left for the picture it names.
    m_text2 = new QLineEdit(background);
    m_thumbnail = new PictureThumbnail(m_text2, background);
    inBackground->place(m_thumbnail, 240, 600, 285, 285);
    inBackground->place(m_text2, 585, 600, 2070, 285);
    m_command1[0] = new DotsButton(m_text2, QRectF(585, 600, 2070, 285), QRectF(2325, 630, 300, 240));
    m_check1 = new QCheckBox(u"Embed Picture"_s, background);
    inBackground->place(m_check1, 720, 1120, 2175, 255);
    m_label1[2] = new QLabel(u"Background Color:"_s, background);
    inBackground->place(m_label1[2], 2880, 360, 2415, 240);
    // Until the file says otherwise, the background is the button face colour.
    m_picture1 = new ColourSwatch(OleColour::system(15), background);
    inBackground->place(m_picture1, 2880, 600, 2415, 285);
    m_command1[1] = new DotsButton(m_picture1, QRectF(2880, 600, 2415, 285), QRectF(4960, 630, 300, 240));

    m_frame1[1] = new QGroupBox(u"Author/Scene/Copyright Info:"_s, this);
    m_frame1[1]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->place(m_frame1[1], 120, 1800, 5655, 1575);
    auto* inInfo = new TwipsLayout(m_frame1[1], QSizeF(5655, 1575));
    m_text1 = new QPlainTextEdit(m_frame1[1]);
    inInfo->place(m_text1, 120, 240, 5415, 1215);
    m_text1->setTabChangesFocus(true);

    m_command2[0] = button(u"&Save"_s, this);
    layout->place(m_command2[0], 4560, 3480, 1215, 375);
    m_command2[1] = button(u"&Cancel"_s, this);
    layout->place(m_command2[1], 3240, 3480, 1215, 375);
    layout->activate();

    // Like the click of the system the form comes from, a check box reports every change of its
    // value, also one made by the program.
    connect(m_check1, &QCheckBox::toggled, this, [this] { Check1_Click(0); });
    for (int i = 0; i < 2; ++i) {
        connect(m_command1[size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(m_command2[size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
}

Sceneprops::~Sceneprops() = default;

QString Sceneprops::pictureFilter()
{
    return u"Picture Files|*.bmp;*.gif;*.jpg;*.ico|Bitmap Files (*.bmp)|*.bmp|GIF Files (*.gif)|*.gif|"
           u"JPG Files (*.jpg)|*.jpg|Icon Files (*.ico)|*.ico|All Files (*.*)|*.*"_s;
}

bool Sceneprops::Form_Load()
{
    if (!LoadSceneProps())
        return false;
    m_context.DialogReady = true;
    return true;
}

bool Sceneprops::LoadSceneProps()
{
    const Result<GlobalRecord> global =
        m_context.document ? m_context.document->global() : Result<GlobalRecord>(Failure{u"No scene is open."_s});
    if (!global) {
        // The editor goes on: the scene and its layout are not affected.
        MessageBox::show(parentWidget(), global.text());
        return false;
    }
    m_text1->setPlainText(global->sceneInfo.value_or(QString()));
    m_thumbnail->setEmbeddedPicture(global->bgPic.value_or(QByteArray()));
    if (global->bgEmbedded.value_or(false)) {
        m_text2->setText(embeddedPlaceholder());
        m_check1->setChecked(true);
    } else {
        m_text2->setText(global->bgPath.value_or(QString()));
        m_check1->setChecked(false);
    }
    // A colour that is no number leaves the starting colour.
    if (global->bgColor) {
        if (const std::optional<OleColour> colour = parseColourText(*global->bgColor))
            m_picture1->setColour(*colour);
    }
    return true;
}

void Sceneprops::Check1_Click(int Index)
{
    // Any change while the placeholder shows drops the embedded picture, whichever way the box goes.
    if (Index != 0 || m_text2->text() != embeddedPlaceholder() || !m_context.DialogReady)
        return;
    MessageBox::show(this, u"Embedded background picture will be removed if you save these changes..."_s);
    m_text2->clear();
}

void Sceneprops::Command1_Click(int Index)
{
    if (Index == 0) {
        const QString file = FileDialog::getOpenFileName(this, u"Select background picture"_s, pictureFilter());
        if (!file.isEmpty())
            m_text2->setText(file);
    } else if (Index == 1) {
        const std::optional<QColor> chosen = ColorDialog::getColor(this, m_mydlgColor);
        if (!chosen)
            return;
        m_mydlgColor = *chosen;
        m_picture1->setColour(toOleColour(*chosen));
    }
}

void Sceneprops::Command2_Click(int Index)
{
    if (Index == 0) {
        if (save())
            accept();
    } else if (Index == 1) {
        reject();
    }
}

bool Sceneprops::save()
{
    GlobalRecord row;
    GlobalFields fields{GlobalField::SceneInfo, GlobalField::BGColor};
    // The info field holds some text or nothing; it refuses empty text.
    const QString info = trimSpaces(m_text1->toPlainText());
    if (!info.isEmpty())
        row.sceneInfo = info;
    const OleColour colour = m_picture1->colour();
    row.bgColor = composeColourText(colour);

    // Which picture: kept, embedded anew, linked, or none. The picture is read before anything is
    // written, so a file that is missing or no picture leaves the row and the surface as they were.
    bool pictureWritten = true;
    const QString typed = m_text2->text();
    const QString path = trimSpaces(typed);
    const bool embed = m_check1->isChecked();
    QString error;
    if (typed == embeddedPlaceholder() && embed) {
        pictureWritten = false; // the stored picture stays
    } else if (!path.isEmpty() && embed) {
        const std::optional<EmbeddedPicture> chosen = readPictureToEmbed(path, &error);
        if (!chosen) {
            MessageBox::show(this, error + u"\n\nNothing was saved."_s);
            return false;
        }
        row.bgPath = QString();
        row.bgEmbedded = true;
        row.bgPic = chosen->bytes;
    } else if (!path.isEmpty()) {
        if (path.size() > kPathLimit) {
            MessageBox::show(this,
                             u"The picture's path is longer than %1 characters. Please shorten it."_s.arg(kPathLimit));
            return false;
        }
        const Picture linked = loadPictureFile(path);
        if (!linked.loaded()) {
            MessageBox::show(this, (linked.failed() ? linked.error : u"Cannot read the picture \"%1\""_s.arg(path)) +
                                       u".\n\nNothing was saved."_s);
            return false;
        }
        row.bgEmbedded = false;
        row.bgPath = path;
        row.bgPic = QByteArray(); // emptied, not Null
    } else {
        row.bgEmbedded = false;
        row.bgPath = QString();
        row.bgPic = QByteArray();
    }
    if (pictureWritten)
        fields |= {GlobalField::BGEmbedded, GlobalField::BGPath, GlobalField::BGPic};

    // Written through the document, which shows the new background.
    const SavedScene saved{row, fields};
    const Result<void> written =
        m_context.document ? m_context.document->writeGlobal(saved) : Result<void>(Failure{u"No scene is open."_s});
    if (!written) {
        MessageBox::show(this, written.text() + u"\n\nNothing was saved."_s);
        return false;
    }
    m_saved = saved;
    return true;
}

} // namespace zem
