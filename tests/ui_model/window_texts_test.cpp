// What the main window shows twice a second: the status text, the counters and the tray.

#include "platform/local_time.h"
#include "ui_model/tray_pixels.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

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
    EXPECT_EQ(StatusText("Waiting...", true, none), "Waiting...\r\nPaused...");
    EXPECT_EQ(StatusText("Waiting...", true, FailedAt1402()),
              "Waiting...\r\nPaused...\r\nBackup #4 failed at 14:02: source folder not "
              "reachable: /mnt/nas/Photos/");
    const ProgressCounters counters{12, 345, 6, 7890, 0, 0};
    EXPECT_EQ(FolderCountsText(counters), "folders: 12; files: 345");
    EXPECT_EQ(CopiedText(counters), "copied files: 6; 7890 B");
}

TEST(WindowTexts, TrayBlinksWhileRunningAndShowsTheLastFailureOtherwise) {
    const JobOutcomes none;
    const JobOutcomes failed = FailedAt1402();
    const std::string failure =
        "Backup #4 failed at 14:02: source folder not reachable: /mnt/nas/Photos/";
    const struct {
        const char* Name;
        bool Running;
        int Tick;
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
        TrayState state = TrayStateOf(c.Running, c.Tick, "Backup #3 is running", 1234, c.Outcomes);
        EXPECT_EQ(state.Image, c.Image) << c.Name;
        EXPECT_EQ(state.ToolTip, c.ToolTip) << c.Name;
    }
}

} // namespace
} // namespace varnholt::ui_model
