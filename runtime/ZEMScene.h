#pragma once

#include "platform/graphics/PictureLoader.h"
#include "runtime/ElementArray.h"
#include "runtime/ItemEntry.h"
#include "runtime/PictureElement.h"
#include "runtime/TextElement.h"
#include "scene/ColourText.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneRecords.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;

namespace zem {

class PictureBatch;
class RuntimeContext;
class SceneReader;

// A scene window: borderless, out of the task bar, showing one scene file with its items. It holds
// the file open for reading for as long as it lives, and nothing of it is saved when it closes.
// Created only by ZEMMain::OpenSceneWindow, with the program's context, which must outlive it.
class ZEMScene : public QWidget {
    Q_OBJECT
public:
    explicit ZEMScene(RuntimeContext& context, QWidget* parent = nullptr);
    ~ZEMScene() override;

    // Loads the scene file and leaves the window visible. False when the file is not a usable scene:
    // the user has been told in one message, the window never shows and is deleted later, and the
    // program ends when no other window is open.
    bool InitMe(const QString& path);
    void RunDlg(const QString& title, const QString& prompt);

    void ApplySceneSettings();
    void BuildItems();
    void HoverItem(int index);
    void DoItemAction(int index);
    void Timer1_Timer();

    void picctrl_DblClick(int index);
    void labelctrl_DblClick(int index);
    void tdctrl_DblClick(int index);
    void anictrl_DblClick(int index);
    void anictrl2_DblClick(int index);
    void anictrl3_DblClick(int index);

    void picctrl_MouseMove(int index);
    void anictrl_MouseMove(int index);
    void anictrl2_MouseMove(int index);
    void anictrl3_MouseMove(int index);
    void labelctrl_MouseMove(int index);
    void tdctrl_MouseMove(int index);
    void Form_MouseMove();
    void Form_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& globalPos);

    const std::vector<ItemEntry>& itemTable() const { return m_itemTable; }
    int hoveredIndex() const { return m_hoveredIndex; }
    const ElementArray<PictureElement>& picctrl() const { return m_picctrl; }
    const ElementArray<PictureElement>& anictrl() const { return m_anictrl; }
    const ElementArray<PictureElement>& anictrl2() const { return m_anictrl2; }
    const ElementArray<PictureElement>& anictrl3() const { return m_anictrl3; }
    const ElementArray<TextElement>& labelctrl() const { return m_labelctrl; }
    const ElementArray<TextElement>& tdctrl() const { return m_tdctrl; }
    QTimer* Timer1() const { return m_timer1; }

    QString scenePath() const { return m_path; }
    QColor backgroundColour() const;
    const QImage& backgroundPicture() const { return m_backPicture; }
    // True once the window has closed or refused its file; it is then only waiting to be deleted.
    bool isClosing() const { return m_closing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refuseScene(const QString& error);
    void closeScene();
    void openSceneOfItem(const QString& path);
    void activateAnimation(int index);
    void setBusyPointer(bool busy);
    void connectElement(PictureElement* element, void (ZEMScene::*dblClick)(int), void (ZEMScene::*move)(int));
    void connectElement(TextElement* element, void (ZEMScene::*dblClick)(int), void (ZEMScene::*move)(int));
    const ItemEntry* entryAt(int index) const;

    // Building one row (ZEMSceneItems.cpp).
    void buildElements(const ItemRecord& row, int entryIndex);
    void buildPictureItem(const ItemRecord& row, int entryIndex, bool withPicture);
    void buildAnimation(const ItemRecord& row, int entryIndex);
    void buildLabel(const ItemRecord& row, int entryIndex, bool timeDate);
    void fillEntry(const ItemRecord& row, ItemEntry& entry);
    bool loadSlot(PictureElement* element, const ItemRecord& row, int entryIndex, int slot, bool emptyPathIsNoPicture);
    void startDecodingPictures();
    Picture decodedPicture(int entryIndex, int slot, const PictureSource& source);
    void step(bool succeeded);

    RuntimeContext& m_context;
    QString m_path;
    std::unique_ptr<SceneReader> m_data1;
    GlobalRecord m_global;          // the current Global row
    std::vector<ItemRecord> m_rows; // the Items rows in the order the file gives them
    // The rows' pictures, decoding on worker threads while the window is set up and the elements are
    // built; m_batchIndex maps row * 3 + slot to its place in the batch, -1 for none.
    std::unique_ptr<PictureBatch> m_pictureBatch;
    std::vector<int> m_batchIndex;

    OleColour m_backColour;
    QImage m_backPicture;

    ElementArray<PictureElement> m_picctrl;
    ElementArray<PictureElement> m_anictrl;
    ElementArray<PictureElement> m_anictrl2;
    ElementArray<PictureElement> m_anictrl3;
    ElementArray<TextElement> m_labelctrl;
    ElementArray<TextElement> m_tdctrl;
    QTimer* m_timer1 = nullptr;

    std::vector<ItemEntry> m_itemTable;
    int m_hoveredIndex = -1;
    QString m_rememberedPath; // the picture path an error-log entry names while items are built
    DateTimeLocale m_locale;  // built once: ticks must stay cheap
    QCursor m_restoreCursor;
    bool m_closing = false;
};

} // namespace zem
