// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the desktop program's tests share: a sandbox of the test's own (application-data
// folder with the job file, single-instance lock, logon-start entry), the program started in
// it as a child process, and reading its windows from outside, as a user or a tool would.

#include "jobstore/job_table.h"
#include "support/autostart_entry.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "ui_win32/win32.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnholt::test {

// The first argument by which this test program runs as the desktop program, followed by the
// lock prefix, the application-data folder, the logon-start entry's name and the program's
// own arguments.
inline constexpr const char* DesktopRole = "--desktop-program";

class Sandbox {
public:
    Sandbox();

    // Writes a job file with these jobs (source, target), as the program would save it.
    void WriteJobs(const std::vector<std::pair<std::string, std::string>>& jobs) const;
    // The jobs the job file holds now.
    std::vector<JobRecord> SavedJobs() const;
    // The data of the sandbox's logon-start entry; empty while there is none.
    std::string RunValue() const;
    // The job file's path in the sandbox.
    std::string JobFile() const;
    // A full path in the sandbox's folder.
    std::string PathOf(const std::string& name) const { return Temp / name; }

    std::vector<std::string> RoleArguments(const std::vector<std::string>& arguments) const;

private:
    TempFolder Temp;
    ScopedAutostartEntry Entry;
    std::string Prefix;
    std::string AppData;
};

// The desktop program running in a sandbox; ended at the end of the test if it still runs.
class RunningProgram {
public:
    explicit RunningProgram(const Sandbox& sandbox, const std::vector<std::string>& arguments = {});
    // The program's main window, waited for; null when it did not come.
    HWND Window();
    // Waits for the program's end: its exit status.
    int Wait() { return Process.Wait(); }

private:
    ChildProcess Process;
};

// The first top-level window of the class with the caption (any caption for null), waited for;
// null when none came.
HWND WaitForWindow(const wchar_t* windowClass, const wchar_t* caption);
// A dialog or box with the caption, waited for until it is shown with its controls.
HWND WaitForDialog(const wchar_t* caption);
std::wstring WindowText(HWND window);
// The control that has the keyboard focus in the window's thread; null for none.
HWND FocusIn(HWND window);
// A key pressed and let go on the control, as the keyboard would send it.
void PressKey(HWND control, WORD key);
// Presses Tab on the focused control of the window `steps` times: the number of each control
// the focus stood at, the one before the first press included.
std::vector<int> TabRound(HWND window, int steps);
// The cells of a list-view in another process, row by row.
std::vector<std::vector<std::wstring>> ListRows(HWND list);
// The tooltip that the program shows when the mouse rests at the point of the control (in its
// client coordinates), waited for; empty when none came.
std::wstring HoverToolTip(HWND control, POINT at);
// The column of the grid that shows the field.
int ColumnOf(JobField field);

} // namespace varnholt::test
