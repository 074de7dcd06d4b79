// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widget_style.h"

#include "ui_model/text_scale.h"

#include <QApplication>
#include <QFontInfo>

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
    // Without auto-fill the Window role is not painted, and the widget would show its parent's
    // background under the new text colour.
    widget->setAutoFillBackground(true);
}

QColor ReadableOn(const QColor& preferred, const QColor& background) {
    return ToQColor(ui_model::ReadableOn(ToRgb(preferred), ToRgb(background)));
}

QColor PaneColour() {
    return QApplication::palette().color(QPalette::Base);
}

void SetPaneBackground(QWidget* widget) {
    const QColor pane = PaneColour();
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, pane);
    // The palette's Text colour is checked against the pane rather than used as is, so a theme
    // whose Text and Base clash still gets readable text.
    palette.setColor(QPalette::WindowText,
                     ReadableOn(QApplication::palette().color(QPalette::Text), pane));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetDarkText(QWidget* widget, const QColor& background) {
    SetTextColour(widget, ReadableOn(QApplication::palette().color(QPalette::Shadow), background));
}

int TextScaled(int pixels) {
    // Layout pixels scale by the pixel size QFontInfo resolves for the application font, so a font
    // given in points still gives a number.
    return ui_model::ScaledToText(pixels, QFontInfo(QApplication::font()).pixelSize());
}

QSize TextScaled(int width, int height) {
    return {TextScaled(width), TextScaled(height)};
}

QLabel* FontLabel(const QString& text, int pixels, bool bold) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    // Zero or below keeps the inherited size, and only bold is applied.
    if (pixels > 0)
        font.setPixelSize(TextScaled(pixels));
    font.setBold(bold);
    label->setFont(font);
    return label;
}

void SetUpFixedDialog(QDialog* dialog, const QString& title, int width, int height) {
    dialog->setWindowTitle(title);
    dialog->setFixedSize(TextScaled(width, height));
    // Replacing the flags drops the minimise and maximise buttons, and the fixed-size hint keeps
    // Windows from offering a resize border.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

} // namespace varnholt::ui
