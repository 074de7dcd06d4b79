#include "ui/widget_style.h"

namespace varnholt::ui {

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetDarkText(QWidget* widget) {
    SetTextColour(widget, widget->palette().color(QPalette::Shadow));
}

QLabel* FontLabel(const QString& text, int pixels, bool bold) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    if (pixels > 0)
        font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

void SetUpFixedDialog(QDialog* dialog, const QString& title, int width, int height) {
    dialog->setWindowTitle(title);
    dialog->setFixedSize(width, height);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

} // namespace varnholt::ui
