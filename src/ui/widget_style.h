#pragma once

// The few looks the windows share: text and background colours, labels in a font of their own,
// and the fixed frame of the dialogs.

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QString>

namespace varnholt::ui {

void SetTextColour(QWidget* widget, const QColor& colour);
// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, const QColor& colour);
// The text in the system's dark shadow colour, as notes and the status text show.
void SetDarkText(QWidget* widget);
// A label whose font is the widget font made bold and, unless pixels is 0, of that height.
QLabel* FontLabel(const QString& text, int pixels, bool bold);
// A dialog of a fixed size with only a title and a close button.
void SetUpFixedDialog(QDialog* dialog, const QString& title, int width, int height);

// Gives a control of a window the name it is known by, so that tests and tools find it with
// findChild; returns it, for use where it is created.
template <typename Object> Object* Named(Object* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace varnholt::ui
