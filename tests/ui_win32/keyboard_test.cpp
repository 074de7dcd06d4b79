// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program on Windows driven from the keyboard: the close question's Escape and
// close button, Tab through the main window and the add dialog, and Escape in the dialog. The
// keys are sent to the control that has the focus, as the keyboard would send them.

#include "support/eventually.h"
#include "ui_model/menus.h"
#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/running_program.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

using namespace ui_win32;

// WM_QUERYUISTATE answers with the window's UI-state flags, and UISF_HIDEFOCUS set means focus
// rectangles are hidden, so this is true only while the window draws its focus cues.
bool FocusCuesShown(HWND window) {
    return (::SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

// Each case starts its own sandbox and program, so the way one case answered cannot leave the next
// case with a hidden window or a half-closed program.
TEST(DesktopKeyboard, OnlyTheCloseButtonOfTheCloseQuestionEndsTheProgram) {
    enum class Way { Escape, BoxCloseButton, Close };
    const struct {
        const char* Name;
        Way Answer;
        bool Ends;
    } cases[] = {
        {"Escape", Way::Escape, false},
        {"the box's close button", Way::BoxCloseButton, false},
        {"Close", Way::Close, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sandbox sandbox;
        // One job is written so that, after the program is closed from the tray, the saved job
        // file can be checked for exactly that one job.
        sandbox.WriteJobs({{sandbox.PathOf("photos"), sandbox.PathOf("nas/photos")}});
        RunningProgram program(sandbox);
        HWND window = program.Window();
        ASSERT_NE(window, nullptr);
        // The close request is only posted once the main window is shown.
        ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(window) != FALSE; }));
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        // The question is found by its caption, and WaitForDialog returns it only once it is
        // visible.
        HWND question = WaitForDialog(L"Varnholt");
        ASSERT_NE(question, nullptr);
        switch (c.Answer) {
        case Way::Escape:
            // Escape is posted to the control that holds the focus, as a keyboard would deliver
            // it, so the test first waits until the question's thread reports a focused control.
            ASSERT_TRUE(Eventually([&] { return FocusIn(question) != nullptr; }));
            PressKey(FocusIn(question), VK_ESCAPE);
            break;
        case Way::BoxCloseButton:
            ::PostMessageW(question, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Way::Close:
            ::PostMessageW(question, WM_COMMAND, IDNO, 0);
            break;
        }
        // For the ending case the exit status is the only check; continue skips the still-running
        // checks, which would fail on an ended process.
        if (c.Ends) {
            EXPECT_EQ(program.Wait(), 0);
            continue;
        }
        EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(question) == FALSE; }));
        EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(window) == FALSE; }));
        // Both windows are hidden, yet FindWindowW still returns the same main-window handle, so
        // the process is still running.
        EXPECT_EQ(::FindWindowW(MainWindowClass, nullptr), window);
        // Still running: the tray menu's Close ends it and the job file is saved.
        ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Close), 0);
        EXPECT_EQ(program.Wait(), 0);
        EXPECT_EQ(sandbox.SavedJobs().size(), 1u);
    }
}

// Seven Tab presses visit eight entries; the last IdJobList shows the focus wrapping back to the
// start. A control that swallowed Tab, such as the log, would end TabRound early, leave a shorter
// vector and fail the comparison.
TEST(DesktopKeyboard, TabReachesEveryControlOfTheMainWindowAndLeavesTheLog) {
    Sandbox sandbox;
    sandbox.WriteJobs({{sandbox.PathOf("photos"), sandbox.PathOf("nas/photos")}});
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(window) != FALSE; }));
    // The cues must show right from the start, before any key has been pressed.
    EXPECT_TRUE(FocusCuesShown(window));
    const std::vector<int> round{IdJobList,    IdLog,       IdStatusText, IdAddLink,
                                 IdRemoveLink, IdAboutLink, IdPriority,   IdJobList};
    EXPECT_EQ(TabRound(window, static_cast<int>(round.size()) - 1), round);
}

TEST(DesktopKeyboard, TheAddDialogOpensAtTheSourceTabReachesThePickersAndEscapeCancels) {
    Sandbox sandbox;
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_COMMAND, IdAddLink, 0);
    const std::wstring caption = platform::Widen(ui_model::AddDialogCaption);
    HWND dialog = WaitForDialog(caption.c_str());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(FocusCuesShown(dialog));
    // Fourteen entries mean thirteen presses. The first entry is the control focused before any
    // press, which checks that the dialog opens at the source edit. The four exclusion controls
    // are expected under consecutive ids starting at IdFirstExclusion.
    const std::vector<int> round{IdSourceEdit,
                                 IdSourceBrowse,
                                 IdTargetEdit,
                                 IdTargetBrowse,
                                 IdIntervalEdit,
                                 IdKeepDaysEdit,
                                 IdMirror,
                                 IdFirstExclusion,
                                 IdFirstExclusion + 1,
                                 IdFirstExclusion + 2,
                                 IdFirstExclusion + 3,
                                 IdAddCancel,
                                 IDOK,
                                 IdSourceEdit};
    EXPECT_EQ(TabRound(dialog, static_cast<int>(round.size()) - 1), round);
    // Text is put into the source edit before cancelling, so that the second opening can show it
    // was not kept.
    const std::wstring source = platform::Widen(sandbox.PathOf("music"));
    ::SendMessageW(::GetDlgItem(dialog, IdSourceEdit), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(source.c_str()));
    // After the round the focus is back at the source edit, which receives the Escape.
    PressKey(FocusIn(dialog), VK_ESCAPE);
    // The dialog counts as gone when no window of the class that WaitForDialog looks for carries
    // the caption.
    EXPECT_TRUE(Eventually([&] { return ::FindWindowW(L"#32770", caption.c_str()) == nullptr; }));
    // Cancelled: nothing added, and the next opening starts empty.
    EXPECT_TRUE(sandbox.SavedJobs().empty());
    ::PostMessageW(window, WM_COMMAND, IdAddLink, 0);
    dialog = WaitForDialog(caption.c_str());
    ASSERT_NE(dialog, nullptr);
    wchar_t text[512] = {};
    ::GetDlgItemTextW(dialog, IdSourceEdit, text, 512);
    EXPECT_EQ(std::wstring(text), L"");
    // The second opening also puts the focus at the source edit.
    ASSERT_TRUE(Eventually([&] { return FocusIn(dialog) == ::GetDlgItem(dialog, IdSourceEdit); }));
    PressKey(FocusIn(dialog), VK_ESCAPE);
    EXPECT_TRUE(Eventually([&] { return ::FindWindowW(L"#32770", caption.c_str()) == nullptr; }));
    ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Close), 0);
    EXPECT_EQ(program.Wait(), 0);
}

// The about box opens at its "OK"; OK, Enter on it, and Escape each close it.
TEST(DesktopKeyboard, TheAboutBoxClosesByItsOkEnterAndEscape) {
    Sandbox sandbox;
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    const std::wstring caption = platform::Widen(ui_model::AboutCaption);
    // Key 0 stands for clicking OK with BM_CLICK instead of pressing a key; each pass opens the
    // box anew through the about link.
    for (const WORD key : {WORD(0), WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
        SCOPED_TRACE(key);
        ::PostMessageW(window, WM_COMMAND, IdAboutLink, 0);
        HWND box = WaitForDialog(caption.c_str());
        ASSERT_NE(box, nullptr);
        HWND ok = ::GetDlgItem(box, IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(WindowText(ok), L"OK");
        EXPECT_TRUE(::IsWindowVisible(ok));
        // This checks that the box opens with the focus at OK; Enter and Escape are then posted
        // straight to that button.
        ASSERT_TRUE(Eventually([&] { return FocusIn(box) == ok; }));
        if (key == 0)
            ::PostMessageW(ok, BM_CLICK, 0, 0);
        else
            PressKey(ok, key);
        EXPECT_TRUE(
            Eventually([&] { return ::FindWindowW(L"#32770", caption.c_str()) == nullptr; }));
    }
    ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Close), 0);
    EXPECT_EQ(program.Wait(), 0);
}

} // namespace
} // namespace varnholt::test
