#pragma once

#include <QDialog>
#include <QRectF>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zem {

class EditCommands;
struct EditorContext;

// A resize entry as a whole number of twips: a decimal number, fractions rounded (halves to the even
// neighbour), surrounding spaces allowed. nullopt for anything else or outside what a size holds in a
// scene file of that format (16 bits in format 1, 32 bits from format 2).
std::optional<qint32> parseSizeEntry(const QString& text, int formatVersion);

// "Resize Object": sets the height and width of the CurrentKey item from two boxes, each an undo step
// written at once, the changes of one opening one step. Each bad entry is reported on its own and
// leaves its dimension as it was; the dialog stays open after an update. Beside each box its unit,
// twips, and what the entry comes to in pixels on the design surface.
class Resizetool : public QDialog {
    Q_OBJECT
public:
    Resizetool(EditorContext& context, EditCommands* commands, QWidget* owner);

    QLineEdit* Text1(int index) const { return m_text1[index]; }
    QLabel* Label1(int index) const { return m_label1[index]; }
    QPushButton* Command1() const { return m_command1; }
    QLabel* unitLabel(int index) const { return m_unit[index]; }
    QLabel* pixelLabel(int index) const { return m_pixels[index]; }

    void Form_Load();
    void Command1_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The scene file's format, which bounds the sizes it holds.
    int sceneFormat() const;
    // The item's rectangle, or nullopt when it is gone.
    std::optional<QRectF> itemTwips() const;
    // One dimension written; false when the document refuses it.
    bool resizeTo(const QRectF& twips);
    void showPixels(int index);
    // Room for the equivalents of usual sizes, so that the dialog keeps its size as the user types.
    void reservePixelWidth();

    EditorContext& m_context;
    EditCommands* m_commands;
    int m_run = 0;
    QLabel* m_label1[2];
    QLineEdit* m_text1[2];
    QLabel* m_unit[2];
    QLabel* m_pixels[2];
    QPushButton* m_command1;
    bool m_centred = false;
};

} // namespace zem
