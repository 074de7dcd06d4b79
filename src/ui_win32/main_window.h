// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window in Win32: the white strip with the status, the priority and the links; the
// job list-view with the current job's log beneath; the status bar, filled twice a second; the
// notification-area icon with its menu. The window model (ui_model/main_window_model.h) owns
// the job store, the backup thread and what the window remembers; this view draws what it is
// told and hands the user's actions on.

#include "ui_model/main_window_model.h"
#include "ui_model/window_settings.h"
#include "ui_win32/fonts.h"
#include "ui_win32/win32.h"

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
};

class MainWindow : private ui_model::WindowView {
public:
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window, loads the job file, starts the backup thread and sets the logon
    // start; shows the window unless the start was a logon start. False when the window
    // cannot be made.
    bool Create(const StartOptions& options);
    HWND Handle() const { return Window; }

private:
    // The window's timers: the tick of the status and the tray, and the tray icon's next try
    // while the taskbar is not there.
    enum : UINT_PTR { TickTimer = 1, TrayRetryTimer };
    void AddTrayIcon();

    // Window messages posted to itself.
    enum : UINT {
        // A step of the model, from any thread: lParam is a std::function<void()> to run and
        // delete.
        ModelStepMessage = WM_APP + 1,
        StartupErrorsMessage,
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Each handler group gives true, and the result, for a message it handled.
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleDrawing(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool HandleInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool HandlePosted(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool HandleLifetime(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool Command(int id, int code);
    bool LinkActivated(int id);
    bool Notify(const NMHDR& header, LRESULT& result);
    bool JobListNotify(const NMHDR& header, LRESULT& result);
    void ItemChanged(const NMLISTVIEW& change);
    void KeyDown(const NMLVKEYDOWN& key);
    bool ContextMenu(HWND from, LPARAM position);
    void MenuCommand(int command);

    // main_window_layout.cpp
    void CreateControls();
    void MakeFonts();
    void Layout();
    // Sizes the status text's box to the text; true when its height changed.
    bool FitStatusText(std::wstring_view text);
    void PaintStrip();
    HBRUSH StaticColours(HDC dc, HWND control);
    void DpiChanged(UINT dpi, const RECT& suggested);

    // main_window_jobs.cpp: the model's creation, and the job list, the log and the boxes
    // the model asks for
    void FormCreate(const StartOptions& options);
    void Post(std::function<void()> step) override;
    ui_model::Answer Ask(const ui_model::Question& question) override;
    void ShowError(std::string_view text) override;
    void ShowWarning(std::string_view text) override;
    void Notify(const ui_model::Notice& notice) override;
    void ShowRows(const std::vector<ui_model::GridRow>& rows, int current) override;
    int CurrentRow() const override;
    void ShowLog(const std::string& text) override;

    // main_window_ticks.cpp: what the window shows of the backups twice a second
    void ShowTray(const ui_model::TrayState& state) override;
    void ShowProgress(const ui_model::ProgressTexts& texts) override;
    // The current path in the status bar's last part, its middle left out where it does not
    // fit, whole in the part's tooltip; again when the part's width changes.
    void ShowPath();

    // main_window_actions.cpp: the user's actions
    void AddJob();
    void ShowAbout();
    void PriorityPressed(ui_model::PressedButton button);
    bool OpenFolder(const std::string& folder) override;
    void CopyLog();
    void TrayMessage(UINT mouseMessage);
    void TrayClick();
    void ShowFromOtherInstance();
    void ShowJobMenu(POINT at);
    void Restore();
    void EditExclusions();

    // main_window_place.cpp: where the window opens (true: maximized) and what it keeps
    bool PlaceOnScreen();
    void ShuttingDown() override;

    // main_window_close.cpp: the close box, the tray's Close, the end of the session
    void CloseFor(ui_model::CloseRequest request);
    void Hide();
    void Destroyed();

    HWND Window = nullptr;
    // The window the model's steps are posted to: set once, so that other threads may read it.
    HWND PostTarget = nullptr;
    UINT Dpi = 96;
    Font TextFont;
    Font BoldFont;
    HBRUSH InfoBrush = nullptr;
    HWND LogBox = nullptr;
    HWND StatusBar = nullptr;
    HWND StatusText = nullptr;
    int StatusHeight = 58; // in 96-DPI pixels
    // The status text's box has a fixed width: the whole text, a long path too, is its tooltip.
    std::unique_ptr<ToolTip> StatusTip;
    std::unique_ptr<ToolTip> PathTip;
    std::string CurrentPath;
    std::unique_ptr<JobList> Jobs;
    std::unique_ptr<PriorityPanel> Priority;
    std::unique_ptr<TrayIcon> Tray;
    std::unique_ptr<AddJobDialog> AddDialog;

    std::unique_ptr<ui_model::MainWindowModel> Model;
    // What window.ini held at the start; written back, with the window's place, at the end.
    ui_model::WindowSettings Settings;
};

} // namespace varnholt::ui_win32
