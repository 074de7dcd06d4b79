// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A label that reacts to clicks: the window's links, its status text and the priority digit.
// It takes the focus by Tab and shows it; Enter or Space act as a left click, with Shift as a
// right click.

#include <QLabel>

namespace varnholt::ui {

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

    // Blue text with the hand cursor, as the window's links look; a lighter blue where plain
    // blue would not read on the background (a dark palette).
    void MakeLink(const QColor& background);

signals:
    // A left press and release on the label.
    void Clicked();
    // Any button pressed on the label.
    void MousePressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Pressed = false;
};

} // namespace varnholt::ui
