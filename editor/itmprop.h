#pragma once

#include "editor/ItemDialogMode.h"
#include "editor/ItemValues.h"
#include "editor/SavedItem.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zem {

class ColourSwatch;
class PictureThumbnail;
struct EditorContext;

// "Item Properties": what an item looks like (one tab per item type), what activating it does (one
// tab per action group) and its tooltip. Opened to add a new item at a place, Save adds it; opened
// to edit the item with a Key, the dialog shows that item and Save changes it. Either way Save writes
// through the scene document (the context's), which shows the change, and reports what it wrote
// (saved()); Cancel and the close box change nothing.
class itmprop : public QDialog {
    Q_OBJECT
public:
    itmprop(EditorContext& context, const ItemDialogMode& mode, QWidget* owner);
    ~itmprop() override;

    // Fills the lists and, in edit mode, the item's values. False (after a message) when the item
    // cannot be shown; the dialog must then not be shown.
    bool Form_Load();

    void Check1_Click(int Index);
    void Combo3_Click();
    void Command1_Click(int Index);
    void Command2_Click(int Index);

    QTabWidget* tabstrip() const { return m_tabstrip; }
    QTabWidget* runtab() const { return m_runtab; }
    // 0 launch target, 1 picture, 2-4 animation, 5 parameters, 6 scene file, 7 text, 8 System Info pattern.
    QLineEdit* Text1(int index) const { return m_text1[size_t(index)]; }
    QLineEdit* Text2() const { return m_text2; }
    // 1 picture, 2-4 animation; 0 is none.
    QCheckBox* Check1(int index) const { return m_check1[size_t(index)]; }
    QPushButton* Command1(int index) const { return m_command1[size_t(index)]; }
    QPushButton* Command2(int index) const { return m_command2[size_t(index)]; }
    // 0 text colour, 1 highlight colour, 2 time/date colour, 3 and 4 System Info colour and highlight.
    ColourSwatch* Picture1(int index) const { return m_picture1[size_t(index)]; }
    QFrame* Picture2() const { return m_picture2; }
    QFrame* Picture3() const { return m_picture3; }
    QFrame* Picture4() const { return m_picture4; }
    QLabel* fontbox() const { return m_fontbox; }
    QLabel* fontbox2() const { return m_fontbox2; }
    QLabel* fontbox3() const { return m_fontbox3; }
    // 0 the time/date formats; 1 the System Info tokens, each with what it shows now, which a choice
    // inserts into the pattern.
    QComboBox* Combo1(int index) const { return index == 0 ? m_combo1 : index == 1 ? m_tokens : nullptr; }
    void Combo1_Click(int Index);
    QComboBox* Combo2() const { return m_combo2; }
    QComboBox* Combo3() const { return m_combo3; }
    QComboBox* Combo4() const { return m_combo4; }
    QGroupBox* tooltipFrame() const { return m_tooltipFrame; }
    // The picture beside each picture path box: 1 picture, 2-4 animation.
    PictureThumbnail* thumbnail(int index) const { return m_thumbnail[size_t(index)]; }

    // The dialog's values as Save reads them.
    ItemDialogValues values() const;

    const ItemDialogMode& mode() const { return m_mode; }
    // What the last Save wrote; nullopt until a Save succeeds.
    const std::optional<SavedItem>& saved() const { return m_saved; }

    static QString programFilter();
    static QString pictureFilter();
    static QString sceneFilter();

private:
    enum class SaveOutcome { Saved, Refused, RowMissing };

    void buildTypeTabs();
    void buildSystemInfoTab();
    void buildActionTabs();
    void FillLists();
    void fillTokens();
    bool LoadItem();
    void loadPictureSlot(int index, const PictureSlot& slot);
    void loadFont(QLabel* sample, QLineEdit* alsoTo, const std::optional<QString>& fontText);
    void loadColour(int swatch, const std::optional<QString>& text);
    void loadAction(const ItemRecord& row);
    SaveOutcome AddNewItem();
    SaveOutcome SaveItemChanges();
    void chooseFont(QLabel* sample, QLineEdit* alsoTo);
    void refuse(const QString& reason);

    EditorContext& m_context;
    const ItemDialogMode m_mode;
    // Edit mode: the picture slots as the row held them when the dialog opened, without their bytes.
    std::array<PictureSlot, 3> m_loadedSlots;
    std::optional<SavedItem> m_saved;
    // The colour dialog's own colour: the last one chosen since the dialog opened.
    QColor m_mydlgColor = Qt::black;

    QTabWidget* m_tabstrip = nullptr;
    QTabWidget* m_runtab = nullptr;
    std::array<QLineEdit*, 9> m_text1{};
    QLineEdit* m_text2 = nullptr;
    std::array<QCheckBox*, 5> m_check1{};
    std::array<PictureThumbnail*, 5> m_thumbnail{};
    std::array<QPushButton*, 14> m_command1{};
    std::array<QPushButton*, 2> m_command2{};
    std::array<ColourSwatch*, 5> m_picture1{};
    QFrame* m_picture2 = nullptr;
    QFrame* m_picture3 = nullptr;
    QFrame* m_picture4 = nullptr;
    QLabel* m_fontbox = nullptr;
    QLabel* m_fontbox2 = nullptr;
    QLabel* m_fontbox3 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_tokens = nullptr;
    QComboBox* m_combo2 = nullptr;
    QComboBox* m_combo3 = nullptr;
    QComboBox* m_combo4 = nullptr;
    QGroupBox* m_tooltipFrame = nullptr;
};

} // namespace zem
