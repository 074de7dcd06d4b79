// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/running_program.h"

#include "jobstore/dm_config.h"
#include "jobstore/job_actions.h"
#include "support/app_data_folder.h"
#include "support/eventually.h"
#include "ui_model/job_grid_rows.h"
#include "ui_win32/control_ids.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

// A start of wine's windows can take a while on a busy machine; this only keeps a broken
// program from hanging the suite.
constexpr int WaitSeconds = 60;

} // namespace

// The lock prefix carries the test process's id, so that test processes running side by side do
// not share a single-instance lock. AppData is built from Temp, which the header declares before
// it, so Temp already exists when AppData is initialised.
Sandbox::Sandbox()
    : Prefix("VarnholtUiTest-" + std::to_string(::GetCurrentProcessId()) + "-"),
      AppData(Temp / "appdata") {}

// ScopedAppDataFolder points the application-data folder at the sandbox while config lives, so the
// job file ends up under AppData.
void Sandbox::WriteJobs(const std::vector<std::pair<std::string, std::string>>& jobs) const {
    ScopedAppDataFolder folder(AppData);
    TDmConfig config;
    for (const auto& [source, target] : jobs)
        AddBackupJob(config, source, target, 7, true);
}

std::string Sandbox::JobFile() const {
    // The job file's path depends on the application-data folder in force, so the sandbox's folder
    // is set for the call.
    ScopedAppDataFolder folder(AppData);
    return TDmConfig().GetCSVPath();
}

// The file is loaded anew on each call, so the result reflects what the child program saved, for
// example after its Close.
std::vector<JobRecord> Sandbox::SavedJobs() const {
    ScopedAppDataFolder folder(AppData);
    TDmConfig config;
    config.LoadBackups();
    return config.Jobs();
}

// The value is read from HKCU's Run key under the entry's name. RRF_RT_REG_SZ accepts only a plain
// string. bytes starts at 4096, the buffer's size in bytes. Any failure, including a missing
// value, yields an empty string.
std::string Sandbox::RunValue() const {
    wchar_t data[2048] = {};
    DWORD bytes = sizeof data;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       platform::Widen(Entry.Name).c_str(), RRF_RT_REG_SZ, nullptr, data,
                       &bytes) != ERROR_SUCCESS)
        return {};
    return platform::Narrow(data);
}

std::vector<std::string> Sandbox::RoleArguments(const std::vector<std::string>& arguments) const {
    // The order must match what the test main reads: argv[1] the role, then prefix, app-data
    // folder and entry name, then the program's own words.
    std::vector<std::string> role{DesktopRole, Prefix, AppData, Entry.Name};
    role.insert(role.end(), arguments.begin(), arguments.end());
    return role;
}

RunningProgram::RunningProgram(const Sandbox& sandbox, const std::vector<std::string>& arguments)
    : Process(sandbox.RoleArguments(arguments)) {}

HWND RunningProgram::Window() {
    return WaitForWindow(ui_win32::MainWindowClass, nullptr);
}

// Polls FindWindowW for up to 60 seconds and returns the last handle found, null if none came.
HWND WaitForWindow(const wchar_t* windowClass, const wchar_t* caption) {
    HWND window = nullptr;
    Eventually([&] { return (window = ::FindWindowW(windowClass, caption)) != nullptr; },
               WaitSeconds);
    return window;
}

HWND WaitForDialog(const wchar_t* caption) {
    HWND dialog = nullptr;
    Eventually(
        [&] {
            // FindWindowW can find a dialog before it is shown, so a match also has to be visible.
            dialog = ::FindWindowW(L"#32770", caption);
            return dialog != nullptr && ::IsWindowVisible(dialog);
        },
        WaitSeconds);
    return dialog;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

// The focus belongs to a thread, so it is asked of the GUI thread that owns the window; this also
// works for a window in another process.
HWND FocusIn(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

void PressKey(HWND control, WORD key) {
    // The lParam sets a repeat count of 1 and the scan code in bits 16 to 23. For the key-up, bits
    // 30 and 31 are also set: previous state down, transition to up. Posting queues both messages
    // in the target's thread, as real key input is queued.
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    ::PostMessageW(control, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
    ::PostMessageW(control, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (3u << 30));
}

// With steps 2, it records the focus, presses Tab, records, presses, records: three ids.
std::vector<int> TabRound(HWND window, int steps) {
    std::vector<int> visited;
    HWND focus = nullptr;
    Eventually([&] { return (focus = FocusIn(window)) != nullptr; });
    for (int step = 0;; ++step) {
        visited.push_back(::GetDlgCtrlID(focus));
        if (step == steps)
            break;
        const HWND before = focus;
        PressKey(before, VK_TAB);
        // A control that keeps the focus on Tab ends the round there.
        if (!Eventually([&] { return (focus = FocusIn(window)) != before && focus != nullptr; }, 5))
            break;
    }
    return visited;
}

std::vector<std::vector<std::wstring>> ListRows(HWND list) {
    // The list-view writes into memory of its own process: the item and its text go there.
    DWORD processId = 0;
    ::GetWindowThreadProcessId(list, &processId);
    HANDLE process =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr)
        return {};
    constexpr std::size_t TextSize = 1024;
    // One block in the list's process holds the LVITEMW followed by room for 1024 wide characters,
    // because the list-view reads the item and writes the text in its own address space.
    auto* remote = static_cast<char*>(::VirtualAllocEx(process, nullptr,
                                                       sizeof(LVITEMW) + TextSize * sizeof(wchar_t),
                                                       MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    auto* remoteText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The number of columns comes from GridColumns, not from the control.
    const int columns = static_cast<int>(ui_model::GridColumns().size());
    std::vector<std::vector<std::wstring>> cells;
    for (int row = 0; row < rows; ++row) {
        cells.emplace_back();
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = remoteText;
            item.cchTextMax = static_cast<int>(TextSize);
            ::WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            const auto length = static_cast<std::size_t>(
                ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                               reinterpret_cast<LPARAM>(remote)));
            // LVM_GETITEMTEXTW returns the length without the terminator, so only the text is read
            // back.
            std::wstring text(length, L'\0');
            ::ReadProcessMemory(process, remoteText, text.data(), length * sizeof(wchar_t),
                                nullptr);
            cells.back().push_back(text);
        }
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    ::CloseHandle(process);
    return cells;
}

namespace {

// Process is the process searched for, and Text receives the found tooltip's text.
struct ToolTipSearch {
    DWORD Process;
    std::wstring Text;
};

// Called for each top-level window (CALLBACK: a lambda would not be stdcall on 32-bit Windows).
BOOL CALLBACK TakeShownToolTip(HWND window, LPARAM data) {
    auto& found = *reinterpret_cast<ToolTipSearch*>(data);
    wchar_t name[64] = {};
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    ::GetClassNameW(window, name, 64);
    // Windows of other processes, windows of other classes and hidden tooltips are skipped by
    // returning TRUE, which continues the enumeration.
    if (owner != found.Process || std::wstring_view(name) != TOOLTIPS_CLASSW ||
        !::IsWindowVisible(window))
        return TRUE;
    const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // One character more leaves room for the terminator that WM_GETTEXT writes; the resize then
    // drops it.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    found.Text = text;
    // Returning FALSE stops EnumWindows, so the search ends at the first shown tooltip with text;
    // an empty one lets it go on.
    return found.Text.empty();
}

// The visible tooltip of the process, with its text; empty while none shows.
std::wstring ShownToolTip(DWORD processId) {
    ToolTipSearch search{processId, {}};
    ::EnumWindows(TakeShownToolTip, reinterpret_cast<LPARAM>(&search));
    return search.Text;
}

} // namespace

std::wstring HoverToolTip(HWND control, POINT at) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(control, &processId);
    POINT screen = at;
    ::ClientToScreen(control, &screen);
    // Away first, so that a tooltip shown before goes; then to the point, where the control
    // sees the mouse move as it would see the user's.
    ::SetCursorPos(0, 0);
    Eventually([&] { return ShownToolTip(processId).empty(); }, 5);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    std::wstring text;
    // It waits up to 10 seconds for the new tooltip, after up to 5 for an old one to go.
    Eventually([&] { return !(text = ShownToolTip(processId)).empty(); }, 10);
    return text;
}

// The index of the field in GridColumns, which the list's columns are taken to follow; -1 when no
// column shows the field.
int ColumnOf(JobField field) {
    const auto& columns = ui_model::GridColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Field == field)
            return static_cast<int>(i);
    return -1;
}

} // namespace varnholt::test
