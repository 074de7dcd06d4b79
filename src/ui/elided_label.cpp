// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace varnholt::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::SetFullText(const QString& text) {
    if (text == Full)
        return;
    Full = text;
    setToolTip(text);
    Elide();
}

// As high as a line of text, and no width of its own: the layout decides.
QSize ElidedLabel::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    QString shown = fontMetrics().elidedText(Full, Qt::ElideMiddle, contentsRect().width());
    if (shown != text())
        setText(shown);
}

} // namespace varnholt::ui
