// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_boxes.h"

#include "ui/qt_text.h"
#include "ui_model/window_texts.h"

#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace varnholt::ui {
namespace {

// Box titles are the program's name, as the platform's own boxes show theirs.
const QString BoxTitle = ToQString(ui_model::MessageBoxTitle);

} // namespace

namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, BoxTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void ShowErrorBox(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::Critical, text);
}

void ShowWarningBox(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::Warning, text);
}

void ShowInformationBox(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::Information, text);
}

ui_model::Answer AskYesClose(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, BoxTitle, text, QMessageBox::Yes | QMessageBox::Close,
                    parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Left to itself the box would take Close, its only rejecting button, for Escape and for
    // its close button. A hidden button of its own takes both instead, so that they end
    // nothing.
    QPushButton* dismiss = box.addButton(QString(), QMessageBox::RejectRole);
    dismiss->hide();
    box.setEscapeButton(dismiss);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes))
        return ui_model::Answer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::Close))
        return ui_model::Answer::No;
    return ui_model::Answer::Dismissed;
}

bool AskYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, BoxTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool AskOkCancel(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, BoxTitle, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool ReportErrors(QWidget* parent, const std::function<void()>& step) {
    // Errors must not travel through Qt's event dispatch, so each handler stops them here.
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(parent, QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace varnholt::ui
