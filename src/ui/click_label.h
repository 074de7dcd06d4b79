#pragma once

// A label that reacts to clicks: the window's links and its status text.

#include <QLabel>

namespace varnholt::ui {

class TClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(const QString& text, QWidget* parent = nullptr);

    // Blue text with the hand cursor, as the window's links look.
    void MakeLink();

signals:
    // A left press and release on the label.
    void Clicked();
    // Any button pressed on the label.
    void MousePressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Pressed = false;
};

} // namespace varnholt::ui
