// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window tests share: a private settings and runtime folder for each test program,
// and an answerer for the modal boxes and dialogs, so that none of them hangs a test.

#include "jobstore/dm_config.h"
#include "support/temp_folder.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varnholt::test {

// Points XDG_CONFIG_HOME (job file, autostart entry) and XDG_RUNTIME_DIR (instance lock,
// hand-over socket, session bus) at folders of their own, fixes the date formats of the
// locale, leaves no session bus address, and lists a file manager of its own in
// XDG_DATA_HOME.
class UiEnvironment {
public:
    UiEnvironment();
    const std::string& ConfigFolder() const { return ConfigPath; }
    std::string JobFilePath() const;
    std::string AutostartEntryPath() const;

private:
    TempFolder Root;
    std::string ConfigPath;
};

// Jobs written to the job file before a window is created: each a source and a target folder,
// mirror mode, 7 days.
void SeedJobs(const std::vector<std::pair<std::string, std::string>>& folders);
// The jobs the job file holds now, read by a job store of their own.
std::vector<JobRecord> JobsInFile();
// The text of one field of a job, empty for an empty field.
std::string FieldText(const JobRecord& job, JobField field);

// Answers the modal boxes that open while a handler runs, in the order they come: each queued
// answer clicks a button of the next message box, or runs on the next modal dialog. A box or
// dialog that comes with no answer queued is counted and closed.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    void Answer(QMessageBox::StandardButton button);
    void OnDialog(std::function<void(QWidget*)> action);

    // The text and buttons of every box seen, in order.
    QStringList Texts;
    QList<QMessageBox::StandardButtons> Buttons;
    QList<QMessageBox::Icon> Icons;
    int Unexpected = 0;
    int Pending() const { return static_cast<int>(Answers.size()); }

private:
    void Poll();

    QTimer Timer;
    std::deque<std::function<void(QWidget*)>> Answers;
};

} // namespace varnholt::test
