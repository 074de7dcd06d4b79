// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the model's view: the model's creation, the job list and the log it
// shows, the boxes it asks for, and its steps brought over to the window's thread by a posted
// message.

#include "ui_model/desktop_notice.h"
#include "ui_win32/controls.h"
#include "ui_win32/job_list.h"
#include "ui_win32/main_window.h"
#include "ui_win32/message_boxes.h"
#include "ui_win32/tray_icon.h"

namespace varnholt::ui_win32 {

void MainWindow::FormCreate(const StartOptions& options) {
    Model->LoadJobs();
    Jobs->SizeColumns(Model->Config().DateTimeFormats(), Dpi);
    Model->Start(options.Arguments, options.AutostartEntry);
}

void MainWindow::Post(std::function<void()> step) {
    auto* posted = new std::function<void()>(std::move(step));
    if (!::PostMessageW(PostTarget, ModelStepMessage, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

ui_model::Answer MainWindow::Ask(const ui_model::Question& question) {
    using ui_model::Answer;
    switch (question.Buttons) {
    case ui_model::AnswerButtons::YesClose:
        return AskYesClose(Window, question.Text);
    case ui_model::AnswerButtons::YesNo:
        return AskYesNo(Window, question.Text) ? Answer::Yes : Answer::No;
    case ui_model::AnswerButtons::OkCancel:
        return AskOkCancel(Window, question.Text) ? Answer::Yes : Answer::No;
    }
    return Answer::Dismissed;
}

void MainWindow::ShowError(std::string_view text) {
    ShowErrorBox(Window, text);
}

void MainWindow::ShowWarning(std::string_view text) {
    ShowWarningBox(Window, text);
}

void MainWindow::Notify(const ui_model::Notice& notice) {
    if (!ui_model::NotifyOnDesktop(notice))
        Tray->Notify(notice.Title, notice.Text);
}

void MainWindow::ShowRows(const std::vector<ui_model::GridRow>& rows, int current) {
    Jobs->Show(rows, current);
}

int MainWindow::CurrentRow() const {
    return Jobs->CurrentRow();
}

void MainWindow::ShowLog(const std::string& text) {
    ShowText(LogBox, Wide(text));
}

} // namespace varnholt::ui_win32
