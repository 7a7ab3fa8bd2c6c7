/*
 * Walks the widget tree of a shown window and gathers every layout fault as a line of text.
 * ZEM_VERIFY_WHOLE shows the window and calls problemsOnEveryTab, which turns each tab widget
 * through its pages and runs problems on each; that settles the layout and descends through
 * checkContainer. The checks never fail a test themselves: they append to one shared list, which
 * the macro joins into a single failure message, so one run reports everything. LookScope changes
 * the font, style and palette of the whole application, so it has to stay alive while the window
 * is checked.
 */
#pragma once

// Whether a window is whole in a given font, style and palette: every control inside its parent, no
// two sibling controls overlapping, every label's, button's and tab's text fitting its rectangle, tab
// captions whole without scroll arrows, and texts readable against their background. The widget
// tests of each program's windows share it.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

namespace zem::layoutcheck {

// A font size, style and palette; the desktop's own (a platform theme's) when the style is empty.
struct Look {
    // Ignored when the style is empty; looks() gives 0 for the desktop.
    int pointSize = 9;
    QString style = QStringLiteral("Fusion");
    bool dark = false;

    // Gives for example "11 pt Fusion dark", or "desktop" when the style is empty. It suits a data
    // tag, from which saveShot makes its file name.
    QString name() const
    {
        if (style.isEmpty())
            return QStringLiteral("desktop");
        return QStringLiteral("%1 pt %2%3").arg(pointSize).arg(style, dark ? QStringLiteral(" dark") : QString());
    }
};

// The looks every window is checked in: the desktop's, small to large fonts, two styles, a light and a
// dark palette.
inline QList<Look> looks()
{
    // Makes 11 looks: the desktop, then four light sizes and one dark look for each of the two
    // styles.
    QList<Look> all{{0, QString(), false}};
    for (const QString& style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        for (int size : {8, 9, 11, 14})
            all.append({size, style, false});
        all.append({11, style, true});
    }
    return all;
}

// Calls to setColor without a colour group set the active, inactive and disabled colours together,
// so the disabled text colours have to be set last.
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, QColor(90, 90, 90));
    p.setColor(QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(QPalette::Mid, QColor(45, 45, 45));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    // The disabled grey of 127 on the window's 53 has a contrast of about 3.06, just above the 3.0
    // that checkText asks for; a darker grey would make disabled labels fail.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// The application's font, style and palette as a look says, for as long as it lives.
class LookScope {
public:
    // The members take the current font, style name and palette before the body changes any of
    // them.
    explicit LookScope(const Look& look)
        : m_font(QApplication::font()), m_style(QApplication::style()->name()), m_palette(QApplication::palette())
    {
        // The desktop look changes nothing. The cleared name tells the destructor that there is
        // nothing to put back.
        if (look.style.isEmpty()) {
            m_style.clear();
            return;
        }
        // The style goes first, because standardPalette() below must be asked of the new style.
        // The application takes ownership of the created style.
        QApplication::setStyle(QStyleFactory::create(look.style));
        QApplication::setPalette(look.dark ? darkPalette() : QApplication::style()->standardPalette());
        // Starts from the font in use, so only the size differs and the family stays.
        QFont font = m_font;
        font.setPointSize(look.pointSize);
        QApplication::setFont(font);
    }
    // Makes the former style again from its name, since the application deletes the style object
    // it replaces. The palette follows the style, so that setting the style cannot disturb it.
    ~LookScope()
    {
        if (m_style.isEmpty())
            return;
        QApplication::setFont(m_font);
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
    }
    // A copy would restore the application's settings a second time, perhaps after another look
    // had been set.
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;

private:
    QFont m_font;
    QString m_style;
    QPalette m_palette;
};

// The font a widget draws its text in, where that is not its own font (a font sample drawn smaller).
using DrawnFont = std::function<std::optional<QFont>(const QWidget*)>;

// Names a widget in a failure message by class, object name and the first 30 characters of its
// text, such as QPushButton okButton "OK". Parts that are empty are left out.
inline QString describe(const QWidget* w)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u' ' + w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(30));
    return name;
}

// The relative luminance of WCAG: each channel is made linear from sRGB, then weighted by how
// bright the eye finds it. The weights add up to 1, so black gives 0 and white 1.
inline double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the two colours does not matter. Equal colours give 1, black on white gives 1.05 /
// 0.05 = 21, and the added 0.05 keeps the divisor above zero.
inline double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The widgets a container lays out itself; a composite control's own parts are not looked into.
inline QList<QWidget*> controlsOf(QWidget* container)
{
    QList<QWidget*> found;
    // Only the page in front is returned, as the others are hidden; problemsOnEveryTab brings each
    // to the front in turn. The tab bar is left to checkTabs.
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        if (tabs->currentWidget())
            found.append(tabs->currentWidget());
        return found;
    }
    // An empty list ends the descent here. What lies in a scroll area, for one, may rightly be
    // larger than the area.
    if (qobject_cast<QComboBox*>(container) || qobject_cast<QAbstractScrollArea*>(container) ||
        qobject_cast<QAbstractSpinBox*>(container) || qobject_cast<QTabBar*>(container))
        return found;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Dialogs owned by the container are placed on the screen rather than in it, hidden
        // widgets take no room, and names starting with qt_ belong to Qt's own helpers.
        if (!w || w->isWindow() || w->isHidden() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        found.append(w);
    }
    return found;
}

inline void checkText(QWidget* w, const DrawnFont& drawnFont, QStringList& out)
{
    // The caller's font wins where it gives one for this widget; without a callback, or when it
    // returns nothing, the widget's own font is measured.
    const QFont font = (drawnFont ? drawnFont(w) : std::nullopt).value_or(w->font());
    const QFontMetrics fm(font);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty())
            return;
        const QRect room = label->contentsRect();
        // Measures with the label's own alignment and wrapping. A wrapped text grows in height
        // rather than width, and TextShowMnemonic keeps the ampersand of a shortcut out of the
        // width.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextShowMnemonic;
        const QRect need = fm.boundingRect(room, flags, label->text());
        if (need.width() > room.width() || need.height() > room.height())
            out << QStringLiteral("%1: text needs %2x%3, has %4x%5")
                       .arg(describe(w))
                       .arg(need.width())
                       .arg(need.height())
                       .arg(room.width())
                       .arg(room.height());
        // Asks for the label's own roles, because a label may be set to paint with others than the
        // usual window colours.
        const QColor fg = label->palette().color(label->foregroundRole());
        const QColor bg = label->palette().color(label->backgroundRole());
        if (contrast(fg, bg) < 3.0)
            out << QStringLiteral("%1: text %2 hard to read on %3").arg(describe(w), fg.name(), bg.name());
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // Check boxes and radio buttons lose part of their width to the indicator, so each kind asks
    // the style for its own rectangle. Other buttons, such as tool buttons, are left unchecked.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<QPushButton*>(button))
        return;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    QString shown = button->text();
    // The shortcut mark is not drawn: "&Open" is measured as "Open".
    shown.remove(u'&');
    // The ink: a "..." button only needs room for its dots.
    const QRect ink = fm.tightBoundingRect(shown);
    // The width is the full advance, but the height is only the ink, since a flat button can show
    // its letters whole while being lower than the font's line.
    const int width = fm.horizontalAdvance(shown);
    if (width > room.width() || ink.height() > room.height())
        out << QStringLiteral("%1: text needs %2x%3, has %4x%5")
                   .arg(describe(w))
                   .arg(width)
                   .arg(ink.height())
                   .arg(room.width())
                   .arg(room.height());
}

inline void checkTabs(QTabWidget* tabs, QStringList& out)
{
    QTabBar* bar = tabs->tabBar();
    // The bar is a child of the tab widget, so its geometry is already in the coordinates of this
    // rectangle.
    if (!QRect(QPoint(0, 0), tabs->size()).contains(bar->geometry()))
        out << QStringLiteral("%1: tab bar outside its tab widget").arg(describe(tabs));
    // The bar keeps its arrow buttons as children even when they are not needed, so only visible
    // ones count.
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
        if (arrow->isVisible())
            out << QStringLiteral("%1: tab bar shows scroll arrows").arg(describe(tabs));
    }
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        // Where the style draws the caption, which may differ from where it sized the tab.
        QStyleOptionTab option;
        // initFrom sets the rectangle to the whole bar, so the tab's own rectangle must be set
        // after it.
        option.initFrom(bar);
        option.rect = bar->tabRect(i);
        option.text = bar->tabText(i);
        option.shape = bar->shape();
        const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        QString caption = bar->tabText(i);
        caption.remove(u'&');
        // A tab is cut when part of it lies off the bar or when its caption is wider than the
        // place the style draws it in. The width reported counts only what is on the bar: a text
        // rectangle 40 wide starting at 90 in a bar 100 wide is given as 10.
        if (!bar->rect().contains(option.rect) || fm.horizontalAdvance(caption) > text.width())
            out << QStringLiteral("%1: tab \"%2\" (%3 wide for its caption, needs %4) is cut")
                       .arg(describe(tabs), caption)
                       .arg(bar->rect().intersected(text).width())
                       .arg(fm.horizontalAdvance(caption));
    }
}

// Compares each control with the container directly around it, then descends, so a fault is
// reported at the level where it arises.
inline void checkContainer(QWidget* container, const DrawnFont& drawnFont, QStringList& out)
{
    const QList<QWidget*> controls = controlsOf(container);
    for (QWidget* w : controls) {
        // Uses mapTo because the container need not be the parent: a tab page sits in a stack
        // inside the tab widget.
        const QRect inParent(w->mapTo(container, QPoint(0, 0)), w->size());
        // Touching the edge is allowed. In a container 200 wide, a control at 150 may be 50 wide;
        // at 51 it is reported.
        if (!QRect(QPoint(0, 0), container->size()).contains(inParent))
            out << QStringLiteral("%1 (%2,%3 %4x%5) outside %6 (%7x%8)")
                       .arg(describe(w))
                       .arg(inParent.x())
                       .arg(inParent.y())
                       .arg(inParent.width())
                       .arg(inParent.height())
                       .arg(describe(container))
                       .arg(container->width())
                       .arg(container->height());
        checkText(w, drawnFont, out);
        // controlsOf hands on only the page of a tab widget, so its bar has to be checked here.
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            checkTabs(tabs, out);
        checkContainer(w, drawnFont, out);
    }
    // Each pair is tested once. Geometry is relative to the parent, so only controls with the same
    // parent can be compared; neighbours that merely touch do not intersect.
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
                controls[i]->geometry().intersects(controls[j]->geometry()))
                out << QStringLiteral("%1 overlaps %2").arg(describe(controls[i]), describe(controls[j]));
        }
    }
}

// Lets posted layout requests run, so that geometry is final.
inline void settle(QWidget* window)
{
    // More than one round, because activating a layout can post requests for the layouts inside
    // it.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (window->layout())
            window->layout()->activate();
        QCoreApplication::processEvents();
    }
}

// What is not whole in the window as it shows now.
inline QStringList problems(QWidget* window, const DrawnFont& drawnFont = {})
{
    // Without this the checks would read geometry from before the window was shown or the tab was
    // switched.
    settle(window);
    QStringList out;
    checkContainer(window, drawnFont, out);
    // The descent looks only at what is inside the window, so a window that is itself a tab widget
    // needs its bar checked here.
    if (auto* tabs = qobject_cast<QTabWidget*>(window))
        checkTabs(tabs, out);
    return out;
}

// The same for each page of each tab widget in turn, each shown once.
inline QStringList problemsOnEveryTab(QWidget* window, const DrawnFont& drawnFont = {})
{
    QStringList out = problems(window, drawnFont);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            for (const QString& p : problems(window, drawnFont))
                out << QStringLiteral("tab %1: %2").arg(tabs->tabText(i), p);
        }
        // Puts the page back, so the next tab widget is checked, and the picture saved, with the
        // window as it was found.
        tabs->setCurrentIndex(current);
    }
    // Lines are dropped only when they match to the letter, tab name included. A fault outside the
    // tabs is therefore still listed once plain and once for each tab name.
    out.removeDuplicates();
    return out;
}

// With ZEM_LAYOUT_SHOTS naming a folder, each window checked is saved there as a picture, to look at.
inline void saveShot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZEM_LAYOUT_SHOTS");
    if (folder.isEmpty())
        return;
    QString file = name;
    // Every run of other characters becomes one underscore: "11 pt Fusion dark" is saved as
    // 11_pt_Fusion_dark.png. Windows checked under the same name overwrite each other's picture.
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("_"));
    window->grab().save(folder + u'/' + file + QStringLiteral(".png"));
}

// Shows a window, checks it on every tab, and fails the test with the list of what is not whole.
#define ZEM_VERIFY_WHOLE(window, drawnFont)                                                                            \
    do {                                                                                                               \
        (window)->show();                                                                                              \
        QVERIFY(QTest::qWaitForWindowExposed(window));                                                                 \
        const QStringList found_ = zem::layoutcheck::problemsOnEveryTab(window, drawnFont);                            \
        zem::layoutcheck::saveShot(window, QString::fromLatin1(QTest::currentDataTag()));                              \
        QVERIFY2(found_.isEmpty(), qPrintable(found_.join(QStringLiteral("\n  "))));                                   \
    } while (false)

} // namespace zem::layoutcheck
