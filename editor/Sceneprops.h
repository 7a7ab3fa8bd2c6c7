#pragma once

#include "editor/SavedScene.h"
#include "scene/ColourText.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zem {

class ColourSwatch;
class PictureThumbnail;
struct EditorContext;

// "Scene Properties": the background picture (embedded or by path), the background colour and the
// scene information of the Global row, read and written through the scene document (the context's).
// Save writes the row, which the document shows, and reports what it wrote (saved()); Cancel and the
// close box write nothing.
class Sceneprops : public QDialog {
    Q_OBJECT
public:
    Sceneprops(EditorContext& context, QWidget* owner);
    ~Sceneprops() override;

    // Fills the dialog; false (after a message) when the scene file cannot be read, and the dialog
    // must not be shown then.
    bool Form_Load();

    void Check1_Click(int Index);
    void Command1_Click(int Index);
    void Command2_Click(int Index);

    QGroupBox* Frame1(int index) const { return m_frame1[size_t(index)]; }
    QLabel* Label1(int index) const { return m_label1[size_t(index)]; }
    QLineEdit* Text2() const { return m_text2; }
    QCheckBox* Check1(int index) const { return index == 0 ? m_check1 : nullptr; }
    ColourSwatch* Picture1() const { return m_picture1; }
    QPlainTextEdit* Text1() const { return m_text1; }
    QPushButton* Command1(int index) const { return m_command1[size_t(index)]; }
    QPushButton* Command2(int index) const { return m_command2[size_t(index)]; }
    // The background picture beside its path box.
    PictureThumbnail* thumbnail() const { return m_thumbnail; }

    // What the last Save wrote; nullopt until a Save succeeds.
    const std::optional<SavedScene>& saved() const { return m_saved; }

    static QString pictureFilter();

private:
    bool LoadSceneProps();
    bool save();

    EditorContext& m_context;
    std::optional<SavedScene> m_saved;
    // The colour dialog's own colour: the last one chosen since the dialog opened.
    QColor m_mydlgColor = Qt::black;

    std::array<QGroupBox*, 2> m_frame1{};
    std::array<QLabel*, 3> m_label1{}; // 1 and 2 are used
    QLineEdit* m_text2 = nullptr;
    PictureThumbnail* m_thumbnail = nullptr;
    QCheckBox* m_check1 = nullptr;
    ColourSwatch* m_picture1 = nullptr;
    QPlainTextEdit* m_text1 = nullptr;
    std::array<QPushButton*, 2> m_command1{};
    std::array<QPushButton*, 2> m_command2{};
};

} // namespace zem
