#include "ui/click_label.h"

#include <QMouseEvent>

namespace varnholt::ui {

TClickLabel::TClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TClickLabel::MakeLink() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(palette);
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mousePressEvent(QMouseEvent* event) {
    Pressed = event->button() == Qt::LeftButton;
    emit MousePressed(event->button());
    event->accept();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    bool click = Pressed && event->button() == Qt::LeftButton &&
                 rect().contains(event->position().toPoint());
    Pressed = false;
    event->accept();
    if (click)
        emit Clicked();
}

} // namespace varnholt::ui
