#include "ui/widget_style.h"

#include <algorithm>
#include <cmath>

namespace varnholt::ui {
namespace {

double RelativeLuminance(const QColor& colour) {
    auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    double a = RelativeLuminance(first);
    double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableTextOn(const QColor& background) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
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
