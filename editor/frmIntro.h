#pragma once

#include "scene/ScenePath.h"

#include <QString>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zem {

class Designmode;
class IntroPicture;
class SceneEditLock;
struct EditorContext;

// The start form: settles which scene file the editor works on, then hands over to the design
// surface and closes. With a path on the command line it is never shown.
class frmIntro : public QWidget {
    Q_OBJECT
public:
    // The command-line tail as commandLineText() gives it (untrimmed); exactPath: a path handed over
    // with --exact-path instead, opened as it is, even when empty.
    frmIntro(EditorContext& context, const QString& commandLineTail, QWidget* parent = nullptr, bool exactPath = false);
    ~frmIntro() override;

    void Form_Load();
    void Command1_Click();

    // The design surface once it has been opened; it lives as long as this form object.
    Designmode* designmode() const { return m_designmode.get(); }

    IntroPicture* Image1() const { return m_image1; }
    QLabel* Label1(int index) const { return m_label1[index]; }
    QRadioButton* Option1(int index) const { return m_option1[index]; }
    QFrame* Frame1() const { return m_frame1; }
    QPushButton* Command1() const { return m_command1; }

    static QString sceneFileFilter();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The form's file dialog: one title, filter and default extension for both uses.
    struct SceneFileDialog {
        QString DialogTitle;
        QString Filter;
        QString DefaultExt;
    };

    void StartNewScene();
    void StartExistingScene();
    // Sets ScenePath and shows the design surface; false when the file could not be loaded.
    bool openDesignmode(const ScenePath& path);
    // Takes the file for this editor; false (after the message) when another editor has it.
    bool lockScene(const ScenePath& path);

    EditorContext& m_context;
    QString m_tail;
    bool m_exactPath;
    // Declared before the design surface: the lock's descriptor closes only after every connection.
    std::unique_ptr<SceneEditLock> m_lock;
    std::unique_ptr<Designmode> m_designmode;
    bool m_handedOver = false;
    SceneFileDialog m_mydlg;

    IntroPicture* m_image1;
    QLabel* m_label1[2];
    QRadioButton* m_option1[2];
    QFrame* m_frame1;
    QPushButton* m_command1;
};

} // namespace zem
