// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program on Windows, driven from outside through its windows and messages: its
// window, its job list, the add dialog, the hand-over to a running instance, the logon start
// and the save at the end. Each test runs the program in a sandbox of its own.

#include "jobstore/job_excludes.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "ui_model/exclusions_dialog.h"
#include "ui_model/menus.h"
#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/running_program.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varnholt::test {
namespace {

using ui_win32::MenuCommandId;

std::string TextOf(const JobRecord& job, JobField field) {
    const auto* text = std::get_if<std::string>(&job[field]);
    return text != nullptr ? *text : std::string();
}

// The sources of the jobs, as the list shows them and as the job file holds them.
std::vector<std::wstring> ListedSources(HWND window) {
    std::vector<std::wstring> sources;
    for (const auto& row : ListRows(::GetDlgItem(window, ui_win32::IdJobList)))
        sources.push_back(row[static_cast<std::size_t>(ColumnOf(JobField::Source))]);
    return sources;
}

std::vector<std::wstring> SavedSources(const Sandbox& sandbox) {
    std::vector<std::wstring> sources;
    for (const JobRecord& job : sandbox.SavedJobs())
        sources.push_back(platform::Widen(TextOf(job, JobField::Source)));
    return sources;
}

// A control's text, asked of the control itself: an edit control of another process keeps its
// text where GetWindowText does not look.
std::wstring ControlText(HWND window, int id) {
    HWND control = ::GetDlgItem(window, id);
    const auto length = ::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Opens the add dialog from the main window's link.
HWND OpenAddDialog(HWND window) {
    ::PostMessageW(window, WM_COMMAND, ui_win32::IdAddLink, 0);
    return WaitForDialog(platform::Widen(ui_model::AddDialogCaption).c_str());
}

void SetFolders(HWND dialog, const std::string& source, const std::string& target) {
    for (const auto& [id, text] :
         {std::pair{ui_win32::IdSourceEdit, source}, std::pair{ui_win32::IdTargetEdit, target}}) {
        const std::wstring wide = platform::Widen(text);
        ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

// "Add backup" pressed: the program's message box that comes of it, with its text.
HWND PressAdd(HWND dialog, std::wstring& text) {
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    HWND box = WaitForDialog(platform::Widen(ui_model::MessageBoxTitle).c_str());
    // The text of a message box is its static control of this ID.
    text = box != nullptr ? WindowText(::GetDlgItem(box, 0xFFFF)) : std::wstring();
    return box;
}

bool IsOpen(HWND window) {
    return ::IsWindow(window) != FALSE && ::IsWindowVisible(window) != FALSE;
}

TEST(DesktopProgram, TheWindowAppearsWithItsTitle) {
    Sandbox sandbox;
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowText(window), L"Varnholt by Zan");
    EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(window) != FALSE; }));
}

TEST(DesktopProgram, TheListShowsTheJobsOfTheJobFile) {
    Sandbox sandbox;
    sandbox.WriteJobs({{sandbox.PathOf("photos"), sandbox.PathOf("nas/photos")},
                       {sandbox.PathOf("letters"), sandbox.PathOf("nas/letters")}});
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    const std::vector<std::wstring> saved = SavedSources(sandbox);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(Eventually([&] { return ListedSources(window) == saved; }));
}

TEST(DesktopProgram, AJobAddedThroughTheDialogIsSaved) {
    Sandbox sandbox;
    // The folder that is to hold the target is there: the dialog asks nothing.
    std::filesystem::create_directories(sandbox.PathOf("nas"));
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_COMMAND, ui_win32::IdAddLink, 0);
    const std::wstring caption = platform::Widen(ui_model::AddDialogCaption);
    HWND dialog = WaitForDialog(caption.c_str());
    ASSERT_NE(dialog, nullptr);
    const std::wstring source = platform::Widen(sandbox.PathOf("music"));
    const std::wstring target = platform::Widen(sandbox.PathOf("nas/music"));
    ::SendMessageW(::GetDlgItem(dialog, ui_win32::IdSourceEdit), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(source.c_str()));
    ::SendMessageW(::GetDlgItem(dialog, ui_win32::IdTargetEdit), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(target.c_str()));
    // "Temporary files", the third of the exclusions offered.
    ::SendMessageW(::GetDlgItem(dialog, ui_win32::IdFirstExclusion + 2), BM_SETCHECK, BST_CHECKED,
                   0);
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(Eventually([&] { return ::FindWindowW(L"#32770", caption.c_str()) == nullptr; }));
    const std::vector<JobRecord> saved = sandbox.SavedJobs();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(platform::Widen(TextOf(saved[0], JobField::Source)).rfind(source, 0), 0u);
    EXPECT_EQ(platform::Widen(TextOf(saved[0], JobField::Target)).rfind(target, 0), 0u);
    EXPECT_TRUE(Eventually([&] { return ListedSources(window) == SavedSources(sandbox); }));
    EXPECT_EQ(ListedPatterns(sandbox.JobFile(), 1),
              (std::vector<std::string>{"*.tmp", "*.temp", "~$*", "*.swp"}));
}

// A first mirror into a folder with files asks first and names what it would delete; No keeps
// the dialog open with nothing added, Yes adds the job. The next opening is empty.
TEST(DesktopProgram, AFirstMirrorIntoFilesAsksBeforeTheJobIsAdded) {
    Sandbox sandbox;
    WriteFile(sandbox.PathOf("music/song.txt"), "new song");
    WriteFile(sandbox.PathOf("nas/music/song.txt"), "an older song");
    WriteFile(sandbox.PathOf("nas/music/other.txt"), "not in the source");
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    HWND dialog = OpenAddDialog(window);
    ASSERT_NE(dialog, nullptr);
    SetFolders(dialog, sandbox.PathOf("music"), sandbox.PathOf("nas/music"));
    for (const int answer : {IDNO, IDYES}) {
        std::wstring text;
        HWND box = PressAdd(dialog, text);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(text.find(L"The first mirror run would delete 1 file and replace 1 file"),
                  std::wstring::npos);
        EXPECT_NE(text.find(L"other.txt"), std::wstring::npos);
        ::PostMessageW(box, WM_COMMAND, answer, 0);
        ASSERT_TRUE(Eventually([&] { return !IsOpen(box); }));
        if (answer == IDNO) {
            EXPECT_TRUE(IsOpen(dialog));
            EXPECT_EQ(sandbox.SavedJobs().size(), 0u);
        }
    }
    EXPECT_TRUE(Eventually([&] { return !IsOpen(dialog); }));
    EXPECT_EQ(sandbox.SavedJobs().size(), 1u);
    EXPECT_EQ(ReadFile(sandbox.PathOf("nas/music/other.txt")), "not in the source");
    HWND again = OpenAddDialog(window);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WindowText(::GetDlgItem(again, ui_win32::IdSourceEdit)), L"");
    EXPECT_EQ(WindowText(::GetDlgItem(again, ui_win32::IdTargetEdit)), L"");
}

// The job table's refusal of a target inside another job's target reaches the dialog and
// names that job; the dialog stays open.
TEST(DesktopProgram, ATargetInsideAnotherJobsTargetIsRefused) {
    Sandbox sandbox;
    sandbox.WriteJobs({{sandbox.PathOf("photos"), sandbox.PathOf("nas/photos")}});
    std::filesystem::create_directories(sandbox.PathOf("nas/photos"));
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    HWND dialog = OpenAddDialog(window);
    ASSERT_NE(dialog, nullptr);
    SetFolders(dialog, sandbox.PathOf("music"), sandbox.PathOf("nas/photos/music"));
    std::wstring text;
    HWND box = PressAdd(dialog, text);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(text.rfind(L"The target folder lies inside the target of backup #1", 0), 0u)
        << platform::Narrow(text);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Eventually([&] { return !IsOpen(box); }));
    EXPECT_TRUE(IsOpen(dialog));
    EXPECT_EQ(sandbox.SavedJobs().size(), 1u);
}

TEST(DesktopProgram, ALogonStartIsHiddenAndSetsTheLogonStart) {
    Sandbox sandbox;
    RunningProgram program(sandbox, {"/autostart"});
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    // The entry is set while the window is made; by then the window would have been shown.
    ASSERT_TRUE(Eventually([&] { return !sandbox.RunValue().empty(); }));
    EXPECT_FALSE(::IsWindowVisible(window));
    const std::string value = sandbox.RunValue();
    EXPECT_NE(value.find("win32_ui_tests"), std::string::npos) << value;
    EXPECT_EQ(value.substr(value.size() - 11), " /autostart") << value;
}

TEST(DesktopProgram, ASecondStartShowsTheRunningWindowAndEnds) {
    Sandbox sandbox;
    RunningProgram first(sandbox, {"/autostart"});
    HWND window = first.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Eventually([&] { return !sandbox.RunValue().empty(); }));
    ASSERT_FALSE(::IsWindowVisible(window));
    RunningProgram second(sandbox);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(window) != FALSE; }));
    EXPECT_EQ(::FindWindowW(ui_win32::MainWindowClass, nullptr), window);
}

TEST(DesktopProgram, ClosingSavesTheJobFile) {
    Sandbox sandbox;
    sandbox.WriteJobs({{sandbox.PathOf("photos"), sandbox.PathOf("nas/photos")},
                       {sandbox.PathOf("letters"), sandbox.PathOf("nas/letters")}});
    const std::vector<std::wstring> before = SavedSources(sandbox);
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Eventually([&] { return ListedSources(window).size() == 2; }));
    // The grid's own deletion of the current (first) job, confirmed in its box: the job file
    // follows only at the next save.
    ::PostMessageW(window, WM_COMMAND, ui_win32::IdDeleteRecord, 0);
    HWND question = WaitForDialog(L"Varnholt");
    ASSERT_NE(question, nullptr);
    ::PostMessageW(question, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Eventually([&] { return ListedSources(window).size() == 1; }));
    EXPECT_EQ(SavedSources(sandbox), before);
    // The tray menu's Close asks nothing.
    ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Close), 0);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_EQ(SavedSources(sandbox), std::vector<std::wstring>{before[1]});
}

RECT PlaceIn(HWND window, int id) {
    RECT place{};
    ::GetWindowRect(::GetDlgItem(window, id), &place);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

TEST(DesktopProgram, TheWindowOpensWhereAndAsLargeAsItWasLeft) {
    Sandbox sandbox;
    RECT left{60, 50, 760, 530};
    {
        RunningProgram program(sandbox);
        HWND window = program.Window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(window) != FALSE; }));
        ::SetWindowPos(window, nullptr, left.left, left.top, left.right - left.left,
                       left.bottom - left.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(Eventually([&] {
            RECT now{};
            return ::GetWindowRect(window, &now) && ::EqualRect(&now, &left);
        }));
        ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Close), 0);
        ASSERT_EQ(program.Wait(), 0);
    }
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    // Shown where it was left: the window is made before it is placed.
    EXPECT_TRUE(Eventually([&] {
        RECT opened{};
        return ::IsWindowVisible(window) && ::GetWindowRect(window, &opened) &&
               ::EqualRect(&opened, &left);
    }));
}

TEST(DesktopProgram, RunNowRunsAtOnceAndItsFailureStaysShownAfterARestart) {
    Sandbox sandbox;
    // A reason longer than the status text's four lines.
    const std::string missing =
        sandbox.PathOf("a folder whose long name the status text wraps onto more lines/missing");
    sandbox.WriteJobs({{missing, sandbox.PathOf("nas/missing")}});
    const auto failureShown = [](HWND window) {
        return ControlText(window, ui_win32::IdStatusText).find(L"Backup #1 failed at ") !=
               std::wstring::npos;
    };
    {
        RunningProgram program(sandbox);
        HWND window = program.Window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Eventually([&] { return ListedSources(window).size() == 1; }));
        // The count-down is 15 minutes: only the check that Run now asks for runs the job.
        ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::RunNow), 0);
        ASSERT_TRUE(Eventually([&] { return failureShown(window); }));
        ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Close), 0);
        ASSERT_EQ(program.Wait(), 0);
    }
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Eventually([&] { return failureShown(window); }));
    EXPECT_TRUE(Eventually([&] {
        return ControlText(window, ui_win32::IdLog)
                   .find(L" 0 deleted, failed: source folder not reachable") != std::wstring::npos;
    }));
    // The whole reason is there to read: the box wraps it onto the lines it takes, what lies
    // below moves down, and its tooltip holds it.
    const std::wstring status = ControlText(window, ui_win32::IdStatusText);
    EXPECT_NE(status.find(platform::Widen(missing)), std::wstring::npos);
    const RECT box = PlaceIn(window, ui_win32::IdStatusText);
    EXPECT_GT(box.bottom - box.top, 58);
    EXPECT_GE(PlaceIn(window, ui_win32::IdBackupsHeading).top, box.bottom);
    EXPECT_EQ(HoverToolTip(::GetDlgItem(window, ui_win32::IdStatusText), {20, 10}), status);
}

TEST(DesktopProgram, ThePauseIsNamedInTheStatusWhileItLasts) {
    Sandbox sandbox;
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    const auto paused = [&] {
        const std::wstring status = ControlText(window, ui_win32::IdStatusText);
        return status.size() > 12 && status.ends_with(L"\r\nPaused...");
    };
    ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Pause), 0);
    EXPECT_TRUE(Eventually(paused));
    ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Pause), 0);
    EXPECT_TRUE(Eventually([&] { return !paused(); }));
}

// A path wider than its cell: the cell's tooltip shows it whole; a cell that fits shows none.
TEST(DesktopProgram, ACutCellShowsItsWholeTextInItsTooltip) {
    Sandbox sandbox;
    const std::string source =
        sandbox.PathOf("photos of every summer/from the first to the last one/kept here");
    sandbox.WriteJobs({{source, sandbox.PathOf("nas")}});
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Eventually([&] { return ListedSources(window).size() == 1; }));
    HWND list = ::GetDlgItem(window, ui_win32::IdJobList);
    const std::wstring whole = ListedSources(window)[0];
    EXPECT_EQ(whole.rfind(platform::Widen(source), 0), 0u);
    // The first row, below the column titles, in the middle of the source's cell.
    RECT titles{};
    ::GetWindowRect(reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)), &titles);
    int left = 0;
    for (int column = 0; column < ColumnOf(JobField::Source); ++column)
        left += static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    const int width =
        static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, ColumnOf(JobField::Source), 0));
    const int row = titles.bottom - titles.top + 8;
    EXPECT_EQ(HoverToolTip(list, {left + width / 2, row}), whole);
}

// The edit box's text replaced as typing replaces it: the dialog is told of the change.
void TypePatterns(HWND dialog, const wchar_t* text) {
    HWND edit = ::GetDlgItem(dialog, ui_win32::IdPatternsEdit);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(ui_win32::IdPatternsEdit, EN_CHANGE),
                   reinterpret_cast<LPARAM>(edit));
}

// The dialog names a bad line as it is typed, counts what the patterns leave out of the
// source, and saves the list with its setting.
TEST(DesktopProgram, ExclusionsEditsTheJobsPatterns) {
    Sandbox sandbox;
    WriteFile(sandbox.PathOf("docs/a.txt"), "a");
    WriteFile(sandbox.PathOf("docs/old.tmp"), "old");
    sandbox.WriteJobs({{sandbox.PathOf("docs"), sandbox.PathOf("nas/docs")}});
    ASSERT_FALSE(ChangeJobExcludes(sandbox.JobFile(), 1, {{"*.iso"}, {}, {}}));
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Eventually([&] { return ListedSources(window).size() == 1; }));
    ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Exclusions), 0);
    const std::wstring caption = platform::Widen(ui_model::ExclusionsCaption(1));
    HWND dialog = WaitForDialog(caption.c_str());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ControlText(dialog, ui_win32::IdPatternsEdit), L"*.iso\r\n");

    TypePatterns(dialog, L"*.tmp\r\nfile[0-9");
    EXPECT_EQ(ControlText(dialog, ui_win32::IdBadLines),
              L"Line 2: \"file[0-9\" cannot be used: its [ has no ]");
    TypePatterns(dialog, L"*.tmp\r\n");
    EXPECT_EQ(ControlText(dialog, ui_win32::IdBadLines), L"");
    EXPECT_TRUE(Eventually([&] {
        return ControlText(dialog, ui_win32::IdLeftOutCount) ==
               L"The patterns leave out 1 file of the source folder now.";
    })) << ControlText(dialog, ui_win32::IdLeftOutCount);

    ::SendMessageW(::GetDlgItem(dialog, ui_win32::IdDeleteExcluded), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(Eventually([&] { return ::FindWindowW(L"#32770", caption.c_str()) == nullptr; }));
    EXPECT_EQ(ReadFile(JobExcludesPath(sandbox.JobFile(), 1)), "#! delete_excluded = yes\n*.tmp\n");
}

} // namespace
} // namespace varnholt::test
