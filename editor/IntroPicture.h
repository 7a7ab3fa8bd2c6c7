#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QWidget>

namespace zem {

// The start form's decorative picture: a little picture board with its items, drawn in code.
QImage drawIntroPicture(const QSize& size);

// The program icon, drawn the same way.
QIcon editorIcon();

class IntroPicture : public QWidget {
    Q_OBJECT
public:
    explicit IntroPicture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zem
