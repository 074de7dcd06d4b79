// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/main_window_model.h"

#include "jobstore/job_actions.h"
#include "jobstore/job_excludes.h"
#include "jobstore/job_holds.h"
#include "jobstore/last_outcome.h"
#include "jobstore/logon_setting.h"
#include "sync/sync_progress.h"
#include "sync/version_store.h"
#include "ui_model/shutdown.h"
#include "ui_model/start_up.h"
#include "util/autostart.h"

#include <cstdio>
#include <exception>

namespace varnholt::ui_model {

MainWindowModel::MainWindowModel(WindowView& view) : View(view), Dm(std::make_unique<TDmConfig>()) {
    // The grid and the log show the user interface's cursor. Its change notice comes on the
    // thread that made the change, with the job store's lock held: only queue a refresh.
    Dm->KbmBackups.SetViewsChanged([this] { QueueRefresh(); });
    // varnholt-cli and the service change the job list while the window is open: every save
    // here merges what they wrote, under the job file's lock.
    Dm->LockJobFileWhileInUse();
}

MainWindowModel::~MainWindowModel() {
    StopBackupThread();
    Dm->KbmBackups.SetViewsChanged(nullptr);
}

void MainWindowModel::LoadJobs() {
    try {
        Dm->LoadBackups();
    } catch (const std::exception& error) {
        // The jobs that were read are kept, the file stays until the first save moves it
        // aside, and the backups of the jobs that were read still run.
        CreateErrors.push_back(error.what());
    }
    CreateWarnings = Dm->LoadWarnings();
}

void MainWindowModel::Start(const std::vector<std::string>& arguments,
                            const std::string& autostartEntry) {
    RefreshViews();
    StartBackupThread();
    Autostarted = HasAutostartSwitch(arguments);
    AutostartEntry = autostartEntry;
    LogonStart = ReadStartWithLogon(Dm->GetCSVPath());
    if (!LogonStart)
        return;
    try {
        if (!IsAutostartSet(autostartEntry))
            SetAutostart(autostartEntry);
    } catch (const std::exception& error) {
        CreateErrors.push_back(error.what());
    }
}

void MainWindowModel::ShowStartupErrors() {
    for (const std::string& error : CreateErrors)
        View.ShowError(error);
    if (CreateWarnings.empty())
        return;
    std::string warnings;
    for (const std::string& warning : CreateWarnings)
        warnings += (warnings.empty() ? "" : "\n") + warning;
    View.ShowWarning(warnings);
}

void MainWindowModel::StartBackupThread() {
    ClearProgress();
    Thread = std::make_unique<TBackupThread>(*Dm);
    // The service (varnholt-cli daemon) may run the backups already: then it goes on with them,
    // the status says so, and this thread takes over when it ends.
    Thread->ScheduleUnderLock();
    BackupThread = Thread.get();
    // Told on the backup thread, shown on the view's. A run cut short by the shutdown reports
    // nothing.
    Thread->JobStarted = [this](std::int32_t id) {
        View.Post([this, id] {
            RunningHere = id;
            LastOutcomes.Started(id);
        });
    };
    Thread->JobFinished = [this](std::int32_t id, bool ok, const std::string& log) {
        const double when = Thread->Now();
        View.Post([this, id, ok, log, when] { RecordOutcome(id, ok, log, when); });
    };
    Thread->JobHeld = [this](std::int32_t id, const std::string& text) {
        View.Post([this, id, text] { RecordHold(id, text); });
    };
    Thread->PassFailed = [this](const std::string& message) {
        View.Post([this, message] { View.Notify(PassFailedNotice(message)); });
    };
    Thread->Init();
}

void MainWindowModel::StopBackupThread() {
    ui_model::StopBackupThread(Thread);
}

void MainWindowModel::QueueRefresh() {
    if (RefreshQueued.exchange(true))
        return;
    View.Post([this] {
        RefreshQueued = false;
        RefreshViews();
    });
}

void MainWindowModel::RefreshViews() {
    int current = -1;
    {
        // The copy and the current place at one moment, whatever the backup thread does.
        auto unit = Dm->LockUnit();
        Shown = Dm->Jobs();
        current = Dm->KbmBackups.Position();
    }
    LastOutcomes.KeepOnly(JobIDs(Shown));
    ReadOutcomes();
    ReadHolds();
    ReadRules();
    View.ShowRows(GridRowsOf(Shown, Dm->DateTimeFormats(), LastOutcomes, HeldJobs, ShownRules),
                  current);
    ShowCurrentLog();
}

// The holds live in files of their own, which the daemon writes as well: read at each refresh,
// so that the window shows a hold whoever ran the job.
void MainWindowModel::ReadHolds() {
    HeldJobs.clear();
    const std::string jobFile = Dm->GetCSVPath();
    for (std::int32_t id : JobIDs(Shown))
        if (std::optional<std::string> hold = ReadHold(jobFile, id))
            HeldJobs.emplace(id, std::move(*hold));
}

// The patterns too: varnholt-cli changes them as well.
void MainWindowModel::ReadRules() {
    ShownRules.clear();
    const std::string jobFile = Dm->GetCSVPath();
    for (std::int32_t id : JobIDs(Shown))
        if (std::vector<std::string> patterns = ListedPatterns(jobFile, id); !patterns.empty())
            ShownRules.emplace(id, std::move(patterns));
}

// The outcomes too: whoever ran a job, its last outcome is shown, and a failure that is news
// is told, but for those read at start, which were told before. The outcome of the job that
// this program's backup thread runs is taken when the thread tells that its run ended.
void MainWindowModel::ReadOutcomes() {
    const std::string jobFile = Dm->GetCSVPath();
    bool changed = false;
    for (std::int32_t id : JobIDs(Shown)) {
        std::optional<LastOutcome> kept = ReadLastOutcome(jobFile, id);
        const JobOutcome* known = LastOutcomes.Of(id);
        if (!kept || id == RunningHere || (known != nullptr && known->Kept == kept))
            continue;
        changed = true;
        if (LastOutcomes.Take(id, *kept) && OutcomesRead)
            View.Notify(RunFailedNotice(id, *LastOutcomes.Of(id)));
    }
    // The tray names the last failure as soon as it is known; at start the first tick shows it.
    if (changed && OutcomesRead)
        ShowTrayState();
    OutcomesRead = true;
}

void MainWindowModel::CurrentRowChanged(int row) {
    Dm->KbmBackups.MoveTo(row);
    ShowCurrentLog();
}

void MainWindowModel::ShowCurrentLog() {
    const int row = View.CurrentRow();
    std::string log;
    if (row >= 0 && row < static_cast<int>(Shown.size()))
        log = LogBoxText(Shown[static_cast<std::size_t>(row)], LastOutcomes, Dm->DateTimeFormats());
    View.ShowLog(log);
}

namespace {
// The kept outcome's time is written to the second, and read a moment before the thread told.
constexpr double FewSeconds = 5.0 / 86400;
} // namespace

void MainWindowModel::RecordOutcome(std::int32_t id, bool ok, const std::string& log, double when) {
    // The backup thread kept the outcome beside the job file before it told: the refresh reads
    // it, and tells a failure that is news.
    RunningHere.reset();
    RefreshViews();
    const JobOutcome* read = LastOutcomes.Of(id);
    if (read == nullptr || !read->Kept || read->When < when - FewSeconds) {
        // It could not be kept: the window still knows it for this program's life.
        JobOutcome before = read != nullptr ? *read : JobOutcome{};
        LastOutcomes.Record(id, ok, log, when);
        if (NotifiesFailure(read != nullptr ? &before : nullptr, *LastOutcomes.Of(id)))
            View.Notify(RunFailedNotice(id, *LastOutcomes.Of(id)));
        RefreshViews();
    } else {
        // The steps of the backup thread come here queued: the start of this run may have been
        // told after its outcome was read, and taken its failure out of the news.
        LastOutcomes.Ended(id);
    }
    ShowTrayState();
}

void MainWindowModel::RecordHold(std::int32_t id, const std::string& text) {
    RunningHere.reset();
    // A held job plans again at every check: the same hold is told once.
    if (std::string& told = ToldHolds[id]; told != text) {
        told = text;
        View.Notify(HeldNotice(id, text));
    }
    RefreshViews();
    ShowTrayState();
}

void MainWindowModel::Tick() {
    ++TickCount;
    if (TickCount % DiskCheckTicks == 0)
        TakeInChangesOnDisk();
    ShowTrayState();
    const ProgressCounters counters = ReadCounters();
    View.ShowProgress({StatusText(SyncProgress.StatusText.Get(), SyncProgress.Paused, LastOutcomes),
                       FolderCountsText(counters), CopiedText(counters),
                       SyncProgress.CurrentPath.Get()});
}

void MainWindowModel::TakeInChangesOnDisk() {
    try {
        // A change comes to the grid through the job store's change notice.
        Dm->TakeInChangesOnDisk();
    } catch (const std::exception&) {
        // A job file that cannot be read now is told by the next save, which reads it too.
    }
}

// The tray icon blinks while a backup runs and shows the failure mark after a failed run
// until that job runs again; its tooltip says which.
void MainWindowModel::ShowTrayState() {
    View.ShowTray(TrayStateOf(SyncProgress.BackupRunning, TickCount, SyncProgress.StatusText.Get(),
                              ReadCounters().FileCount, LastOutcomes,
                              static_cast<int>(HeldJobs.size()), SyncProgress.Paused));
}

void MainWindowModel::Report(const std::function<void()>& step) {
    // No error may travel through the toolkit's dispatch of the user's action.
    try {
        step();
    } catch (const std::exception& error) {
        View.ShowError(error.what());
    }
}

void MainWindowModel::ForceBackup() {
    Report([this] { varnholt::ForceBackup(*Dm); });
}

void MainWindowModel::RunNow() {
    ForceBackup();
    CheckNow();
}

void MainWindowModel::CheckNow() {
    if (Thread)
        Thread->CheckNow();
}

void MainWindowModel::RemoveAfter(const Question& question, const std::function<void()>& removal) {
    if (!AsksBeforeRemove(Dm->KbmBackups.RecordCount()))
        return;
    if (View.Ask(question) == Answer::Yes)
        Report(removal);
}

void MainWindowModel::RemoveJob() {
    RemoveAfter(RemoveJobQuestion, [this] { RemoveBackup(*Dm); });
}

void MainWindowModel::DeleteRecord() {
    RemoveAfter(DeleteJobRecordQuestion, [this] {
        // The grid's own deletion: the file follows at the next save of any kind. The backup
        // thread may have emptied the table while the question was up.
        auto unit = Dm->LockUnit();
        if (Dm->KbmBackups.RecordCount() > 0)
            Dm->KbmBackups.Delete();
    });
}

void MainWindowModel::OpenJobFolder(JobField field) {
    const std::optional<std::string> folder = JobFolderOf(Shown, View.CurrentRow(), field);
    if (folder && !View.OpenFolder(*folder))
        View.ShowError(CannotOpenFolderText(*folder));
}

std::optional<std::int32_t> MainWindowModel::CurrentJobID() const {
    return JobIDOf(Shown, View.CurrentRow());
}

std::optional<std::string> MainWindowModel::CurrentTarget() const {
    return JobFolderOf(Shown, View.CurrentRow(), JobField::Target);
}

std::vector<MenuItem> MainWindowModel::JobMenu() const {
    const std::optional<std::int32_t> id = CurrentJobID();
    return JobMenuItems(SyncProgress.Paused, id && HeldJobs.contains(*id));
}

void MainWindowModel::RunAnyway() {
    // Only a held job: an approval lets its next run past every check of its plan.
    const std::optional<std::int32_t> id = CurrentJobID();
    if (!id || !HeldJobs.contains(*id))
        return;
    if (std::error_code error = Approve(Dm->GetCSVPath(), *id)) {
        View.ShowError(HoldsFolder(Dm->GetCSVPath()) + ": " + error.message());
        return;
    }
    RunNow();
}

void MainWindowModel::OpenVersionsFolder() {
    const std::optional<std::string> target = CurrentTarget();
    if (!target)
        return;
    const std::string store = StoreFolder(*target);
    if (!platform::FolderExists(store))
        View.ShowWarning(NoVersionsYetText(*target));
    else if (!View.OpenFolder(store))
        View.ShowError(CannotOpenFolderText(store));
}

std::optional<RestoreSubject> MainWindowModel::RestoreSubjectOfCurrent() {
    const std::optional<std::int32_t> id = CurrentJobID();
    const std::optional<std::string> target = CurrentTarget();
    if (!id || !target)
        return std::nullopt;
    RestoreSubject subject{*id, *target, RunChoicesOf(ListRuns(*target), Dm->DateTimeFormats())};
    if (subject.Runs.empty()) {
        View.ShowWarning(NoVersionsYetText(*target));
        return std::nullopt;
    }
    return subject;
}

std::optional<ExclusionsSubject> MainWindowModel::ExclusionsSubjectOfCurrent() {
    const std::optional<std::int32_t> id = CurrentJobID();
    const std::optional<std::string> source =
        JobFolderOf(Shown, View.CurrentRow(), JobField::Source);
    if (!id)
        return std::nullopt;
    ExclusionsRead read = ReadExclusions(Dm->GetCSVPath(), *id, source.value_or(""));
    if (!read.Error.empty()) {
        View.ShowError(read.Error);
        return std::nullopt;
    }
    return read.Subject;
}

void MainWindowModel::TogglePause() {
    SyncProgress.Paused = !SyncProgress.Paused;
    // The tray names the pause at once, not only at the next tick.
    ShowTrayState();
}

std::vector<MenuItem> MainWindowModel::TrayMenu() const {
    return TrayMenuItems(SyncProgress.Paused, LogonStart);
}

void MainWindowModel::ToggleLogonStart() {
    const bool on = !LogonStart;
    // The choice is kept first: an entry removed while the file still said "on" would be
    // written again at the next start.
    if (std::error_code error = WriteStartWithLogon(Dm->GetCSVPath(), on)) {
        View.ShowError(LogonSettingPath(Dm->GetCSVPath()) + ": " + error.message());
        return;
    }
    LogonStart = on;
    Report([&] {
        if (on)
            SetAutostart(AutostartEntry);
        else
            ClearAutostart(AutostartEntry);
    });
}

const PriorityLevel& MainWindowModel::PressPriority(PressedButton button) {
    PriorityDigit = NextPriorityDigit(PriorityDigit, button);
    const PriorityLevel& level = PriorityLevelOf(PriorityDigit);
    if (Thread)
        Thread->SetPriority(level.Priority);
    return level;
}

TrayClick MainWindowModel::TrayClicked(bool visible, bool minimized) const {
    return TrayClickAction(visible, minimized, Autostarted);
}

CloseOutcome MainWindowModel::Close(CloseRequest request) {
    if (AsksBeforeClose(request, Done) &&
        AfterCloseQuestion(View.Ask(CloseQuestion)) == CloseOutcome::Hide)
        return CloseOutcome::Hide;
    ShutDown(request == CloseRequest::EndOfSession);
    return CloseOutcome::Close;
}

void MainWindowModel::ShutDown(bool unattended) {
    if (Done)
        return;
    Done = true;
    View.ShuttingDown();
    const std::string error = ShutDownBackups(Thread, *Dm);
    if (error.empty())
        return;
    if (unattended)
        std::fprintf(stderr, "varnholt: %s\n", error.c_str());
    else
        View.ShowError(error);
}

} // namespace varnholt::ui_model
