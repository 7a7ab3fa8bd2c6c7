/*
 * Builds the dialog that adds or edits one scene item, fills its lists, loads a row into its
 * controls and writes them back to the document. The constructor only creates and connects the
 * controls; Form_Load must follow, filling the lists before the row is loaded, because loading
 * selects among their entries. On saving, values() gathers the controls into one record, and
 * AddNewItem or SaveItemChanges turns that into a write and keeps it in m_saved on success.
 * Controls of one kind sit in arrays whose indexes tie boxes, buttons, check boxes and swatches
 * together, and tab positions stand for item types.
 */
#include "editor/itmprop.h"

#include "editor/ColourSwatch.h"
#include "editor/EditorApp.h"
#include "editor/EditorContext.h"
#include "editor/FontSample.h"
#include "editor/PictureThumbnail.h"
#include "editor/SceneDocument.h"
#include "editor/SystemInfoTokens.h"
#include "editor/TimeDateFormats.h"
#include "platform/dialogs/DotsButton.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TwipsLayout.h"
#include "platform/graphics/OleColours.h"
#include "platform/system/SystemText.h"
#include "scene/DateTimeFormat.h"
#include "scene/FontSpec.h"
#include "scene/SystemPattern.h"
#include "sceneview/ElementFont.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr double kRowHeight = 315;

// The "..." button's place in the right end of the box it serves.
QRectF dotsIn(const QRectF& box)
{
    // For a box at left 1080, top 60, 3495 wide and 315 high, the right end is 4575, so the button
    // starts at 4245 and 90 and measures 300 by 255, leaving 30 twips free at the top, bottom and
    // right.
    return QRectF(box.right() - 330, box.top() + 30, 300, box.height() - 60);
}

// One container of the dialog (the form, a tab page, a frame) and its controls at their twips places.
struct Place {
    QWidget* widget;
    TwipsLayout* layout;

    QLabel* label(const QString& text, double left, double top, double width) const
    {
        auto* l = new QLabel(text, widget);
        layout->place(l, left, top, width, 255);
        return l;
    }
    QLineEdit* textBox(double left, double top, double width) const
    {
        auto* edit = new QLineEdit(widget);
        layout->place(edit, left, top, width, kRowHeight);
        return edit;
    }
    QComboBox* dropDownList(double left, double top, double width) const
    {
        // A fixed list: no typing, entries in the order they are added.
        auto* combo = new QComboBox(widget);
        combo->setEditable(false);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->place(combo, left, top, width, kRowHeight);
        return combo;
    }
    QFrame* sunkenBox(double left, double top, double width) const
    {
        auto* box = new QFrame(widget);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->place(box, left, top, width, kRowHeight);
        return box;
    }
    template<typename Box>
    Box* withDots(Box* box, QPushButton*& dots, double left, double top, double width, QWidget* before = nullptr) const
    {
        // The place is worked out from the arguments, not read from the box, so left, top and
        // width must be those the box was placed with. The button goes to the caller through the
        // reference, which lets the callers fill m_command1 directly.
        dots = new DotsButton(box, QRectF(left, top, width, kRowHeight), dotsIn(QRectF(left, top, width, kRowHeight)),
                              before);
        return box;
    }
    // A picture slot: its thumbnail, then its path box with "...".
    QLineEdit* pictureSlot(PictureThumbnail*& thumbnail, QPushButton*& dots, double left, double top,
                           double width) const
    {
        // The thumbnail is a square as high as the row, followed by a gap of 60 twips. A slot at
        // left 120 and 4455 wide puts the path box at 495 with a width of 4080, so it still ends
        // at 4575 like the other rows.
        constexpr double side = kRowHeight;
        auto* path = new QLineEdit(widget);
        thumbnail = new PictureThumbnail(path, widget);
        layout->place(thumbnail, left, top, side, side);
        layout->place(path, left + side + 60, top, width - side - 60, kRowHeight);
        return withDots(path, dots, left + side + 60, top, width - side - 60);
    }
};

// A tab page, as wide as the tab control within its frame.
Place page(QTabWidget* tabs, const QString& caption)
{
    // Created without a parent because addTab gives it one. The order of the calls to page() is
    // the order of the tabs, and other code relies on those positions.
    auto* widget = new QWidget;
    tabs->addTab(widget, caption);
    return {widget, new TwipsLayout(widget, QSizeF(4815 - 60, 0))};
}

// The rows of a label's look on its tab: "Font:" with the sample label in its box, "Text Color:" and,
// for a label highlighted under the mouse, "Hilight:", each swatch starting on its system colour.
struct LookRows {
    QFrame* box = nullptr;
    QLabel* sample = nullptr;
    ColourSwatch* colour = nullptr;
    ColourSwatch* hilite = nullptr;
};

// Shared by the three tabs that show text, so that their rows line up. A null hiliteDots leaves
// out the highlight row and leaves rows.hilite null, as on the Time/Date tab.
LookRows lookRows(const Place& tab, QPushButton*& fontDots, QPushButton*& colourDots, QPushButton** hiliteDots)
{
    LookRows rows;
    tab.label(u"Font:"_s, 120, 90, 960);
    rows.box = tab.sunkenBox(1080, 60, 3495);
    rows.sample = new FontSample(rows.box);
    tab.withDots(rows.box, fontDots, 1080, 60, 3495, rows.sample);
    tab.label(u"Text Color:"_s, 120, 480, 960);
    rows.colour = new ColourSwatch(OleColour::system(7), tab.widget);
    tab.layout->place(rows.colour, 1080, 450, 1080, kRowHeight);
    tab.withDots(rows.colour, colourDots, 1080, 450, 1080);
    if (hiliteDots) {
        tab.label(u"Hilight:"_s, 2400, 480, 720);
        rows.hilite = new ColourSwatch(OleColour::system(14), tab.widget);
        tab.layout->place(rows.hilite, 3120, 450, 1455, kRowHeight);
        tab.withDots(rows.hilite, *hiliteDots, 3120, 450, 1455);
    }
    return rows;
}

QPushButton* button(const QString& text, const Place& in, double left, double top)
{
    auto* b = new QPushButton(text, in.widget);
    in.layout->place(b, left, top, 1215, 375);
    // Enter in a text box does not press a button.
    b->setAutoDefault(false);
    return b;
}

// The application's style itself, beneath any proxy of the desktop's (qt6ct's): a proxy of a proxy
// would size tabs with one spacing and draw their captions with the other, cut.
QStyle* innermostStyle()
{
    QStyle* style = QApplication::style();
    // Unwraps one proxy after another until a style is reached that is not a proxy.
    while (auto* proxy = qobject_cast<QProxyStyle*>(style))
        style = proxy->baseStyle();
    // A new instance of the same style, because QProxyStyle takes ownership of the style it is
    // given and the application's own must not be deleted with a tab strip.
    return QStyleFactory::create(style->name());
}

// Tabs with less space around their captions than the style gives, so that the five item types fit
// the strip's width at once at the usual fonts; at larger ones the dialog grows.
class CompactTabStyle : public QProxyStyle {
public:
    CompactTabStyle() : QProxyStyle(innermostStyle()) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Tab captions are always whole: no eliding, no scroll arrows; the tab widget asks for their width.
QTabWidget* tabWidget(QWidget* parent, bool compact)
{
    auto* tabs = new QTabWidget(parent);
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    if (compact) {
        auto* style = new CompactTabStyle;
        // setStyle does not take ownership, so the tab bar is made the parent and the style is
        // deleted with it.
        style->setParent(tabs->tabBar());
        tabs->tabBar()->setStyle(style);
    }
    return tabs;
}

} // namespace

itmprop::itmprop(EditorContext& context, const ItemDialogMode& mode, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_context(context), m_mode(mode)
{
    setWindowTitle(u"Item Properties"_s);
    // Fixed at its form size, or larger when the font or style needs more room.
    const Place form{this, new TwipsLayout(this, QSizeF(5055, 5760))};
    form.layout->setSizeConstraint(QLayout::SetFixedSize);

    form.label(u"Visual Representation:"_s, 120, 60, 3000);
    m_tabstrip = tabWidget(this, true);
    form.layout->place(m_tabstrip, 120, 300, 4815, 1695);
    buildTypeTabs();

    form.label(u"Action:"_s, 120, 2070, 3000);
    m_runtab = tabWidget(this, true);
    form.layout->place(m_runtab, 120, 2310, 4815, 1935);
    buildActionTabs();

    m_tooltipFrame = new QGroupBox(u"Tooltip Message"_s, this);
    m_tooltipFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    form.layout->place(m_tooltipFrame, 120, 4320, 4815, 765);
    const Place tooltip{m_tooltipFrame, new TwipsLayout(m_tooltipFrame, QSizeF(4815, 765))};
    m_text2 = tooltip.textBox(120, 330, 4575);

    m_command2[1] = button(u"&Cancel"_s, form, 2400, 5220);
    m_command2[0] = button(u"&Save"_s, form, 3720, 5220);
    form.layout->activate();

    // Starts at 1 to match the picture boxes: m_check1[i] belongs to m_text1[i] for 1 to 4.
    for (int i = 1; i <= 4; ++i) {
        // Like the click of the system the form comes from, a check box reports every change of
        // its value, also one made by the program.
        connect(m_check1[size_t(i)], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
    }
    // The index is all Command1_Click gets to tell the buttons apart, so each entry must have been
    // filled by the build methods before this loop.
    for (int i = 0; i < int(m_command1.size()); ++i)
        connect(m_command1[size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    // activated comes only from a choice by the user, so filling the list or resetting it to no
    // entry does not insert a token. The scene function list below uses currentIndexChanged
    // instead, since a selection made while loading must also enable or disable the file box.
    connect(m_tokens, &QComboBox::activated, this, [this](int entry) { Combo1_Click(entry); });
    for (int i = 0; i < 2; ++i)
        connect(m_command2[size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    connect(m_combo3, &QComboBox::currentIndexChanged, this, [this] { Combo3_Click(); });
}

itmprop::~itmprop() = default;

// The pages are added in the order of the ItemType values: LoadItem uses the stored type as a tab
// index and values() casts the index back. A page put between them would change the type of saved
// items. The Hotspot page has no controls, as that type has no look of its own to set.
void itmprop::buildTypeTabs()
{
    page(m_tabstrip, u"Hotspot"_s);

    const Place picture = page(m_tabstrip, u"Picture"_s);
    m_text1[1] = picture.pictureSlot(m_thumbnail[1], m_command1[1], 120, 150, 4455);
    m_check1[1] = new QCheckBox(u"Embed picture in scene file"_s, picture.widget);
    picture.layout->place(m_check1[1], 120, 600, 4455, 285);

    const Place animation = page(m_tabstrip, u"Animation"_s);
    const QString captions[3] = {u"Inactive:"_s, u"Mouseover:"_s, u"Activate:"_s};
    // The Picture tab uses index 1, so the three animation frames take 2 to 4 in the boxes,
    // thumbnails, buttons and check boxes alike. The second frame, i = 1, sits at top 450 and uses
    // index 3.
    for (size_t i = 0; i < 3; ++i) {
        const double top = 60 + 390 * double(i);
        animation.label(captions[i], 90, top + 30, 1050);
        m_text1[2 + i] = animation.pictureSlot(m_thumbnail[2 + i], m_command1[2 + i], 1140, top, 2520);
        m_check1[2 + i] = new QCheckBox(u"Embed"_s, animation.widget);
        animation.layout->place(m_check1[2 + i], 3750, top + 15, 960, 285);
    }

    const Place text = page(m_tabstrip, u"Text"_s);
    // Buttons 5 to 7 serve the font, text colour and highlight colour here, 8 and 9 the Time/Date
    // tab, 11 to 13 the System Info tab. The swatches are 0 and 1, 2, and 3 and 4 in the same
    // order; Command1_Click works out the swatch from the button's index.
    const LookRows textLook = lookRows(text, m_command1[5], m_command1[6], &m_command1[7]);
    m_picture2 = textLook.box;
    m_fontbox = textLook.sample;
    m_picture1[0] = textLook.colour;
    m_picture1[1] = textLook.hilite;
    text.label(u"Text:"_s, 120, 870, 960);
    m_text1[7] = text.textBox(1080, 840, 3495);
    m_text1[7]->setText(u"Sample Text"_s);

    const Place timeDate = page(m_tabstrip, u"Time/Date"_s);
    const LookRows timeLook = lookRows(timeDate, m_command1[8], m_command1[9], nullptr);
    m_picture3 = timeLook.box;
    m_fontbox2 = timeLook.sample;
    m_picture1[2] = timeLook.colour;
    timeDate.label(u"Format:"_s, 120, 870, 960);
    m_combo1 = timeDate.dropDownList(1080, 840, 3495);

    buildSystemInfoTab();
}

void itmprop::buildSystemInfoTab()
{
    // As the Text tab, with the pattern and the list of tokens side by side on the last row.
    const Place system = page(m_tabstrip, u"System Info"_s);
    const LookRows look = lookRows(system, m_command1[11], m_command1[12], &m_command1[13]);
    m_picture4 = look.box;
    m_fontbox3 = look.sample;
    m_picture1[3] = look.colour;
    m_picture1[4] = look.hilite;
    system.label(u"Pattern:"_s, 120, 870, 960);
    m_text1[8] = system.textBox(1080, 840, 2115);
    // Taken from a default ItemDialogValues, so the pattern a new item starts with is defined in
    // one place.
    m_text1[8]->setText(ItemDialogValues().systemPattern);
    m_tokens = system.dropDownList(3255, 840, 1320);
    m_tokens->setPlaceholderText(u"Insert"_s);
}

// The tab positions 0 to 2 are binding: loadAction selects by them and values() passes the current
// one on as actionTab.
void itmprop::buildActionTabs()
{
    const Place launch = page(m_runtab, u"Launch"_s);
    launch.label(u"Program / Document / Screen Saver /URL :"_s, 120, 60, 4455);
    m_text1[0] = launch.withDots(launch.textBox(120, 300, 4455), m_command1[0], 120, 300, 4455);
    launch.label(u"Parameters:"_s, 120, 690, 2520);
    launch.label(u"Run Style:"_s, 2760, 690, 1815);
    m_text1[5] = launch.textBox(120, 930, 2520);
    m_combo2 = launch.dropDownList(2760, 930, 1815);

    const Place scene = page(m_runtab, u"Scene Functions"_s);
    m_combo3 = scene.dropDownList(120, 120, 4455);
    scene.label(u"Scene file:"_s, 120, 570, 1500);
    m_text1[6] = scene.withDots(scene.textBox(120, 810, 4455), m_command1[10], 120, 810, 4455);

    const Place system = page(m_runtab, u"System Functions"_s);
    m_combo4 = system.dropDownList(120, 120, 4455);
}

QString itmprop::programFilter()
{
    return u"All Files|*.*|Program Files|*.exe;*.com;*.bat|Screen Savers|*.scr"_s;
}

QString itmprop::pictureFilter()
{
    return u"Picture Files|*.bmp;*.gif;*.jpg;*.ico|Bitmap Files (*.bmp)|*.bmp|GIF Files (*.gif)|*.gif|"
           u"JPG Files (*.jpg)|*.jpg|Icon Files (*.ico)|*.ico|All Files (*.*)|*.*"_s;
}

QString itmprop::sceneFilter()
{
    return u"Scene Files|*.zem"_s;
}

bool itmprop::Form_Load()
{
    FillLists();
    // The lists must already hold their entries, since LoadItem selects by position, data or text.
    // On false the user has already been told why.
    if (!LoadItem())
        return false;
    // Set only after loading, because Check1_Click looks at this flag to tell a click of the user
    // from a check box set while the row is loaded.
    m_context.DialogReady = true;
    update();
    return true;
}

void itmprop::FillLists()
{
    // The number with each text is what gets saved, and it differs from the position: Minimized is
    // entry 1 but saves 6, and Show Run Dialog is entry 0 but saves 2. loadAction finds a run
    // style by its number but scene and system functions by position, so reordering the last two
    // lists means changing it too.
    const struct {
        const char16_t* text;
        int data;
    } runStyles[] = {{u"Normal", 1}, {u"Minimized", 6}, {u"Maximized", 3}, {u"Hidden", 0}},
      sceneFunctions[] = {{u"Load a new scene", 0},
                          {u"Unload current scene", 1},
                          {u"Load a new scene and unload the one launching it", 2}},
      systemFunctions[] = {{u"Show Run Dialog", 2}, {u"Exit ZEM Desktop", 0}, {u"Exit Windows", 1}};
    for (const auto& entry : runStyles)
        m_combo2->addItem(QString::fromUtf16(entry.text), entry.data);
    m_combo2->setCurrentIndex(0);
    for (const auto& entry : sceneFunctions)
        m_combo3->addItem(QString::fromUtf16(entry.text), entry.data);
    m_combo3->setCurrentIndex(0);
    // Called directly so that the scene file box matches the first entry even if setCurrentIndex
    // changed nothing and sent no signal.
    Combo3_Click();
    for (const auto& entry : systemFunctions)
        m_combo4->addItem(QString::fromUtf16(entry.text), entry.data);
    m_combo4->setCurrentIndex(0);

    // One moment for every example, so the list reads consistently.
    const QDateTime now = QDateTime::currentDateTime();
    const DateTimeLocale locale = DateTimeLocale::system();
    const QStringList& patterns = timeDatePatterns();
    // The entry's text is more than display: values() cuts the saved pattern out of it again, and
    // LoadItem compares that part with the stored one.
    for (int i = 0; i < patterns.size(); ++i)
        m_combo1->addItem(timeDateEntry(now, patterns[i], locale), i);
    m_combo1->setCurrentIndex(kDefaultTimeDateEntry);
    fillTokens();
    // Some entries are longer than their box: the open list and the tooltip show them whole.
    for (QComboBox* list : {m_combo1, m_combo3, m_tokens}) {
        // This policy keeps a long entry from widening the box and with it the whole dialog; the
        // open list gets the width of its widest entry instead.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 24);
        // Set by hand once, since the current entry was chosen before the connection that keeps
        // the tooltip up to date.
        list->setToolTip(list->currentText());
        connect(list, &QComboBox::currentTextChanged, list, &QWidget::setToolTip);
    }
}

void itmprop::fillTokens()
{
    // System Info labels need format 2: a format-1 file is offered no such tab, as older versions
    // could not show one.
    const SceneDocument* document = m_context.document;
    const int systemTab = int(ItemType::SystemInfo);
    // Without an open document there is no format to check against, so the tab is shown. LoadItem
    // shows it again for a row that already has this type.
    m_tabstrip->setTabVisible(systemTab, !document || !document->isOpen() ||
                                             itemTypeFitsFormat(qint16(systemTab), document->formatVersion()));

    // One reading for every example, as the time/date list takes one moment.
    const QStringList& tokens = systemInfoTokens();
    // All tokens are parsed as one pattern, joined with nothing between them, so that the needs of
    // all are known before the single sample is taken. Each part is then formatted alone to make
    // its own example.
    const SystemPattern all = parseSystemPattern(tokens.join(QString()));
    SystemNeeds needs;
    needs.add(all);
    const SystemValues& values = m_context.systemSampler().sample(needs);
    const QLocale locale = QLocale::system();
    for (const SystemPatternPart& part : all.parts)
        m_tokens->addItem(systemInfoEntry(formatSystemPattern(SystemPattern{{part}, {}}, values, locale), part.text),
                          part.text);
    // With no current entry the list shows its Insert placeholder.
    m_tokens->setCurrentIndex(-1);
}

// Serves the token list, not m_combo1, which holds the time and date formats.
void itmprop::Combo1_Click(int Index)
{
    // A token chosen goes into the pattern where the cursor is; the list waits for the next.
    if (Index < 0 || Index >= m_tokens->count())
        return;
    // The data holds the bare token, while the entry's text also carries an example. insert
    // replaces selected text, if there is some.
    m_text1[8]->insert(m_tokens->itemData(Index).toString());
    m_tokens->setCurrentIndex(-1);
    m_text1[8]->setFocus();
}

bool itmprop::LoadItem()
{
    if (m_mode.adds()) {
        // The defaults stay; a command for one kind of item opens on its tab.
        const int first = int(m_mode.firstType());
        // The tab for the wanted type is hidden when the file's format cannot hold it; the dialog
        // then stays on the tab it has.
        if (m_tabstrip->isTabVisible(first))
            m_tabstrip->setCurrentIndex(first);
        return true;
    }

    // A missing document is turned into an empty failure, so one test covers no document, a failed
    // read and a missing row. Only a failure with a text of its own shows that text; the other
    // cases show the key message.
    Result<std::optional<ItemRecord>> found =
        m_context.document ? m_context.document->row(m_mode.key()) : Result<std::optional<ItemRecord>>(Failure{});
    if (!found || !*found) {
        MessageBox::show(parentWidget(), !found && !found.text().isEmpty()
                                             ? found.text()
                                             : u"Internal Error: Key "_s + m_mode.key().tag() + u" not found."_s);
        return false;
    }
    const std::optional<ItemRecord>& row = *found;
    // Kept as the state before editing, which SaveItemChanges compares with the dialog to find the
    // slots that changed. The picture bytes are dropped from this copy; the thumbnails get theirs
    // from the row.
    for (int slot = 0; slot < 3; ++slot) {
        m_loadedSlots[size_t(slot)] = row->pictureSlot(slot);
        m_loadedSlots[size_t(slot)].picture.reset();
    }

    // Only the tab of the row's own type is enabled again, so editing cannot change the type of an
    // item. A null or unknown type enables none, but its action and tooltip are still loaded
    // below.
    for (int i = 0; i < m_tabstrip->count(); ++i)
        m_tabstrip->setTabEnabled(i, false);
    const qint16 type = row->itmType.value_or(-1);
    if (type >= 0 && type < m_tabstrip->count()) {
        m_tabstrip->setTabEnabled(type, true);
        m_tabstrip->setCurrentIndex(type);
    }
    switch (type) {
    case qint16(ItemType::Picture):
        loadPictureSlot(1, row->pictureSlot(0));
        break;
    case qint16(ItemType::Animation):
        for (int slot = 0; slot < 3; ++slot)
            loadPictureSlot(2 + slot, row->pictureSlot(slot));
        break;
    case qint16(ItemType::Text):
        loadFont(m_fontbox, m_text1[7], row->itmFont);
        loadColour(0, row->itmTextColor);
        loadColour(1, row->itmHTextColor);
        m_text1[7]->setText(row->itmString.value_or(QString()));
        break;
    case qint16(ItemType::TimeDate): {
        loadFont(m_fontbox2, nullptr, row->itmFont);
        loadColour(2, row->itmTextColor);
        // Exact and case-sensitive: some patterns differ only in letter case. The last match wins;
        // a pattern no entry has leaves the default entry.
        const QString pattern = row->itmString.value_or(QString());
        int match = -1;
        for (int i = 0; i < m_combo1->count(); ++i) {
            if (FormatFromEntry(m_combo1->itemText(i)) == pattern)
                match = i;
        }
        if (match >= 0)
            m_combo1->setCurrentIndex(match);
        break;
    }
    case qint16(ItemType::SystemInfo):
        // fillTokens may have hidden this tab because of the file's format; a row that has the
        // type must still be reachable.
        m_tabstrip->setTabVisible(type, true);
        loadFont(m_fontbox3, nullptr, row->itmFont);
        loadColour(3, row->itmTextColor);
        loadColour(4, row->itmHTextColor);
        m_text1[8]->setText(row->itmString.value_or(QString()));
        break;
    default:
        break;
    }
    loadAction(*row);
    m_text2->setText(row->itmTooltip.value_or(QString()));
    return true;
}

void itmprop::loadPictureSlot(int index, const PictureSlot& slot)
{
    m_thumbnail[size_t(index)]->setEmbeddedPicture(slot.picture.value_or(QByteArray()));
    // The two branches differ in order so that the check box changes while the path box does not
    // hold the placeholder: embedded, it is ticked while the new box is still empty; otherwise the
    // path is put in first. Check1_Click would take the placeholder as an embedded picture about
    // to be removed.
    if (slot.isEmbedded()) {
        m_check1[size_t(index)]->setChecked(true);
        m_text1[size_t(index)]->setText(embeddedPlaceholder());
    } else {
        m_text1[size_t(index)]->setText(slot.path.value_or(QString()));
        m_check1[size_t(index)]->setChecked(false);
    }
}

void itmprop::loadFont(QLabel* sample, QLineEdit* alsoTo, const std::optional<QString>& fontText)
{
    // A font that does not parse leaves the dialog's default font.
    if (!fontText)
        return;
    const Result<FontSpec> parsed = parseFontSpec(*fontText);
    if (!parsed)
        return;
    // The sample label is where the dialog keeps the chosen font, not just a preview: chooseFont
    // opens on it and values() saves it. Its old font is passed in as the base for the new one.
    const QFont font = elementFont(*parsed, sample->font());
    sample->setFont(font);
    sample->setText(parsed->name);
    if (alsoTo)
        alsoTo->setFont(font);
}

void itmprop::loadColour(int swatch, const std::optional<QString>& text)
{
    // A colour that is no number leaves the swatch's starting colour.
    if (!text)
        return;
    if (const std::optional<OleColour> colour = parseColourText(*text))
        m_picture1[size_t(swatch)]->setColour(*colour);
}

void itmprop::loadAction(const ItemRecord& row)
{
    // The list entries are chosen by position, so the list orders are binding.
    const QString launchPath = row.itmLaunchPath.value_or(QString());
    // A null or unknown action selects nothing, which leaves the Launch tab with its empty boxes
    // and first run style.
    switch (row.itmAction.value_or(-1)) {
    case qint16(ItemAction::Launch): {
        m_runtab->setCurrentIndex(0);
        m_text1[0]->setText(launchPath);
        m_text1[5]->setText(row.itmLaunchParams.value_or(QString()));
        if (row.itmLaunchStyle) {
            // Looked up by data, so a stored 6 selects entry 1, Minimized. A number no entry has
            // gives -1 and leaves Normal selected.
            const int entry = m_combo2->findData(int(*row.itmLaunchStyle));
            if (entry >= 0)
                m_combo2->setCurrentIndex(entry);
        }
        break;
    }
    case qint16(ItemAction::OpenScene):
        m_runtab->setCurrentIndex(1);
        m_text1[6]->setText(launchPath);
        m_combo3->setCurrentIndex(0);
        break;
    case qint16(ItemAction::CloseScene):
        m_runtab->setCurrentIndex(1);
        // The change of entry runs Combo3_Click, which disables the scene file box and its button.
        // The row's path is not loaded, as this function takes no file.
        m_combo3->setCurrentIndex(1);
        break;
    case qint16(ItemAction::SwitchScene):
        m_runtab->setCurrentIndex(1);
        m_text1[6]->setText(launchPath);
        m_combo3->setCurrentIndex(2);
        break;
    case qint16(ItemAction::ShowRunDialog):
        m_runtab->setCurrentIndex(2);
        // These positions follow the order of systemFunctions in FillLists, where the saved
        // numbers run 2, 0, 1.
        m_combo4->setCurrentIndex(0);
        break;
    case qint16(ItemAction::ExitDesktop):
        m_runtab->setCurrentIndex(2);
        m_combo4->setCurrentIndex(1);
        break;
    case qint16(ItemAction::ExitWindows):
        m_runtab->setCurrentIndex(2);
        m_combo4->setCurrentIndex(2);
        break;
    default:
        break;
    }
}

void itmprop::Check1_Click(int Index)
{
    if (Index < 1 || Index > 4)
        return;
    QLineEdit* path = m_text1[size_t(Index)];
    // Only a box that still holds the placeholder stands for an embedded picture. Once it has been
    // cleared below, further clicks pass without a message, and ticking the box again does not
    // bring the picture back.
    if (path->text() != embeddedPlaceholder() || !m_context.DialogReady)
        return;
    MessageBox::show(this, u"Embedded picture will be removed if you save these changes..."_s);
    path->clear();
}

void itmprop::Combo3_Click()
{
    const QVariant data = m_combo3->currentData();
    if (!data.isValid())
        return;
    const int function = data.toInt();
    // Loading a scene, with or without unloading the current one, needs a file; unloading alone
    // does not. The box is only disabled, not cleared, so its text is there again when the user
    // switches back.
    if (function == 0 || function == 2) {
        m_text1[6]->setEnabled(true);
        m_command1[10]->setEnabled(true);
    } else if (function == 1) {
        m_text1[6]->setEnabled(false);
        m_command1[10]->setEnabled(false);
    }
}

void itmprop::Command1_Click(int Index)
{
    auto chooseFile = [this](int box, const QString& title, const QString& filter) {
        const QString file = FileDialog::getOpenFileName(this, title, filter);
        // A cancelled dialog gives an empty name and leaves the box as it was. A chosen file
        // replaces the placeholder of an embedded picture, while the Embed check box keeps its
        // state.
        if (!file.isEmpty())
            m_text1[size_t(box)]->setText(file);
    };
    auto chooseColour = [this](int swatch) {
        // The dialog opens on its own last colour, not on the swatch's.
        const std::optional<QColor> chosen = ColorDialog::getColor(this, m_mydlgColor);
        if (!chosen)
            return;
        m_mydlgColor = *chosen;
        m_picture1[size_t(swatch)]->setColour(toOleColour(*chosen));
    };
    switch (Index) {
    case 0:
        chooseFile(0, u"Select program or document"_s, programFilter());
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        // For pictures the button and its path box share one index.
        chooseFile(Index, u"Select picture"_s, pictureFilter());
        break;
    case 5:
        chooseFont(m_fontbox, m_text1[7]);
        break;
    case 6:
    case 7:
        // Buttons 6 and 7 give swatches 0 and 1, the text and highlight colours of the Text tab.
        chooseColour(Index - 6);
        break;
    case 8:
        chooseFont(m_fontbox2, nullptr);
        break;
    case 9:
        chooseColour(2);
        break;
    case 10:
        chooseFile(6, u"Select scene"_s, sceneFilter());
        break;
    case 11:
        chooseFont(m_fontbox3, nullptr);
        break;
    case 12:
    case 13:
        // Buttons 12 and 13 give swatches 3 and 4, the same pair on the System Info tab; swatch 2
        // belongs to button 9.
        chooseColour(Index - 9);
        break;
    default:
        break;
    }
}

void itmprop::chooseFont(QLabel* sample, QLineEdit* alsoTo)
{
    // Opens on the font the sample shows now, unlike the colour dialog. Cancelling leaves the
    // sample and the text box untouched.
    const std::optional<QFont> chosen = FontDialog::getFont(this, sample->font(), u"Select Font"_s);
    if (!chosen)
        return;
    sample->setFont(*chosen);
    sample->setText(chosen->family());
    if (alsoTo)
        alsoTo->setFont(*chosen);
}

void itmprop::Command2_Click(int Index)
{
    if (Index == 1) {
        reject();
        return;
    }
    if (Index != 0)
        return;
    // Refused keeps the dialog open with everything the user entered, so it can be corrected and
    // saved again. A missing row closes it as cancelled, since there is nothing left to write to.
    const SaveOutcome outcome = m_mode.adds() ? AddNewItem() : SaveItemChanges();
    if (outcome == SaveOutcome::Saved)
        accept();
    else if (outcome == SaveOutcome::RowMissing)
        reject();
}

ItemDialogValues itmprop::values() const
{
    ItemDialogValues v;
    // A row of an unknown type leaves no type tab enabled; it is then saved without type fields.
    const int typeTab = m_tabstrip->currentIndex();
    // When adding, the tabs are enabled and the one in front decides the type; when editing, only
    // the row's own tab can pass this test. Hotspot is the fallback for no usable tab.
    v.type = typeTab >= 0 && m_tabstrip->isTabEnabled(typeTab) ? ItemType(typeTab) : ItemType::Hotspot;
    v.actionTab = m_runtab->currentIndex();
    // The controls of all tabs are read, whichever is in front; type and actionTab in the result
    // tell which of them the item is about.
    v.picture = {m_check1[1]->isChecked(), m_text1[1]->text()};
    for (int slot = 0; slot < 3; ++slot)
        v.frames[size_t(slot)] = {m_check1[size_t(2 + slot)]->isChecked(), m_text1[size_t(2 + slot)]->text()};
    v.text = m_text1[7]->text();
    v.textFont = fontSpecOf(m_fontbox->font());
    v.textColour = m_picture1[0]->colour();
    v.hiliteColour = m_picture1[1]->colour();
    // Cut from the text of the entry: in "14:05  (hh:mm)" the parenthesis is at 7 and the size is
    // 14, so 14 - 8 - 1 = 5 characters from 8 on give hh:mm.
    v.format = FormatFromEntry(m_combo1->currentText());
    v.timeFont = fontSpecOf(m_fontbox2->font());
    v.timeColour = m_picture1[2]->colour();
    v.systemPattern = m_text1[8]->text();
    v.systemFont = fontSpecOf(m_fontbox3->font());
    v.systemColour = m_picture1[3]->colour();
    v.systemHiliteColour = m_picture1[4]->colour();
    v.launchPath = m_text1[0]->text();
    v.launchParams = m_text1[5]->text();
    v.runStyle = qint16(m_combo2->currentData().toInt());
    // Read from the data, so this is the function's number and not its place in the list.
    v.sceneFunction = m_combo3->currentData().toInt();
    v.sceneFile = m_text1[6]->text();
    v.systemFunction = m_combo4->currentData().toInt();
    v.tooltip = m_text2->text();
    return v;
}

void itmprop::refuse(const QString& reason)
{
    MessageBox::show(this, reason + u"\n\nNothing was saved."_s);
}

itmprop::SaveOutcome itmprop::AddNewItem()
{
    const ItemDialogValues v = values();
    if (!m_context.document) {
        refuse(u"No scene is open."_s);
        return SaveOutcome::Refused;
    }
    // Everything that can be refused without changing the file is checked before a key is taken.
    QString error;
    std::optional<ItemWrite> write =
        newItemWrite(v, m_mode.x(), m_mode.y(), m_context.document->formatVersion(), &error);
    if (!write) {
        refuse(error);
        return SaveOutcome::Refused;
    }
    // The key is taken with the row, in one change: a row that cannot be added uses up no key.
    SavedItem saved{v.type, write->record, write->fields, {}};
    // A new row has no earlier pictures to compare with, so each slot that is written counts as
    // changed.
    for (int slot = 0; slot < 3; ++slot)
        saved.changedSlots[size_t(slot)] = saved.wroteSlot(slot);
    if (const Result<ItemKey> added = m_context.document->addItem(saved); !added) {
        refuse(added.text());
        return SaveOutcome::Refused;
    }
    // Reported only once the row exists, so that no element stands for a missing row.
    m_saved = std::move(saved);
    return SaveOutcome::Saved;
}

itmprop::SaveOutcome itmprop::SaveItemChanges()
{
    const QString missing = u"Internal error: Key "_s + m_mode.key().tag() + u" not found..."_s;
    if (!m_context.document) {
        refuse(u"No scene is open."_s);
        return SaveOutcome::Refused;
    }
    const ItemKey key = m_mode.key();
    // Read again because the row may have gone since the dialog was loaded. Only its existence
    // matters here; its fields are not merged with those in the dialog.
    const Result<std::optional<ItemRecord>> existing = m_context.document->row(key);
    if (!existing) {
        refuse(existing.text());
        return SaveOutcome::Refused;
    }
    if (!*existing) {
        MessageBox::show(this, missing);
        return SaveOutcome::RowMissing;
    }

    const ItemDialogValues v = values();
    QString error;
    std::optional<ItemWrite> write = itemChangesWrite(v, &error);
    if (!write) {
        refuse(error);
        return SaveOutcome::Refused;
    }
    // itemChangesWrite sees only the dialog's values, which hold no key, so it has to be added
    // before the write or the change would not name its row.
    write->record.key = key.value();
    const SavedItem change{v.type, write->record, write->fields, changedPictureSlots(v, m_loadedSlots)};
    const Result<bool> found = m_context.document->writeItem(change);
    if (!found) {
        refuse(found.text());
        return SaveOutcome::Refused;
    }
    // The row can still go between the check above and the write, so false here is treated like a
    // row that was missing from the start.
    if (!*found) {
        MessageBox::show(this, missing);
        return SaveOutcome::RowMissing;
    }
    // Set only after a successful write, so a refused save leaves m_saved as it was.
    m_saved = change;
    return SaveOutcome::Saved;
}

} // namespace zem
