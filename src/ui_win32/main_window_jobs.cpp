// The main window's job store and backup thread: creation, the job table's views, and what
// the backup thread tells, each brought over to the window's thread by a posted message.

#include "jobstore/job_table.h"
#include "sync/sync_progress.h"
#include "ui_model/job_grid_rows.h"
#include "ui_model/shutdown.h"
#include "ui_model/start_up.h"
#include "ui_model/window_actions.h"
#include "ui_win32/controls.h"
#include "ui_win32/job_list.h"
#include "ui_win32/main_window.h"
#include "ui_win32/message_boxes.h"
#include "ui_win32/tray_icon.h"
#include "util/autostart.h"

#include <exception>

namespace varnholt::ui_win32 {
namespace {

// What a posted message of the backup thread carries.
struct FinishedRun {
    std::int32_t ID;
    bool Ok;
    std::string Log;
    double When;
};

} // namespace

void MainWindow::FormCreate(const StartOptions& options) {
    Dm = std::make_unique<TDmConfig>();
    if (options.InstanceLock != nullptr)
        Dm->GuardWith(*options.InstanceLock);
    // The change notice comes on the thread that made the change, with the job store's lock
    // held: it only asks the window's thread to refresh.
    Dm->KbmBackups.SetViewsChanged([this] { QueueRefresh(); });
    try {
        Dm->LoadBackups();
    } catch (const std::exception& error) {
        // The jobs that were read are kept and run; the file stays until the first save
        // moves it aside.
        CreateErrors.push_back(error.what());
    }
    CreateWarnings = Dm->LoadWarnings();
    Jobs->SizeColumns(Dm->DateTimeFormats(), Dpi);
    RefreshViews();
    StartBackupThread();
    AutostartPresent = ui_model::HasAutostartSwitch(options.Arguments);
    try {
        if (!IsAutostartSet(options.AutostartEntry))
            SetAutostart(options.AutostartEntry);
    } catch (const std::exception& error) {
        CreateErrors.push_back(error.what());
    }
}

void MainWindow::ShowStartupErrors() {
    for (const std::string& error : CreateErrors)
        ShowErrorBox(Window, error);
    if (CreateWarnings.empty())
        return;
    std::string warnings;
    for (const std::string& warning : CreateWarnings)
        warnings += (warnings.empty() ? "" : "\n") + warning;
    ShowWarningBox(Window, warnings);
}

void MainWindow::StartBackupThread() {
    ClearProgress();
    Thread = std::make_unique<TBackupThread>(*Dm);
    BackupThread = Thread.get();
    // Told on the backup thread, shown on this one.
    HWND window = Window;
    Thread->JobStarted = [window](std::int32_t id) {
        ::PostMessageW(window, JobStartedMessage, static_cast<WPARAM>(id), 0);
    };
    Thread->JobFinished = [this, window](std::int32_t id, bool ok, const std::string& log) {
        auto* run = new FinishedRun{id, ok, log, Thread->Now()};
        if (!::PostMessageW(window, JobFinishedMessage, 0, reinterpret_cast<LPARAM>(run)))
            delete run;
    };
    Thread->PassFailed = [window](const std::string& message) {
        auto* text = new std::string(message);
        if (!::PostMessageW(window, PassFailedMessage, 0, reinterpret_cast<LPARAM>(text)))
            delete text;
    };
    Thread->Init();
}

void MainWindow::StopBackupThread() {
    ui_model::StopBackupThread(Thread);
}

void MainWindow::ReceivePosted(UINT message, LPARAM record) {
    if (message == JobFinishedMessage) {
        std::unique_ptr<FinishedRun> run(reinterpret_cast<FinishedRun*>(record));
        RecordOutcome(run->ID, run->Ok, run->Log, run->When);
        return;
    }
    std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(record));
    const ui_model::Notice notice = ui_model::PassFailedNotice(*text);
    Tray->Notify(notice.Title, notice.Text);
}

void MainWindow::QueueRefresh() {
    if (!RefreshQueued.exchange(true))
        ::PostMessageW(Window, RefreshMessage, 0, 0);
}

void MainWindow::RefreshViews() {
    int current = -1;
    {
        // The copy and the current place at one moment, whatever the backup thread does.
        auto unit = Dm->LockUnit();
        ShownJobs = Dm->Jobs();
        current = Dm->KbmBackups.Position();
    }
    LastOutcomes.KeepOnly(ui_model::JobIDs(ShownJobs));
    Jobs->Show(ui_model::GridRowsOf(ShownJobs, Dm->DateTimeFormats(), LastOutcomes), current);
    ShowCurrentLog();
}

void MainWindow::CurrentRowChanged(int row) {
    Dm->KbmBackups.MoveTo(row);
    ShowCurrentLog();
}

void MainWindow::ShowCurrentLog() {
    const int row = Jobs->CurrentRow();
    std::string log;
    if (row >= 0 && row < static_cast<int>(ShownJobs.size()))
        log = ui_model::LogBoxText(ShownJobs[static_cast<std::size_t>(row)], LastOutcomes);
    ShowText(LogBox, Wide(log));
}

void MainWindow::RecordOutcome(std::int32_t id, bool ok, const std::string& log, double when) {
    LastOutcomes.Record(id, ok, log, when);
    RefreshViews();
    ShowTrayState();
    if (ok)
        return;
    if (const ui_model::JobOutcome* outcome = LastOutcomes.Of(id)) {
        const ui_model::Notice notice = ui_model::RunFailedNotice(id, *outcome);
        Tray->Notify(notice.Title, notice.Text);
    }
}

} // namespace varnholt::ui_win32
