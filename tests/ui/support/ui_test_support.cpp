// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/support/ui_test_support.h"

#include "jobstore/job_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <cstdlib>

namespace varnholt::test {

UiEnvironment::UiEnvironment() {
    ConfigPath = Root / "config";
    std::string runtime = Root / "runtime";
    stdfs::create_directories(runtime);
    stdfs::permissions(runtime, stdfs::perms::owner_all);
    ::setenv("XDG_CONFIG_HOME", ConfigPath.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("LC_ALL", "C", 1);
    // No notification of a test reaches the desktop of whoever runs it: the tests that look
    // at them start a bus of their own.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // A file manager of the tests' own, so that the job menu opens folders (through the URL
    // handler a test sets) wherever the tests run.
    const std::string data = Root / "data";
    WriteFile(data + "/applications/mimeapps.list",
              "[Default Applications]\ninode/directory=test-files.desktop\n");
    WriteFile(data + "/applications/test-files.desktop",
              "[Desktop Entry]\nType=Application\nName=Files\nExec=true %U\n");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
}

std::string UiEnvironment::JobFilePath() const {
    return ConfigPath + "/zan/Varnholt/backups.csv";
}

std::string UiEnvironment::AutostartEntryPath() const {
    return ConfigPath + "/autostart/Varnholt.desktop";
}

void SeedJobs(const std::vector<std::pair<std::string, std::string>>& folders) {
    TDmConfig config;
    for (const auto& [source, target] : folders)
        AddBackupJob(config, source, target, 7, true);
}

std::vector<JobRecord> JobsInFile() {
    TDmConfig config;
    config.LoadBackups();
    return config.Jobs();
}

std::string FieldText(const JobRecord& job, JobField field) {
    return FieldValueText(job[field], platform::DateTimeFormats{"%Y-%m-%d", "%H:%M:%S"});
}

ModalAnswerer::ModalAnswerer() {
    connect(&Timer, &QTimer::timeout, this, &ModalAnswerer::Poll);
    Timer.start(5);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::Answer(QMessageBox::StandardButton button) {
    Answers.push_back([button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box != nullptr && box->button(button) != nullptr)
            box->button(button)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
}

void ModalAnswerer::OnDialog(std::function<void(QWidget*)> action) {
    Answers.push_back(std::move(action));
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // Marked on the object: a later box may be built at the same address.
    if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool())
        return;
    modal->setProperty("answered", true);
    // A dialog that is kept and shown again counts as new at its next showing.
    auto* asDialog = qobject_cast<QDialog*>(modal);
    if (asDialog != nullptr && !asDialog->property("watched").toBool()) {
        asDialog->setProperty("watched", true);
        connect(asDialog, &QDialog::finished, asDialog,
                [asDialog] { asDialog->setProperty("answered", false); });
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Texts << box->text();
        Buttons << box->standardButtons();
        Icons << box->icon();
    }
    if (Answers.empty()) {
        ++Unexpected;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        return;
    }
    auto answer = std::move(Answers.front());
    Answers.pop_front();
    // Answered from the event loop, after the box has finished showing itself.
    QTimer::singleShot(0, modal, [answer, modal] { answer(modal); });
}

} // namespace varnholt::test
