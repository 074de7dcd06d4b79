#include "ui/click_label.h"

#include "ui/widget_style.h"

#include <QMouseEvent>

namespace varnholt::ui {

TClickLabel::TClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TClickLabel::MakeLink() {
    SetTextColour(this, QColor(0, 0, 255));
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
