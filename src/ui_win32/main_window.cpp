// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/main_window.h"

#include "ui_model/tray_pixels.h"
#include "ui_win32/add_job_dialog.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/dpi.h"
#include "ui_win32/icons.h"
#include "ui_win32/job_list.h"
#include "ui_win32/keyboard.h"
#include "ui_win32/priority_panel.h"
#include "ui_win32/tray_icon.h"

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

// The program's icon: the tray's first image, at the sizes the system asks for.
OwnedIcon BigIcon;
// File-scope icons, so the handles the registered class refers to stay alive after
// RegisterMainClass returns.
OwnedIcon SmallIcon;

// Makes both icons, then registers the class. A class that is already registered counts as
// success, so a repeated call does not fail.
bool RegisterMainClass(WNDPROC procedure) {
    BigIcon.Reset(MakeIcon(ui_model::TrayPicture(0), ::GetSystemMetrics(SM_CXICON)));
    SmallIcon.Reset(MakeIcon(ui_model::TrayPicture(0), ::GetSystemMetrics(SM_CXSMICON)));
    WNDCLASSEXW mainClass{};
    mainClass.cbSize = sizeof mainClass;
    mainClass.style = CS_HREDRAW | CS_VREDRAW;
    mainClass.lpfnWndProc = procedure;
    mainClass.hInstance = ::GetModuleHandleW(nullptr);
    mainClass.hIcon = BigIcon.Get();
    mainClass.hIconSm = SmallIcon.Get();
    mainClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour given as a class brush is the colour index plus one.
    mainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    mainClass.lpszClassName = MainWindowClass;
    return ::RegisterClassExW(&mainClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

UINT ShowWindowMessage() {
    // Registered once, on the first call. The same name gives the same message number in every
    // process, so another instance can send it to this window.
    static const UINT message = ::RegisterWindowMessageW(ShowWindowMessageName);
    return message;
}

} // namespace

MainWindow::MainWindow()
    : Model(std::make_unique<ui_model::MainWindowModel>(static_cast<WindowView&>(*this))) {}

// The order matters. The thread stops first, while the view it reports to is whole; then the
// window and its children are destroyed, with WM_DESTROY still able to reach live members; the
// brush is deleted last.
MainWindow::~MainWindow() {
    // The backup thread tells this view what it does: it ends while the view is whole.
    Model->StopBackupThread();
    if (Window != nullptr)
        ::DestroyWindow(Window);
    if (InfoBrush != nullptr)
        ::DeleteObject(InfoBrush);
}

// The steps run in a fixed order. The class is registered, and the window is made with this as its
// creation parameter. The DPI and controls come before FormCreate, so the model has a list to show
// its rows in. The tray icon comes after the placement.
bool MainWindow::Create(const StartOptions& options) {
    if (!RegisterMainClass(Procedure))
        return false;
    Window = ::CreateWindowExW(0, MainWindowClass, Wide(ui_model::MainWindowTitle).c_str(),
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), this);
    if (Window == nullptr)
        return false;
    // Set before FormCreate starts the model, so steps posted from its thread find a target.
    PostTarget = Window;
    Dpi = DpiOf(Window);
    CreateControls();
    ShowFocusCues(Window);
    FormCreate(options);
    const bool maximized = PlaceOnScreen();
    Tray = std::make_unique<TrayIcon>(Window);
    AddTrayIcon();
    ::SetTimer(Window, TickTimer, 500, nullptr);
    // A logon start leaves only the tray icon, with no taskbar button.
    if (!Model->AutostartPresent()) {
        ::ShowWindow(Window, maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
        ::SetFocus(Jobs->Handle());
        ::UpdateWindow(Window);
    }
    ::PostMessageW(Window, StartupErrorsMessage, 0, 0);
    return true;
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the this pointer given to CreateWindowExW and stores it in the window's
    // user data.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Window is set only when CreateWindowExW returns. Until then every message, WM_CREATE among
    // them, gets the default handling.
    if (self == nullptr || self->Window == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The groups are tried in turn; the first one that claims the message supplies its result.
    if (HandleDrawing(message, wParam, lParam, result) ||
        HandleInput(message, wParam, lParam, result) ||
        HandlePosted(message, wParam, lParam, result) ||
        HandleLifetime(message, wParam, lParam, result))
        return result;
    return ::DefWindowProcW(Window, message, wParam, lParam);
}

bool MainWindow::HandleDrawing(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return true;
    case WM_PAINT:
        PaintStrip();
        return true;
    case WM_CTLCOLORSTATIC:
        result = reinterpret_cast<LRESULT>(
            StaticColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
        // StaticColours returns a null brush for controls it leaves alone, and those fall through
        // to the default handling.
        return result != 0;
    case WM_DPICHANGED:
        // The high word of wParam holds the new DPI; lParam points to the rectangle the system
        // suggests.
        DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return true;
    default:
        return false;
    }
}

bool MainWindow::HandleInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        return Command(LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return Notify(*reinterpret_cast<const NMHDR*>(lParam), result);
    case WM_CONTEXTMENU:
        return ContextMenu(reinterpret_cast<HWND>(wParam), lParam);
    case WM_TIMER:
        // The retry timer tries to add the tray icon again; any other timer, that is TickTimer,
        // ticks the model.
        if (wParam == TrayRetryTimer)
            AddTrayIcon();
        else
            Model->Tick();
        return true;
    case TrayIcon::CallbackMessage:
        // The low word of lParam holds the mouse or key event on the icon.
        TrayMessage(LOWORD(lParam));
        return true;
    default:
        return false;
    }
}

bool MainWindow::HandlePosted(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message == ModelStepMessage) {
        // Takes ownership of the std::function that Post allocated, so it is deleted after it
        // runs, even if it throws. The step runs on this window's thread, whichever thread posted
        // it.
        const std::unique_ptr<std::function<void()>> step(
            reinterpret_cast<std::function<void()>*>(lParam));
        (*step)();
        return true;
    }
    if (message == StartupErrorsMessage) {
        Model->ShowStartupErrors();
        return true;
    }
    if (message == ShowWindowMessage()) {
        ShowFromOtherInstance();
        // A result of 1 tells the sending instance that its message was handled.
        result = 1;
        return true;
    }
    // TaskbarCreated arrives after the taskbar restarts and the icon must be added again. Tray is
    // checked because the message could arrive before the icon object exists.
    if (message == TrayIcon::TaskbarCreatedMessage() && Tray) {
        AddTrayIcon();
        return true;
    }
    return false;
}

void MainWindow::AddTrayIcon() {
    // On success any retry timer stops. On failure the timer is armed, and setting it again with
    // the same id restarts it.
    if (Tray->Add())
        ::KillTimer(Window, TrayRetryTimer);
    else
        ::SetTimer(Window, TrayRetryTimer, TrayIcon::RetryMilliseconds, nullptr);
}

bool MainWindow::HandleLifetime(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
    case WM_CLOSE:
        // The close box does not destroy the window here; CloseFor decides what the request does.
        CloseFor(ui_model::CloseRequest::CloseBox);
        return true;
    case WM_QUERYENDSESSION:
        // TRUE lets the session end. The window closes on WM_ENDSESSION, and only when wParam says
        // the session really ends.
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        if (wParam != FALSE)
            CloseFor(ui_model::CloseRequest::EndOfSession);
        return true;
    case WM_DESTROY:
        Destroyed();
        return true;
    default:
        return false;
    }
}

bool MainWindow::ContextMenu(HWND from, LPARAM position) {
    if (from != Jobs->Handle())
        return false;
    // From the keyboard (the menu key, Shift+F10) the point is -1, -1.
    POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    if (at.x == -1 && at.y == -1)
        at = Jobs->MenuPointOfCurrent();
    ShowJobMenu(at);
    return true;
}

bool MainWindow::Command(int id, int code) {
    // Ids from MenuCommandBase upwards are menu items: id MenuCommandBase + n becomes menu command
    // n.
    if (id >= MenuCommandBase) {
        MenuCommand(id - MenuCommandBase);
        return true;
    }
    // A link's number as a command does what activating the link does.
    if (LinkActivated(id))
        return true;
    switch (id) {
    case IdStatusText:
        // A click on the status text asks the model to check now; other notifications from that
        // control are still claimed.
        if (code == STN_CLICKED)
            Model->CheckNow();
        return true;
    case IdPriority:
        // The priority panel sends the button it pressed as the notification code.
        PriorityPressed(static_cast<ui_model::PressedButton>(code));
        return true;
    case IdForceBackup:
        Model->ForceBackup();
        return true;
    case IdDeleteRecord:
        Model->DeleteRecord();
        return true;
    default:
        return false;
    }
}

bool MainWindow::LinkActivated(int id) {
    switch (id) {
    case IdAddLink:
        AddJob();
        return true;
    case IdRemoveLink:
        Model->RemoveJob();
        return true;
    case IdAboutLink:
        ShowAbout();
        return true;
    default:
        return false;
    }
}

bool MainWindow::Notify(const NMHDR& header, LRESULT& result) {
    // A link activated through WM_NOTIFY takes the same path as its command id.
    if (IsLinkActivation(header) && LinkActivated(static_cast<int>(header.idFrom)))
        return true;
    return header.idFrom == IdJobList && JobListNotify(header, result);
}

bool MainWindow::JobListNotify(const NMHDR& header, LRESULT& result) {
    switch (header.code) {
    case LVN_ITEMCHANGED:
        ItemChanged(reinterpret_cast<const NMLISTVIEW&>(header));
        return true;
    case NM_DBLCLK:
        Model->ForceBackup();
        return true;
    case LVN_KEYDOWN:
        KeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header));
        return true;
    case NM_CUSTOMDRAW:
        // The list's custom-draw stages depend on this return value, so it goes back as the
        // message result.
        result = Jobs->CustomDraw(
            const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
        return true;
    default:
        return false;
    }
}

void MainWindow::ItemChanged(const NMLISTVIEW& change) {
    // Only a row the user selected: the list's own selection while it shows rows is the
    // model's already.
    if (!Jobs->Showing() && (change.uNewState & LVIS_SELECTED) != 0 &&
        (change.uOldState & LVIS_SELECTED) == 0)
        Model->CurrentRowChanged(change.iItem);
}

void MainWindow::KeyDown(const NMLVKEYDOWN& key) {
    // Posting the command leaves the list's notification before the action runs. Ctrl+F forces a
    // backup; Ctrl+Delete deletes the record.
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    if (control && key.wVKey == 'F')
        ::PostMessageW(Window, WM_COMMAND, IdForceBackup, 0);
    if (control && key.wVKey == VK_DELETE)
        ::PostMessageW(Window, WM_COMMAND, IdDeleteRecord, 0);
}

void MainWindow::MenuCommand(int command) {
    using ui_model::MenuCommand;
    // Separator does nothing, and so does a number outside the enumeration, since no case matches
    // it.
    switch (static_cast<MenuCommand>(command)) {
    case MenuCommand::ShowMainWindow:
        // The tray menu's show item acts like a click on the icon: the model may also decide to
        // hide the window.
        TrayClick();
        break;
    case MenuCommand::Pause:
        Model->TogglePause();
        break;
    case MenuCommand::About:
        ShowAbout();
        break;
    case MenuCommand::Close:
        CloseFor(ui_model::CloseRequest::MenuClose);
        break;
    case MenuCommand::RunNow:
        Model->RunNow();
        break;
    case MenuCommand::Remove:
        Model->RemoveJob();
        break;
    case MenuCommand::OpenSource:
        Model->OpenJobFolder(JobField::Source);
        break;
    case MenuCommand::OpenTarget:
        Model->OpenJobFolder(JobField::Target);
        break;
    case MenuCommand::CopyLog:
        CopyLog();
        break;
    case MenuCommand::RunAnyway:
        Model->RunAnyway();
        break;
    case MenuCommand::Restore:
        Restore();
        break;
    case MenuCommand::OpenVersions:
        Model->OpenVersionsFolder();
        break;
    case MenuCommand::Exclusions:
        EditExclusions();
        break;
    case MenuCommand::LogonStart:
        Model->ToggleLogonStart();
        break;
    case MenuCommand::Separator:
        break;
    }
}

} // namespace varnholt::ui_win32
