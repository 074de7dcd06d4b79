#pragma once

// The main window: the white strip with the status, the priority and the links; the job
// list-view with the current job's log beneath; the status bar, filled twice a second; the
// notification-area icon with its menu. It creates the job store and the backup thread, and
// runs the shutdown (backup thread stopped, job file saved) however the program ends.

#include "jobstore/dm_config.h"
#include "scheduler/backup_thread.h"
#include "ui_model/job_outcomes.h"
#include "ui_model/priority.h"
#include "ui_model/window_actions.h"
#include "ui_win32/fonts.h"
#include "ui_win32/win32.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnholt::ui_win32 {

class AboutBox;
class AddJobDialog;
class JobList;
class PriorityPanel;
class ToolTip;
class TrayIcon;

struct StartOptions {
    // The arguments after the program's own path.
    std::vector<std::string> Arguments;
    // The name of the logon-start entry the program keeps.
    std::string AutostartEntry;
    // The instance lock this process holds; every save of the job store checks it.
    platform::SingleInstanceLock* InstanceLock = nullptr;
};

class MainWindow {
public:
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window, loads the job file, starts the backup thread and sets the logon
    // start; shows the window unless the start was a logon start. False when the window
    // cannot be made.
    bool Create(const StartOptions& options);
    HWND Handle() const { return Window; }

private:
    // Window messages posted to itself from other threads.
    enum : UINT {
        RefreshMessage = WM_APP + 1,
        JobStartedMessage,
        JobFinishedMessage,
        PassFailedMessage,
        StartupErrorsMessage,
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool Command(int id, int code);
    bool LinkActivated(int id);
    bool Notify(const NMHDR& header, LRESULT& result);
    void MenuCommand(int command);

    // main_window_layout.cpp
    void CreateControls();
    void MakeFonts();
    void Layout();
    void PaintStrip();
    HBRUSH StaticColours(HDC dc, HWND control);
    void DpiChanged(UINT dpi, const RECT& suggested);

    // main_window_jobs.cpp: the job store, its views and the backup thread
    void FormCreate(const StartOptions& options);
    void StartBackupThread();
    void StopBackupThread();
    void QueueRefresh();
    void RefreshViews();
    void CurrentRowChanged(int row);
    void ShowCurrentLog();
    // A job's end or a pass's failure, posted by the backup thread with its record.
    void ReceivePosted(UINT message, LPARAM record);
    void RecordOutcome(std::int32_t id, bool ok, const std::string& log, double when);
    void ShowStartupErrors();

    // main_window_ticks.cpp: what the window shows of the backups twice a second
    void Tick();
    void ShowTrayState();

    // main_window_actions.cpp: the user's actions
    void ForceBackup();
    void RunNow();
    void RemoveJob();
    void DeleteRecord();
    void AddJob();
    void ShowAbout();
    void PriorityPressed(ui_model::PressedButton button);
    void TogglePause();
    void OpenJobFolder(JobField field);
    void CopyLog();
    void TrayMessage(UINT mouseMessage);
    void TrayClick();
    void ShowFromOtherInstance();
    void ShowJobMenu(POINT at);

    // main_window_close.cpp: the close box, the tray's Close, the end of the session
    void CloseFor(ui_model::CloseRequest request);
    void Hide();
    void Shutdown();
    void Destroyed();

    HWND Window = nullptr;
    UINT Dpi = 96;
    Font TextFont;
    Font BoldFont;
    HBRUSH InfoBrush = nullptr;
    HWND LogBox = nullptr;
    HWND StatusBar = nullptr;
    HWND StatusText = nullptr;
    // The status text's box has a fixed size: the whole text, a long path too, is its tooltip.
    std::unique_ptr<ToolTip> StatusTip;
    std::unique_ptr<JobList> Jobs;
    std::unique_ptr<PriorityPanel> Priority;
    std::unique_ptr<TrayIcon> Tray;
    std::unique_ptr<AddJobDialog> AddDialog;

    std::unique_ptr<TDmConfig> Dm;
    std::unique_ptr<TBackupThread> Thread;
    std::vector<JobRecord> ShownJobs;
    ui_model::JobOutcomes LastOutcomes;
    std::vector<std::string> CreateErrors;
    std::vector<std::string> CreateWarnings;
    std::atomic<bool> RefreshQueued{false};
    int PriorityDigit = ui_model::StartPriorityDigit;
    std::int32_t Ticks = 0;
    bool AutostartPresent = false;
    bool ShutdownDone = false;
    bool Unattended = false;
};

} // namespace varnholt::ui_win32
