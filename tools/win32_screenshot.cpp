// Shows the Windows desktop program's windows and writes what the screen shows of each to a
// BMP file in the folder given: the main window with a few jobs, and again after a failed run,
// the add-job dialog, the about box and the close box's question. Run by tools/screenshot.sh under
// wine on a virtual X server, with a job file and lock of its own in that folder.

#include "jobstore/dm_config.h"
#include "jobstore/job_actions.h"
#include "platform/app_data.h"
#include "platform/single_instance.h"
#include "ui_model/menus.h"
#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/desktop_program.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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

// The screen's pixels under the window, as a 24-bit BMP file.
bool Capture(HWND window, const std::string& file) {
    if (window == nullptr)
        return false;
    ::SetForegroundWindow(window);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT place{};
    ::GetWindowRect(window, &place);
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

// Opens each window in turn, captures it and closes it; the close question's Close ends the
// program.
void CaptureWindows(const std::string& folder) {
    HWND main = WaitForShown(MainWindowClass, L"");
    Capture(main, folder + "\\win32-main.bmp");

    // The first job run at once: its source is nowhere on this machine, so the run fails and
    // its row, log box and tray icon say so.
    ::PostMessageW(main, WM_COMMAND,
                   static_cast<WPARAM>(MenuCommandId(ui_model::MenuCommand::RunNow)), 0);
    HWND log = ::GetDlgItem(main, IdLog);
    for (int waited = 0; waited < 60'000 && ::GetWindowTextLengthW(log) == 0; waited += 50)
        ::Sleep(50);
    ::Sleep(1200);
    Capture(main, folder + "\\win32-main-failed.bmp");

    const struct {
        int Link;
        std::string_view Caption;
        const char* File;
    } dialogs[] = {
        {IdAddLink, ui_model::AddDialogCaption, "win32-add-job.bmp"},
        {IdAboutLink, ui_model::AboutCaption, "win32-about.bmp"},
    };
    for (const auto& dialog : dialogs) {
        ::PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(dialog.Link), 0);
        HWND shown = WaitForShown(L"#32770", Wide(dialog.Caption));
        Capture(shown, folder + "\\" + dialog.File);
        ::PostMessageW(shown, WM_CLOSE, 0, 0);
        while (::IsWindow(shown))
            ::Sleep(50);
    }

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    HWND question = WaitForShown(L"#32770", L"Varnholt");
    Capture(question, folder + "\\win32-close-question.bmp");
    ::PostMessageW(question, WM_COMMAND, IDNO, 0);
}

void WriteJobs() {
    TDmConfig config;
    const char* jobs[][2] = {
        {"C:\\Users\\Anna\\Pictures", "\\\\nas\\backup\\Pictures"},
        {"C:\\Users\\Anna\\Documents", "\\\\nas\\backup\\Documents"},
        {"D:\\Projects\\Website", "\\\\nas\\backup\\Website"},
    };
    for (const auto& job : jobs)
        AddBackupJob(config, job[0], job[1], 7, true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_screenshot FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    platform::OverrideAppDataFolder(folder + "\\appdata");
    platform::OverrideInstanceLockPrefix("VarnholtScreenshot-");
    WriteJobs();
    std::thread capture(CaptureWindows, folder);
    const int status = RunDesktopProgram({{}, EntryName});
    capture.join();
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         Wide(EntryName).c_str());
    return status;
}
