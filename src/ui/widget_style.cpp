#include "ui/widget_style.h"

namespace varnholt::ui {

QColor ToQColor(ui_model::Rgb colour) {
    return QColor(colour.Red, colour.Green, colour.Blue);
}

ui_model::Rgb ToRgb(const QColor& colour) {
    return {colour.red(), colour.green(), colour.blue()};
}

double ContrastRatio(const QColor& first, const QColor& second) {
    return ui_model::ContrastRatio(ToRgb(first), ToRgb(second));
}

QColor ReadableTextOn(const QColor& background) {
    return ToQColor(ui_model::ReadableTextOn(ToRgb(background)));
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, ReadableTextOn(colour));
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
