// SPDX-License-Identifier: GPL-3.0-or-later
// What the window decides when the user acts: its menus, the close box's question, the tray
// icon's show and hide, the notices, the add dialog's check, the about texts and the start.

#include "ui_model/about_texts.h"
#include "ui_model/add_job_dialog.h"
#include "ui_model/menus.h"
#include "ui_model/start_up.h"
#include "ui_model/window_actions.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

// Flattens a menu to its texts with each separator shown as "-", so a whole menu compares against
// one list; '&' marks stay as written.
std::vector<std::string> Texts(const std::vector<MenuItem>& items) {
    std::vector<std::string> texts;
    for (const MenuItem& item : items)
        texts.emplace_back(item.Command == MenuCommand::Separator ? "-" : item.Text);
    return texts;
}

// Returns the first item with the command; a command absent from the menu throws std::logic_error,
// which fails the running test.
const MenuItem& ItemOf(const std::vector<MenuItem>& items, MenuCommand command) {
    for (const MenuItem& item : items)
        if (item.Command == command)
            return item;
    throw std::logic_error("no such item");
}

const MenuItem& PauseOf(const std::vector<MenuItem>& items) {
    return ItemOf(items, MenuCommand::Pause);
}

TEST(WindowDecisions, MenusListTheirItemsWithThePauseCheckMark) {
    // The second argument sets only the logon item's check mark, as the next test shows.
    EXPECT_EQ(Texts(TrayMenuItems(false, true)),
              (std::vector<std::string>{"Show main window", "&Pause", "Start with my logon", "-",
                                        "About", "&Close"}));
    // The job menu keeps Pause last, after four separators that split it into five groups.
    EXPECT_EQ(Texts(JobMenuItems(false)),
              (std::vector<std::string>{"&Run now", "Re&move", "-", "Open &source folder",
                                        "Open &target folder", "&Copy log", "-", "Run &anyway",
                                        "R&estore\u2026", "Open &versions folder", "-",
                                        "E&xclusions\u2026", "-", "&Pause"}));
    // In both menus and both states Pause is checkable, and its check mark follows the paused
    // argument.
    for (bool paused : {false, true}) {
        for (const auto& items : {TrayMenuItems(paused, true), JobMenuItems(paused)}) {
            EXPECT_TRUE(PauseOf(items).Checkable);
            EXPECT_EQ(PauseOf(items).Checked, paused);
        }
    }
}

TEST(WindowDecisions, TheLogonStartItemIsCheckedWhileTheProgramStartsWithTheLogon) {
    for (bool on : {false, true}) {
        const std::vector<MenuItem> items = TrayMenuItems(false, on);
        const MenuItem& item = ItemOf(items, MenuCommand::LogonStart);
        EXPECT_TRUE(item.Checkable);
        EXPECT_EQ(item.Checked, on);
        // Name is the item's object name, apart from its visible text "Start with my logon".
        EXPECT_EQ(item.Name, "MniLogonStart");
    }
}

TEST(WindowDecisions, OnlyAHeldJobCanBeRunAnyway) {
    // Run anyway is the only item that is ever disabled, and only while held is false; with held
    // true every item is enabled.
    for (bool held : {false, true})
        for (const MenuItem& item : JobMenuItems(false, held))
            EXPECT_EQ(item.Enabled, item.Command != MenuCommand::RunAnyway || held) << item.Name;
}

TEST(WindowDecisions, OnlyTheCloseBoxAsksAndOnlyTheExplicitCloseEndsTheProgram) {
    // Only the close box asks, and only while the second argument is false; a menu close or the
    // session's end never asks.
    EXPECT_TRUE(AsksBeforeClose(CloseRequest::CloseBox, false));
    EXPECT_FALSE(AsksBeforeClose(CloseRequest::CloseBox, true));
    EXPECT_FALSE(AsksBeforeClose(CloseRequest::MenuClose, false));
    EXPECT_FALSE(AsksBeforeClose(CloseRequest::EndOfSession, false));
    // Yes and a dismissed question both hide the window, so only No closes the program.
    const struct {
        Answer Given;
        CloseOutcome Outcome;
    } cases[] = {
        {Answer::Yes, CloseOutcome::Hide},
        {Answer::No, CloseOutcome::Close},
        // Escape or the box's close button: the backups go on.
        {Answer::Dismissed, CloseOutcome::Hide},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfterCloseQuestion(c.Given), c.Outcome) << static_cast<int>(c.Given);
}

TEST(WindowDecisions, TrayClickHidesAWindowThatIsUpAndShowsEveryOther) {
    // Only a window that is visible, not minimized and not started with the autostart switch is
    // hidden by a click; each other case shows it.
    const struct {
        bool Visible, Minimized, Autostart;
        TrayClick Action;
    } cases[] = {
        {true, false, false, TrayClick::Hide},
        {false, false, false, TrayClick::Show},
        {true, true, false, TrayClick::Show},
        // After a start with "/autostart" the first click brings the window up.
        {true, false, true, TrayClick::Show},
        {false, false, true, TrayClick::Show},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrayClickAction(c.Visible, c.Minimized, c.Autostart), c.Action)
            << c.Visible << c.Minimized << c.Autostart;
}

TEST(WindowDecisions, RemoveAsksOnlyWithAJobAndNoticesNameTheJob) {
    // Removing asks only when the argument is nonzero.
    EXPECT_FALSE(AsksBeforeRemove(0));
    EXPECT_TRUE(AsksBeforeRemove(1));
    JobOutcomes outcomes;
    // Job 4's outcome is recorded with false, an empty string and 0; the notice names job 4 in its
    // title, and its text is a fixed reason about unreachable folders rather than the empty
    // string.
    outcomes.Record(4, false, "", 0);
    const Notice failed = RunFailedNotice(4, *outcomes.Of(4));
    EXPECT_EQ(failed.Title, "Backup #4 failed");
    EXPECT_EQ(failed.Text, "source or target folder not reachable");
    // A failure outside any job gets the title "Backup error" with no job number.
    EXPECT_EQ(PassFailedNotice("cannot save").Title, "Backup error");
}

// A full path of this system from a POSIX one: on Windows on drive C:.
std::string Full(std::string path) {
#ifdef _WIN32
    // On Windows each '/' becomes '\' and "C:" goes in front, so "/home/ann" turns into
    // "C:\home\ann"; elsewhere the path comes back unchanged.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "C:" + path;
#else
    return path;
#endif
}

// Source comes back as typed, outer blanks included. The exception is an all-blank source, which
// comes back empty and fails the length rule. "/home/anna" is not taken as inside "/home/ann", so
// nesting goes by whole folder names rather than by a plain string prefix.
TEST(WindowDecisions, NewJobIsCheckedAsTypedAndItsIntervalRead) {
    const struct {
        NewJobInput Input;
        std::string Source;
        std::string Error;
        std::int32_t Interval;
    } cases[] = {
        {{Full("/home/ann"), Full("/mnt/nas/ann"), "14"}, Full("/home/ann"), "", 14},
        {{" " + Full("/home/ann") + " \t", Full("/mnt/nas/ann"), "14"},
         " " + Full("/home/ann") + " \t",
         "Source path begins and ends with a blank, and no folder has that name: \" " +
             Full("/home/ann") + " \t\"",
         14},
        {{Full("/home/ann"), Full("/mnt/nas/ann "), "7"},
         Full("/home/ann"),
         "Target path ends with a blank, and no folder has that name: \"" + Full("/mnt/nas/ann ") +
             "\"",
         7},
        {{Full("/home/ann"), Full("/home/ann/backup"), "7"},
         Full("/home/ann"),
         "the target folder lies inside the source folder, so the backup would copy itself",
         7},
        {{Full("/home/ann/photos"), Full("/home/ann"), "7"},
         Full("/home/ann/photos"),
         "the source folder lies inside the target folder, so mirroring would delete it",
         7},
        {{Full("/home/ann"), Full("/home/ann"), "7"},
         Full("/home/ann"),
         "It's not possible to backup same path (source and target paths equals) !",
         7},
        {{Full("/home/ann"), Full("/home/anna"), "7"}, Full("/home/ann"), "", 7},
        {{"   ", Full("/mnt/nas/ann"), "7"}, "", "Source path must have more than 2 characters", 7},
        {{Full("/home/ann"), Full("/mn"), "7"},
         Full("/home/ann"),
         "Target path must have more than 5 characters",
         7},
        {{"home/ann", Full("/mnt/nas/ann"), "7"}, "home/ann", "Source path must be a full path", 7},
        {{Full("/home/ann"), "mnt/nas/ann", "abc"},
         Full("/home/ann"),
         "Target path must be a full path",
         7},
        {{Full("/home/ann"), Full("/mnt/nas/ann"), "-1"}, Full("/home/ann"), "", -1},
    };
    // Interval is read whatever the error: "abc" yields 7, and "-1" passes as -1 without an error.
    // The target floor of more than 5 characters fails Full("/mn"), which is 3 characters on POSIX
    // and 5 on Windows.
    for (const auto& c : cases) {
        const NewJobCheck check = CheckNewJob(c.Input);
        EXPECT_EQ(check.Source, c.Source) << c.Input.Source;
        EXPECT_EQ(check.Error, c.Error) << c.Input.Source << " " << c.Input.Target;
        EXPECT_EQ(check.Interval, c.Interval) << c.Input.Interval;
    }
    // Both cases shown return the flag passed in.
    EXPECT_TRUE(ModeNotesShown(true));
    EXPECT_FALSE(ModeNotesShown(false));
}

TEST(WindowDecisions, TheDaysVersionsAreKeptAreAWholeNumberZeroOrMore) {
    // Blanks around the number are allowed. An empty text, a minus sign, trailing letters or
    // 99999999999, which exceeds the int range, each give KeepDaysError with 0 days.
    const struct {
        std::string Text;
        int Days;
        std::string_view Error;
    } cases[] = {
        {"30", 30, ""},
        {" 0 ", 0, ""},
        {"365", 365, ""},
        {"", 0, KeepDaysError},
        {"-1", 0, KeepDaysError},
        {"7x", 0, KeepDaysError},
        {"99999999999", 0, KeepDaysError},
    };
    for (const auto& c : cases) {
        // KeepDays defaults to "30", and these paths and interval raise no error, so any error
        // here comes from KeepDays alone.
        NewJobInput input{Full("/home/ann"), Full("/mnt/nas/ann"), "7"};
        EXPECT_EQ(input.KeepDays, "30");
        input.KeepDays = c.Text;
        const NewJobCheck check = CheckNewJob(input);
        EXPECT_EQ(check.KeepDays, c.Days) << c.Text;
        EXPECT_EQ(check.Error, c.Error) << c.Text;
    }
}

TEST(WindowDecisions, AboutTextsAndTheStart) {
    // Any version string, even a lone "0", is prefixed with "Release ".
    EXPECT_EQ(ReleaseText("1.2.3.4"), "Release 1.2.3.4");
    EXPECT_EQ(ReleaseText("0"), "Release 0");
    // rfind from position 0 can match only at the start, so this checks that the address begins
    // with "mailto:".
    EXPECT_EQ(MailtoAddress().rfind("mailto:", 0), 0u);
    // The match ignores case for ASCII letters and takes "/" or "--" in front, but not "-", a
    // trailing blank or extra letters. The entry with escaped non-ASCII bytes does not match
    // either.
    const struct {
        const char* Argument;
        bool Matches;
    } switches[] = {{"/autostart", true},  {"/AutoStart", true},
                    {"--autostart", true}, {"/autostart ", false},
                    {"-autostart", false}, {"/autostartx", false},
                    {"", false},           {"/\xC3\x84utostart", false}};
    for (const auto& s : switches)
        EXPECT_EQ(IsAutostartSwitch(s.Argument), s.Matches) << s.Argument;
    // One matching argument among others is enough; an empty list has none.
    EXPECT_TRUE(HasAutostartSwitch({"--verbose", "/AUTOSTART"}));
    EXPECT_FALSE(HasAutostartSwitch({}));
    // Only a true first argument gives First; with it false, the second argument still leaves
    // HandOver.
    EXPECT_EQ(StartRoleOf(true, false), StartRole::First);
    EXPECT_EQ(StartRoleOf(false, false), StartRole::HandOver);
    EXPECT_EQ(StartRoleOf(false, true), StartRole::HandOver);
    // With true the handover brings the running window forward; with false the new start ends
    // silently.
    EXPECT_EQ(HandOverStepOf(true), HandOverStep::BringForward);
    EXPECT_EQ(HandOverStepOf(false), HandOverStep::EndSilently);
}

} // namespace
} // namespace varnholt::ui_model
