// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows twice a second: the status text, the counters and the tray.

#include "platform/local_time.h"
#include "ui_model/tray_pixels.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

// Builds outcomes holding one failure of backup 4 at 14:02 local time; the reason ends in "\r\n",
// and the expected texts below lack it, so that line break is dropped before it is shown.
JobOutcomes FailedAt1402() {
    double when = 0;
    platform::EncodeDateTime({2026, 12, 13, 14, 2, 0, 0}, when);
    JobOutcomes outcomes;
    outcomes.Record(4, false, "source folder not reachable: /mnt/nas/Photos/\r\n", when);
    return outcomes;
}

TEST(WindowTexts, StatusAddsThePausedLineAndTheLastFailure) {
    const JobOutcomes none;
    EXPECT_EQ(StatusText("Waiting...", false, none), "Waiting...");
    // The paused line is joined with "\r\n" and comes before the failure line, which gives the job
    // number, the hour and minute, and the reason.
    EXPECT_EQ(StatusText("Waiting...", true, none), "Waiting...\r\nPaused...");
    EXPECT_EQ(StatusText("Waiting...", true, FailedAt1402()),
              "Waiting...\r\nPaused...\r\nBackup #4 failed at 14:02: source folder not "
              "reachable: /mnt/nas/Photos/");
    // 7890 bytes are 7890 / 1024 = 7.705 KiB, which is shown with one decimal as 7.7 KiB.
    const ProgressCounters counters{12, 345, 6, 7890, 0, 0};
    EXPECT_EQ(FolderCountsText(counters), "folders: 12; files: 345");
    EXPECT_EQ(CopiedText(counters), "copied files: 6; 7.7 KiB");
}

TEST(WindowTexts, SizesReadInBinaryUnitsWithOneDecimal) {
    // Each step divides by 1024. A value that would round to 1024.0 in one unit is shown in the
    // next: 1048575 / 1024 = 1023.999 becomes 1.0 MiB. TiB is the last unit, so the largest int64
    // stays in TiB.
    const struct {
        std::int64_t Bytes;
        const char* Text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048524, "1023.9 KiB"},
        {1048575, "1.0 MiB"}, // would round to 1024.0 KiB
        {3250585, "3.1 MiB"},
        {2147483648LL, "2.0 GiB"},
        {1319413953331LL, "1.2 TiB"},
        {9223372036854775807LL, "8388608.0 TiB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableSize(c.Bytes), c.Text) << c.Bytes;
}

// The summary is the end time in the given formats, a dash, counts with thousands separators, the
// copied size as ReadableSize gives it, and then the result.
TEST(WindowTexts, TheRunSummaryGivesTheTimeTheCountersAndTheResult) {
    LastOutcome outcome;
    platform::EncodeDateTime({2026, 12, 13, 18, 46, 0, 0}, outcome.Ended);
    outcome.FilesChecked = 22000;
    outcome.FilesCopied = 12;
    outcome.BytesCopied = 3250585;
    const platform::DateTimeFormats dotted{"%d.%m.%Y", "%H:%M:%S"};
    const struct {
        RunResult Result;
        const char* Reason;
        const char* End;
    } cases[] = {
        {RunResult::Ok, "", "OK"},
        {RunResult::Failed, "cannot read /a/x: Permission denied",
         "failed: cannot read /a/x: Permission denied"},
        {RunResult::Failed, "", "failed: source or target folder not reachable"},
        {RunResult::Held, "", "held"},
        {RunResult::Stopped, "", "stopped"},
    };
    for (const auto& c : cases) {
        outcome.Result = c.Result;
        outcome.Reason = c.Reason;
        EXPECT_EQ(RunSummaryText(outcome, dotted),
                  std::string("13.12.2026 18:46:00 \u2014 22,000 files checked, 12 copied "
                              "(3.1 MiB), 0 deleted, ") +
                      c.End);
    }
    // The result is still Stopped from the loop's last case. A count of one takes the singular
    // "file".
    outcome.FilesChecked = 1;
    EXPECT_EQ(RunSummaryText(outcome, dotted),
              "13.12.2026 18:46:00 \u2014 1 file checked, 12 copied (3.1 MiB), 0 deleted, stopped");
    EXPECT_EQ(WaitingToRunText(outcome.Ended, dotted), "waiting to run, last 13.12.2026 18:46:00");
}

// While running, the image follows the tick: 1 on an odd tick, 0 on an even one. A recorded
// failure is then ignored. When idle, the failure gives both the image and the tooltip.
TEST(WindowTexts, TrayBlinksWhileRunningAndShowsTheLastFailureOtherwise) {
    const JobOutcomes none;
    const JobOutcomes failed = FailedAt1402();
    const std::string failure =
        "Backup #4 failed at 14:02: source folder not reachable: /mnt/nas/Photos/";
    const struct {
        const char* Name;
        bool Running;
        int Tick;
        // A reference member: each case refers to none or failed, which outlive the loop.
        const JobOutcomes& Outcomes;
        int Image;
        std::string ToolTip;
    } cases[] = {
        {"idle", false, 3, none, 0, "Varnholt"},
        {"running, odd tick", true, 3, none, 1, "Backup #3 is running \u2014 1,234 files"},
        {"running, even tick", true, 4, failed, 0, "Backup #3 is running \u2014 1,234 files"},
        {"after a failure", false, 3, failed, FailedTrayImage, failure},
    };
    for (const auto& c : cases) {
        // The running tooltip adds a dash and the file count with thousands separators to the
        // given label.
        TrayState state = TrayStateOf(c.Running, c.Tick, "Backup #3 is running", 1234, c.Outcomes);
        EXPECT_EQ(state.Image, c.Image) << c.Name;
        EXPECT_EQ(state.ToolTip, c.ToolTip) << c.Name;
    }
}

// The extra tooltip lines are joined with "\n". Paused comes before the held count, and a count of
// one takes the singular "backup".
TEST(WindowTexts, TheTrayTooltipNamesThePauseAndCountsTheHeldJobs) {
    const struct {
        bool Running;
        int Held;
        bool Paused;
        std::string ToolTip;
    } cases[] = {
        {false, 0, false, "Varnholt"},
        {false, 1, false, "Varnholt\n1 backup held"},
        {true, 3, false, "Backup #3 is running \u2014 1,234 files\n3 backups held"},
        {false, 0, true, "Varnholt\nPaused..."},
        {true, 2, true, "Backup #3 is running \u2014 1,234 files\nPaused...\n2 backups held"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            TrayStateOf(c.Running, 3, "Backup #3 is running", 1234, {}, c.Held, c.Paused).ToolTip,
            c.ToolTip);
    EXPECT_EQ(HeldNotice(4, "would delete 60 files").Title, "Backup #4 held");
    EXPECT_EQ(HeldNotice(4, "would delete 60 files").Text, "would delete 60 files");
}

// Twelve failures are given. Only f1 to f10 are listed, followed by "… and 2 more". rfind at
// position 0 checks the text's start.
TEST(WindowTexts, TheRestoreTellsItsFilesAndAtMostTenFailures) {
    std::vector<std::string> failures;
    for (int i = 1; i <= 12; ++i)
        failures.push_back("cannot restore f" + std::to_string(i));
    EXPECT_EQ(RestoredText(1, "/r", {}), "1 file restored into /r.");
    const std::string text = RestoredText(1234, "/r", failures);
    EXPECT_EQ(text.rfind("1,234 files restored into /r.\n\ncannot restore f1\n", 0), 0u) << text;
    EXPECT_NE(text.find("cannot restore f10\n\u2026 and 2 more"), std::string::npos) << text;
    // "f11" is searched for as a whole, because "f1" alone also matches f10.
    EXPECT_EQ(text.find("f11"), std::string::npos) << text;
    // The given time stamp is followed by a dash and the replaced, deleted and added counts, with
    // thousands separators.
    EXPECT_EQ(RunChoiceText("2026-12-14 10:05:03", 3, 1, 1500),
              "2026-12-14 10:05:03 \u2014 3 replaced, 1 deleted, 1,500 added");
}

} // namespace
} // namespace varnholt::ui_model
