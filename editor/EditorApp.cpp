#include "editor/EditorApp.h"

#include "editor/IntroPicture.h"
#include "platform/dialogs/MessageBox.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Message texts carry paths and database errors; the user can select and copy them.
class EditorStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MessageBox_TextInteractionFlags)
            return Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QString editorApplicationTitle()
{
    return u"ZEM Desktop Scene Editor"_s;
}

void setUpEditorApplication(QApplication& app)
{
    QApplication::setApplicationName(u"ZEMEdit"_s);
    MessageBox::setApplicationTitle(editorApplicationTitle());
    QApplication::setApplicationVersion(QString::fromLatin1(kEditorVersion));
    QApplication::setWindowIcon(editorIcon());
    QApplication::setStyle(new EditorStyle);
    // Icons of dropped files and programs come from the desktop's icon theme. Where the desktop names
    // none, hicolor alone has almost no file or program icons: Adwaita, where installed, fills in.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor"_s)
        QIcon::setFallbackThemeName(u"Adwaita"_s);
    // The editor ends through its own windows' close handlers, never because some window was hidden.
    app.setQuitOnLastWindowClosed(false);
}

} // namespace zem
