// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/click_label.h"

#include "ui/widget_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace varnholt::ui {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // StrongFocus lets both Tab and a click give the label the focus, which keyPressEvent and the
    // focus frame drawn in paintEvent depend on.
    setFocusPolicy(Qt::StrongFocus);
}

void ClickLabel::MakeLink(const QColor& background) {
    SetTextColour(this, ReadableOn(QColor(0, 0, 255), background));
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a click; MousePressed still reports every button, so listeners also
    // see right and middle presses.
    Pressed = event->button() == Qt::LeftButton;
    emit MousePressed(event->button());
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left press to have begun on this label and the release to land inside it:
    // a drag off the label before letting go gives no Clicked.
    bool click = Pressed && event->button() == Qt::LeftButton &&
                 rect().contains(event->position().toPoint());
    Pressed = false;
    event->accept();
    if (click)
        emit Clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    // Shift with Enter or Space reports a right press and gives no Clicked, just as a right button
    // press would.
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        emit MousePressed(Qt::RightButton);
        return;
    }
    emit MousePressed(Qt::LeftButton);
    emit Clicked();
}

void ClickLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect();
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

} // namespace varnholt::ui
