#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace zem {

// The font dialog, opened on a given font; nullopt when cancelled.
class FontDialog {
public:
    static std::optional<QFont> getFont(QWidget* parent, const QFont& initial, const QString& title);

    // Test hook: no dialog; each call recorded (the initial font) and answered from the queue
    // (cancel when empty).
    static void setTestMode(bool on);
    static void queueFont(const std::optional<QFont>& answer);
    static QList<QFont> takeInitialFonts();
};

// The colour dialog with its custom-colour section open; nullopt when cancelled.
class ColorDialog {
public:
    static std::optional<QColor> getColor(QWidget* parent, const QColor& initial);

    static void setTestMode(bool on);
    static void queueColor(const std::optional<QColor>& answer);
    static QList<QColor> takeInitialColors();
};

} // namespace zem
