#include "ui_win32/main_window.h"

#include "ui_model/tray_pixels.h"
#include "ui_win32/add_job_dialog.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/dpi.h"
#include "ui_win32/icons.h"
#include "ui_win32/job_list.h"
#include "ui_win32/priority_panel.h"
#include "ui_win32/tray_icon.h"

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

// The program's icon: the tray's first image, at the sizes the system asks for.
OwnedIcon BigIcon;
OwnedIcon SmallIcon;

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
    mainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    mainClass.lpszClassName = MainWindowClass;
    return ::RegisterClassExW(&mainClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

UINT ShowWindowMessage() {
    static const UINT message = ::RegisterWindowMessageW(ShowWindowMessageName);
    return message;
}

} // namespace

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() {
    StopBackupThread();
    if (Dm)
        Dm->KbmBackups.SetViewsChanged(nullptr);
    if (Window != nullptr)
        ::DestroyWindow(Window);
    if (InfoBrush != nullptr)
        ::DeleteObject(InfoBrush);
}

bool MainWindow::Create(const StartOptions& options) {
    if (!RegisterMainClass(Procedure))
        return false;
    Window = ::CreateWindowExW(0, MainWindowClass, Wide(ui_model::MainWindowTitle).c_str(),
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), this);
    if (Window == nullptr)
        return false;
    Dpi = DpiOf(Window);
    CreateControls();
    FormCreate(options);
    SizeClientArea(Window, 827, 486, nullptr);
    Tray = std::make_unique<TrayIcon>(Window);
    Tray->Add();
    ::SetTimer(Window, 1, 500, nullptr);
    // A logon start leaves only the tray icon, with no taskbar button.
    if (!AutostartPresent) {
        ::ShowWindow(Window, SW_SHOW);
        ::SetFocus(Jobs->Handle());
        ::UpdateWindow(Window);
    }
    ::PostMessageW(Window, StartupErrorsMessage, 0, 0);
    return true;
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->Window == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_PAINT:
        PaintStrip();
        return 0;
    case WM_CTLCOLORSTATIC:
        if (HBRUSH brush =
                StaticColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_DPICHANGED:
        DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_COMMAND:
        if (Command(LOWORD(wParam), HIWORD(wParam)))
            return 0;
        break;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (Notify(*reinterpret_cast<const NMHDR*>(lParam), result))
            return result;
        break;
    }
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == Jobs->Handle()) {
            // From the keyboard (the menu key, Shift+F10) the point is -1, -1.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (at.x == -1 && at.y == -1)
                at = Jobs->MenuPointOfCurrent();
            ShowJobMenu(at);
            return 0;
        }
        break;
    case WM_TIMER:
        Tick();
        return 0;
    case TrayIcon::CallbackMessage:
        TrayMessage(LOWORD(lParam));
        return 0;
    case RefreshMessage:
        RefreshQueued = false;
        RefreshViews();
        return 0;
    case JobStartedMessage:
        LastOutcomes.Started(static_cast<std::int32_t>(wParam));
        return 0;
    case JobFinishedMessage:
    case PassFailedMessage:
        ReceivePosted(message, lParam);
        return 0;
    case StartupErrorsMessage:
        ShowStartupErrors();
        return 0;
    case WM_CLOSE:
        CloseFor(ui_model::CloseRequest::CloseBox);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE)
            CloseFor(ui_model::CloseRequest::EndOfSession);
        return 0;
    case WM_DESTROY:
        Destroyed();
        return 0;
    default:
        if (message == ShowWindowMessage()) {
            ShowFromOtherInstance();
            return 1;
        }
        if (message == TrayIcon::TaskbarCreatedMessage() && Tray) {
            Tray->Add();
            return 0;
        }
        break;
    }
    return ::DefWindowProcW(Window, message, wParam, lParam);
}

bool MainWindow::Command(int id, int code) {
    if (id >= MenuCommandBase) {
        MenuCommand(id - MenuCommandBase);
        return true;
    }
    // A link's number as a command does what activating the link does.
    if (LinkActivated(id))
        return true;
    switch (id) {
    case IdStatusText:
        if (code == STN_CLICKED && Thread)
            Thread->WaitCounter = 0;
        return true;
    case IdPriority:
        PriorityPressed(static_cast<ui_model::PressedButton>(code));
        return true;
    case IdForceBackup:
        ForceBackup();
        return true;
    case IdDeleteRecord:
        DeleteRecord();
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
        RemoveJob();
        return true;
    case IdAboutLink:
        ShowAbout();
        return true;
    default:
        return false;
    }
}

bool MainWindow::Notify(const NMHDR& header, LRESULT& result) {
    if (IsLinkActivation(header) && LinkActivated(static_cast<int>(header.idFrom)))
        return true;
    if (header.idFrom != IdJobList)
        return false;
    switch (header.code) {
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (!Jobs->Showing() && (change.uNewState & LVIS_SELECTED) != 0 &&
            (change.uOldState & LVIS_SELECTED) == 0)
            CurrentRowChanged(change.iItem);
        return true;
    }
    case NM_DBLCLK:
        ForceBackup();
        return true;
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        const bool control = ::GetKeyState(VK_CONTROL) < 0;
        if (control && key.wVKey == 'F')
            ::PostMessageW(Window, WM_COMMAND, IdForceBackup, 0);
        if (control && key.wVKey == VK_DELETE)
            ::PostMessageW(Window, WM_COMMAND, IdDeleteRecord, 0);
        return true;
    }
    case LVN_GETINFOTIPW: {
        auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
        const std::wstring text = Jobs->ToolTipOf(tip.iItem);
        if (!text.empty() && tip.cchTextMax > 0) {
            const std::size_t length =
                std::min(text.size(), static_cast<std::size_t>(tip.cchTextMax - 1));
            text.copy(tip.pszText, length);
            tip.pszText[length] = L'\0';
        }
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

void MainWindow::MenuCommand(int command) {
    using ui_model::MenuCommand;
    switch (static_cast<MenuCommand>(command)) {
    case MenuCommand::ShowMainWindow:
        TrayClick();
        break;
    case MenuCommand::Pause:
        TogglePause();
        break;
    case MenuCommand::About:
        ShowAbout();
        break;
    case MenuCommand::Close:
        CloseFor(ui_model::CloseRequest::MenuClose);
        break;
    case MenuCommand::RunNow:
        RunNow();
        break;
    case MenuCommand::Remove:
        RemoveJob();
        break;
    case MenuCommand::OpenSource:
        OpenJobFolder(JobField::Source);
        break;
    case MenuCommand::OpenTarget:
        OpenJobFolder(JobField::Target);
        break;
    case MenuCommand::CopyLog:
        CopyLog();
        break;
    case MenuCommand::Separator:
        break;
    }
}

} // namespace varnholt::ui_win32
