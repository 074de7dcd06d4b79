// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the Windows desktop program's windows and writes what the screen shows of each to a
// BMP file in the folder given: the main window with a few jobs, one of them held, and again
// after a failed run, the held job's menu, the add-job dialog and its question before a first
// mirror into a folder that holds files, the held job's exclusions, the about box and the close
// box's question. With "scaled" after the folder, only the main window, for a run at 192 dots
// per inch. Run by tools/screenshot.sh under wine on a virtual X server, with a job file and
// lock of its own in that folder.

#include "jobstore/dm_config.h"
#include "jobstore/job_actions.h"
#include "jobstore/job_excludes.h"
#include "jobstore/job_holds.h"
#include "platform/app_data.h"
#include "platform/single_instance.h"
#include "ui_model/exclusions_dialog.h"
#include "ui_model/menus.h"
#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/desktop_program.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace varnholt;
using namespace varnholt::ui_win32;

namespace {

constexpr const char* EntryName = "VarnholtScreenshot";

// The first shown top-level window of the class and caption, waited for (null after a minute).
HWND WaitForShown(const wchar_t* windowClass, const std::wstring& caption) {
    for (int waited = 0; waited < 60'000; waited += 50) {
        HWND window = ::FindWindowW(windowClass, caption.empty() ? nullptr : caption.c_str());
        if (window != nullptr && ::IsWindowVisible(window)) {
            // Painted, and the status bar filled by a tick of its timer.
            ::Sleep(1200);
            return window;
        }
        ::Sleep(50);
    }
    return nullptr;
}

// The screen's pixels in the rectangle, as a 24-bit BMP file.
bool CaptureArea(const RECT& place, const std::string& file) {
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP picture = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, picture);
    ::BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    ::SelectObject(memory, old);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<char> pixels(static_cast<std::size_t>(stride * height));
    ::GetDIBits(memory, picture, 0, static_cast<UINT>(height), pixels.data(),
                reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    ::DeleteObject(picture);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42; // "BM"
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(std::filesystem::path(Wide(file)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    std::printf("%s\n", file.c_str());
    return out.good();
}

// The screen's pixels under the window.
bool Capture(HWND window, const std::string& file) {
    if (window == nullptr)
        return false;
    ::SetForegroundWindow(window);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT place{};
    ::GetWindowRect(window, &place);
    return CaptureArea(place, file);
}

// The screen's pixels under both windows, the second perhaps over the first.
bool CaptureBoth(HWND under, HWND over, const std::string& file) {
    if (under == nullptr || over == nullptr)
        return false;
    RECT first{};
    RECT second{};
    RECT both{};
    ::GetWindowRect(under, &first);
    ::GetWindowRect(over, &second);
    ::UnionRect(&both, &first, &second);
    return CaptureArea(both, file);
}

// The folders of the add dialog's question: a source, and a target that holds other files.
std::string MusicSource(const std::string& folder) {
    return folder + "\\Music";
}
std::string MusicTarget(const std::string& folder) {
    return folder + "\\nas\\Music";
}

void SetText(HWND dialog, int id, const std::string& text) {
    ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

// The add dialog asked to add a mirror into a folder that holds files: its question, answered
// No.
void CaptureFirstRunQuestion(HWND dialog, const std::string& folder) {
    SetText(dialog, IdSourceEdit, MusicSource(folder));
    SetText(dialog, IdTargetEdit, MusicTarget(folder));
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    HWND question = WaitForShown(L"#32770", Wide(ui_model::MessageBoxTitle));
    CaptureBoth(dialog, question, folder + "\\win32-first-run-question.bmp");
    ::PostMessageW(question, WM_COMMAND, IDNO, 0);
    while (::IsWindow(question))
        ::Sleep(50);
}

// The menu of the third job, which is held, opened as the menu key opens it.
void CaptureHeldJobMenu(HWND main, const std::string& folder) {
    HWND list = ::GetDlgItem(main, IdJobList);
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
    ::PostMessageW(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
    HWND menu = WaitForShown(L"#32768", L"");
    CaptureBoth(main, menu, folder + "\\win32-held-job.bmp");
    ::SendMessageW(main, WM_CANCELMODE, 0, 0);
}

// Opens each window in turn, captures it and closes it; the close question's Close ends the
// program.
void CaptureWindows(const std::string& folder) {
    HWND main = WaitForShown(MainWindowClass, L"");
    Capture(main, folder + "\\win32-main.bmp");
    CaptureHeldJobMenu(main, folder);

    // The first job run at once: its source is nowhere on this machine, so the run fails and
    // its row, log box and tray icon say so. The check runs the other jobs too: the held one
    // plans again, and fails as the others do.
    ::PostMessageW(main, WM_COMMAND,
                   static_cast<WPARAM>(MenuCommandId(ui_model::MenuCommand::RunNow)), 0);
    HWND log = ::GetDlgItem(main, IdLog);
    for (int waited = 0; waited < 60'000 && ::GetWindowTextLengthW(log) == 0; waited += 50)
        ::Sleep(50);
    ::Sleep(1200);
    Capture(main, folder + "\\win32-main-failed.bmp");

    // The held job is the current one since its menu was opened.
    const std::string exclusions = ui_model::ExclusionsCaption(3);
    const struct {
        int Link;
        std::string_view Caption;
        const char* File;
    } dialogs[] = {
        {IdAddLink, ui_model::AddDialogCaption, "win32-add-job.bmp"},
        {MenuCommandId(ui_model::MenuCommand::Exclusions), exclusions, "win32-exclusions.bmp"},
        {IdAboutLink, ui_model::AboutCaption, "win32-about.bmp"},
    };
    for (const auto& dialog : dialogs) {
        ::PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(dialog.Link), 0);
        HWND shown = WaitForShown(L"#32770", Wide(dialog.Caption));
        Capture(shown, folder + "\\" + dialog.File);
        if (dialog.Link == IdAddLink)
            CaptureFirstRunQuestion(shown, folder);
        ::PostMessageW(shown, WM_CLOSE, 0, 0);
        while (::IsWindow(shown))
            ::Sleep(50);
    }

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    HWND question = WaitForShown(L"#32770", L"Varnholt");
    Capture(question, folder + "\\win32-close-question.bmp");
    ::PostMessageW(question, WM_COMMAND, IDNO, 0);
}

// At 192 dots per inch: the main window, then the end without a question.
void CaptureScaled(const std::string& folder) {
    HWND main = WaitForShown(MainWindowClass, L"");
    Capture(main, folder + "\\win32-scale-2.bmp");
    ::PostMessageW(main, WM_COMMAND,
                   static_cast<WPARAM>(MenuCommandId(ui_model::MenuCommand::Close)), 0);
}

void WriteFile(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(Wide(path)).parent_path());
    std::ofstream(std::filesystem::path(Wide(path))) << "...";
}

// Three jobs, the third held by a run that would have deleted too much.
void WriteJobs(const std::string& folder) {
    WriteFile(MusicSource(folder) + "\\song.ogg");
    WriteFile(MusicTarget(folder) + "\\old.ogg");
    WriteFile(MusicTarget(folder) + "\\older.ogg");
    TDmConfig config;
    const char* jobs[][2] = {
        {"C:\\Users\\Anna\\Pictures", "\\\\nas\\backup\\Pictures"},
        {"C:\\Users\\Anna\\Documents", "\\\\nas\\backup\\Documents"},
        {"D:\\Projects\\Website", "\\\\nas\\backup\\Website"},
    };
    for (const auto& job : jobs)
        AddBackupJob(config, job[0], job[1], 7, true);
    WriteHold(config.GetCSVPath(), 3, "would delete 60 of 100 files");
    ChangeJobExcludes(config.GetCSVPath(), 3, {{"node_modules/", "*.tmp", "file[0-9"}, {}, {}});
}

} // namespace

int main(int argc, char** argv) {
    const bool scaled = argc == 3 && std::string_view(argv[2]) == "scaled";
    if (argc != 2 && !scaled) {
        std::fprintf(stderr, "usage: win32_screenshot FOLDER [scaled]\n");
        return 2;
    }
    const std::string folder = argv[1];
    platform::OverrideAppDataFolder(folder + (scaled ? "\\appdata-scaled" : "\\appdata"));
    platform::OverrideInstanceLockPrefix("VarnholtScreenshot-");
    WriteJobs(folder);
    std::thread capture(scaled ? CaptureScaled : CaptureWindows, folder);
    const int status = RunDesktopProgram({{}, EntryName});
    capture.join();
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         Wide(EntryName).c_str());
    return status;
}
