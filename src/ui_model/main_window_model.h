// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's state and what it does, once for every view: the job store and the backup
// thread it owns, the jobs shown and each one's last outcome, the refresh that the job store
// and the backup thread ask for, the questions before removing and closing, the start's errors
// and the shutdown. A view draws what the model tells it through WindowView and hands the
// user's actions to the model; it keeps no state of its own beyond its controls.

#include "jobstore/dm_config.h"
#include "scheduler/backup_thread.h"
#include "ui_model/exclusions_dialog.h"
#include "ui_model/job_grid_rows.h"
#include "ui_model/job_outcomes.h"
#include "ui_model/menus.h"
#include "ui_model/priority.h"
#include "ui_model/restore_dialog.h"
#include "ui_model/tray_pixels.h"
#include "ui_model/window_actions.h"
#include "ui_model/window_texts.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::ui_model {

// The buttons of a question box; the first of them answers Yes, the second No.
enum class AnswerButtons { YesClose, YesNo, OkCancel };

struct Question {
    std::string_view Text;
    AnswerButtons Buttons;
};

inline constexpr Question CloseQuestion{MinimizeQuestion, AnswerButtons::YesClose};
inline constexpr Question RemoveJobQuestion{RemoveQuestion, AnswerButtons::YesNo};
inline constexpr Question DeleteJobRecordQuestion{DeleteRecordQuestion, AnswerButtons::OkCancel};

// What the status text and the status bar show at a tick.
struct ProgressTexts {
    std::string Status;
    std::string FolderCounts;
    std::string Copied;
    std::string CurrentPath;
};

// What a view does for the model. Every call but Post comes on the view's own thread.
class WindowView {
public:
    virtual ~WindowView() = default;

    // Runs the step later on the view's thread. Called from any thread, the job store's lock
    // perhaps held: it must only queue.
    virtual void Post(std::function<void()> step) = 0;

    // A modal question: Yes for its first button (Yes, OK), No for its second, Dismissed when
    // the box was put away with Escape or its close button.
    virtual Answer Ask(const Question& question) = 0;
    virtual void ShowError(std::string_view text) = 0;
    virtual void ShowWarning(std::string_view text) = 0;
    // A notification at the tray icon.
    virtual void Notify(const Notice& notice) = 0;

    // The job grid anew, the current row selected; selecting it tells the model nothing.
    virtual void ShowRows(const std::vector<GridRow>& rows, int current) = 0;
    // The row selected in the grid, -1 for none.
    virtual int CurrentRow() const = 0;
    virtual void ShowLog(const std::string& text) = 0;
    virtual void ShowTray(const TrayState& state) = 0;
    virtual void ShowProgress(const ProgressTexts& texts) = 0;
    // Opens the folder in the file manager; false when it could not.
    virtual bool OpenFolder(const std::string& folder) = 0;

    // The shutdown begins, once: what the view keeps of itself between runs is saved now.
    virtual void ShuttingDown() {}
};

class MainWindowModel {
public:
    // An empty job store; nothing runs until Start.
    explicit MainWindowModel(WindowView& view);
    // Stops the backup thread if the shutdown has not.
    ~MainWindowModel();
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    TDmConfig& Config() { return *Dm; }
    const TDmConfig& Config() const { return *Dm; }

    // Reads the job file. What cannot be read is kept for ShowStartupErrors; the jobs that
    // were read are kept and run all the same.
    void LoadJobs();
    // Shows the jobs, starts the backup thread, notes a logon start among the arguments (those
    // after the program's path) and makes sure the logon-start entry of that name is set,
    // unless the user turned the logon start off (jobstore/logon_setting.h).
    void Start(const std::vector<std::string>& arguments, const std::string& autostartEntry);

    // The errors met while the window was created (the job file, the logon-start entry), and
    // what the job file held that could not be taken as it stood.
    const std::vector<std::string>& StartupErrors() const { return CreateErrors; }
    const std::vector<std::string>& StartupWarnings() const { return CreateWarnings; }
    // Each error in a box of its own, then every warning in one box.
    void ShowStartupErrors();

    // The jobs as the grid shows them, and what each one's last run came to.
    const std::vector<JobRecord>& ShownJobs() const { return Shown; }
    const JobOutcomes& Outcomes() const { return LastOutcomes; }
    // The shown jobs that are held, with their holds' texts, as the last refresh read them.
    const JobHolds& Holds() const { return HeldJobs; }
    // Shows the job table and the current job anew; runs on the view's thread only.
    void RefreshViews();
    // The user selected another row.
    void CurrentRowChanged(int row);

    // Ticks of the 500 ms timer: the status texts, and the tray icon, which blinks by its
    // parity. Every DiskCheckTicks ticks the job list takes in what another front end (the
    // service, varnholt-cli) wrote to the job file.
    void Tick();
    static constexpr std::int32_t DiskCheckTicks = 4;
    // Takes in what another front end wrote to the job file since it was last read or saved.
    void TakeInChangesOnDisk();
    std::int32_t Ticks() const { return TickCount; }

    // The user's actions on jobs: each change is saved at once, an error shown in a box.
    void ForceBackup();
    // The current job runs at the next tick.
    void RunNow();
    // The backup thread's pass begins at once.
    void CheckNow();
    // Asks first; on Yes the current job goes and the job file is saved.
    void RemoveJob();
    // The grid's own deletion: asks first; the job file follows at the next save.
    void DeleteRecord();
    void OpenJobFolder(JobField field);
    // The job menu of the current job: "Run anyway" is enabled while it is held.
    std::vector<MenuItem> JobMenu() const;
    // Lets the current job's next run go once whatever its plan, and runs it now; only while
    // the job is held.
    void RunAnyway();
    // Opens the current job's version store in the file manager; says so when the target
    // keeps none yet.
    void OpenVersionsFolder();
    // The current job and its runs, for the restore dialog; nothing, and a box that says why,
    // when the target keeps no versions yet.
    std::optional<RestoreSubject> RestoreSubjectOfCurrent();
    // The current job's patterns, for the exclusions dialog; nothing, and a box that says why,
    // when its pattern file cannot be read. The grid shows them anew after the dialog.
    std::optional<ExclusionsSubject> ExclusionsSubjectOfCurrent();
    void TogglePause();
    // The tray menu, its check marks as they stand now.
    std::vector<MenuItem> TrayMenu() const;
    // Whether the program keeps its logon-start entry, as the tray menu's check mark shows.
    bool StartsWithLogon() const { return LogonStart; }
    // "Start with my logon": off removes the entry and stops its rewriting at each start; on
    // writes it at once. The choice is kept beside the job file.
    void ToggleLogonStart();
    // The priority after a press on the priority panel, set on the backup thread.
    const PriorityLevel& PressPriority(PressedButton button);

    // True while the window is in the state a start with "/autostart" left it in.
    bool AutostartPresent() const { return Autostarted; }
    TrayClick TrayClicked(bool visible, bool minimized) const;
    // The window was brought up, out of a logon start's hidden state too.
    void WindowShown() { Autostarted = false; }

    // Asks before a close where the request asks; Hide when the answer keeps the program
    // running, else the shutdown has run.
    CloseOutcome Close(CloseRequest request);
    // Stops the backup thread, waits for its run to end, then saves the job file. Runs once,
    // whichever way the program ends; unattended, an error of the save goes to the error
    // output, since nobody may be there to answer a box.
    void ShutDown(bool unattended);
    bool ShutdownDone() const { return Done; }
    // Stops the backup thread and waits for it, with no save.
    void StopBackupThread();

private:
    void StartBackupThread();
    void QueueRefresh();
    void ShowCurrentLog();
    void ShowTrayState();
    void RecordOutcome(std::int32_t id, bool ok, const std::string& log, double when);
    void RecordHold(std::int32_t id, const std::string& text);
    void ReadHolds();
    void ReadRules();
    void ReadOutcomes();
    std::optional<std::int32_t> CurrentJobID() const;
    std::optional<std::string> CurrentTarget() const;
    // A step of the job store; an error it throws is shown in a box.
    void Report(const std::function<void()>& step);
    void RemoveAfter(const Question& question, const std::function<void()>& removal);

    WindowView& View;
    std::unique_ptr<TDmConfig> Dm;
    // BackupThread names it too, for the signal handler of the program entry, which can reach
    // nothing else.
    std::unique_ptr<TBackupThread> Thread;
    std::vector<JobRecord> Shown;
    JobOutcomes LastOutcomes;
    JobHolds HeldJobs;
    JobHolds ToldHolds; // the last hold told of each job
    JobRules ShownRules;
    std::vector<std::string> CreateErrors;
    std::vector<std::string> CreateWarnings;
    std::atomic<bool> RefreshQueued{false};
    int PriorityDigit = StartPriorityDigit;
    std::int32_t TickCount = 0;
    bool Autostarted = false;
    bool LogonStart = true;
    std::string AutostartEntry;
    bool Done = false;
    bool OutcomesRead = false; // the outcomes kept beside the job file were read at start
    std::optional<std::int32_t> RunningHere; // the job the backup thread runs, told on this thread
};

} // namespace varnholt::ui_model
