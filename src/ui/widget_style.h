// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The few looks the windows share: text and background colours taken from the desktop's
// palette, sizes that follow the desktop's text, labels in a font of their own, and the fixed
// frame of the dialogs.

#include "ui_model/colour.h"

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QString>

namespace varnholt::ui {

void SetTextColour(QWidget* widget, const QColor& colour);
// Fills the widget's background with the colour, and gives it and what it holds the text
// colour that reads on it: a fixed background must not take the desktop's text colour, which
// a dark palette makes light.
void SetBackground(QWidget* widget, const QColor& colour);
// Black or white, whichever stands out more on the colour.
QColor ReadableTextOn(const QColor& background);
// The model's colours as Qt's, and back; the model's contrast of Qt colours.
QColor ToQColor(ui_model::Rgb colour);
ui_model::Rgb ToRgb(const QColor& colour);
double ContrastRatio(const QColor& first, const QColor& second);
// The colour that reads on `background`: `preferred` itself where it does, else moved toward
// black or white until it does.
QColor ReadableOn(const QColor& preferred, const QColor& background);
// The white of the panes and bands: the palette's base, which a light desktop has white and a
// dark one dark.
QColor PaneColour();
// Fills the widget with the pane colour, its text in the palette's text colour.
void SetPaneBackground(QWidget* widget);
// The text in the system's dark shadow colour, as notes and the status text show, made lighter
// where it would not read on the background it stands on.
void SetDarkText(QWidget* widget, const QColor& background);
// A size of the layout (see ui_model/text_scale.h) for the application's font.
int TextScaled(int pixels);
QSize TextScaled(int width, int height);
// A label whose font is the application's made bold and, unless pixels is 0, of that height
// (scaled with the application's font).
QLabel* FontLabel(const QString& text, int pixels, bool bold);
// A dialog of a fixed size (scaled with the application's font) with only a title and a close
// button.
void SetUpFixedDialog(QDialog* dialog, const QString& title, int width, int height);

// Gives a control of a window the name it is known by, so that tests and tools find it with
// findChild; returns it, for use where it is created.
template <typename Object> Object* Named(Object* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace varnholt::ui
