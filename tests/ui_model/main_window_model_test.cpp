// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's model without a display: a view that records what it was told and
// answers the questions it was given, over a real job file in a folder of the test's own and
// a running backup thread.

#include "cli/cli.h"
#include "jobstore/instance_lock.h"
#include "jobstore/job_actions.h"
#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"
#include "platform/autostart.h"
#include "support/app_data_folder.h"
#include "support/autostart_entry.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"
#include "sync/version_store.h"
#include "ui_model/add_job_dialog.h"
#include "ui_model/main_window_model.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>

namespace varnholt::test {
namespace {

using namespace ui_model;

// Records every WindowView call in a public field the tests read. It answers Ask from a queue and
// holds posted work until RunPosted, so each test decides when updates from the backup thread
// reach the model.
class RecordingView : public WindowView {
public:
    // The steps posted from other threads wait here until the test runs them, as a view's
    // event loop would.
    void Post(std::function<void()> step) override {
        // Post is called from the backup thread while the test thread may be running RunPosted, so
        // the queue is locked.
        std::lock_guard<std::mutex> hold(PostedLock);
        Posted.push_back(std::move(step));
    }
    void RunPosted() {
        // Swapping the queue out under the lock lets the steps run without holding it. A step that
        // posts again adds to a fresh queue instead of deadlocking on the non-recursive mutex.
        std::vector<std::function<void()>> steps;
        {
            std::lock_guard<std::mutex> hold(PostedLock);
            steps.swap(Posted);
        }
        for (const auto& step : steps)
            step();
    }

    // Answers in the order queued; a question with none queued is answered No.
    Answer Ask(const Question& question) override {
        // Every question is recorded before it is answered, including those that fall back to No.
        Asked.emplace_back(question.Text);
        AskedButtons.push_back(question.Buttons);
        if (Answers.empty())
            return Answer::No;
        const Answer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowError(std::string_view text) override { Errors.emplace_back(text); }
    void ShowWarning(std::string_view text) override { Warnings.emplace_back(text); }
    void Notify(const Notice& notice) override { Notices.push_back(notice); }
    void ShowRows(const std::vector<GridRow>& rows, int current) override {
        // The current row is kept in Selected, which CurrentRow returns. Tests move the selection
        // by setting Selected directly.
        Rows = rows;
        Selected = current;
    }
    int CurrentRow() const override { return Selected; }
    void ShowLog(const std::string& text) override { Log = text; }
    void ShowTray(const TrayState& state) override { Tray = state; }
    void ShowProgress(const ProgressTexts& texts) override { Progress = texts; }
    bool OpenFolder(const std::string& folder) override {
        // The folder is recorded whether or not opening succeeds. FoldersOpen lets a test make the
        // open fail.
        Opened.push_back(folder);
        return FoldersOpen;
    }
    void ShuttingDown() override { ++ShutdownsBegun; }

    std::deque<Answer> Answers;
    std::vector<std::string> Asked;
    std::vector<AnswerButtons> AskedButtons;
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    std::vector<Notice> Notices;
    std::vector<GridRow> Rows;
    // Stays -1 until the first ShowRows call.
    int Selected = -1;
    std::string Log;
    TrayState Tray;
    ProgressTexts Progress;
    std::vector<std::string> Opened;
    bool FoldersOpen = true;
    int ShutdownsBegun = 0;

private:
    std::mutex PostedLock;
    std::vector<std::function<void()>> Posted;
};

// Each test gets its own temporary folder, with the app data folder redirected into it and an
// autostart entry of its own. The job file and the logon entry therefore belong to that test
// alone.
class MainWindowModelTest : public ::testing::Test {
protected:
    TempFolder Temp;
    ScopedAppDataFolder AppData{Temp / "config"};
    ScopedAutostartEntry Entry;

    // SyncProgress is state shared by the whole process. It is cleared before each test, and
    // Paused is reset after, since a test may leave it paused.
    void SetUp() override { ClearProgress(); }
    void TearDown() override { SyncProgress.Paused = false; }

    // Jobs in the job file, each a source and a target folder in the test's folder.
    void SeedJobs(const std::vector<std::string>& sources) {
        // Each source "x" becomes a job with target "x-copy" and an interval of 7 days, written to
        // the job file through this config.
        TDmConfig config;
        for (const std::string& source : sources)
            AddBackupJob(config, Temp / source, Temp / (source + "-copy"), 7, true);
    }
    std::size_t JobsInFile() {
        // Loads the file afresh, so it counts what was saved, not what a model shows.
        TDmConfig config;
        config.LoadBackups();
        return config.Jobs().size();
    }
    // This is the path a new config resolves, the same job file the model and the command line
    // read.
    std::string JobFile() { return TDmConfig().GetCSVPath(); }
    // The model with the jobs shown and no backup thread, which might take an approval or
    // run a job before the test looks.
    std::unique_ptr<MainWindowModel> Shown(RecordingView& view) {
        // The model loads and shows the jobs without Start, so no backup thread runs and the logon
        // entry is left alone.
        auto model = std::make_unique<MainWindowModel>(view);
        model->LoadJobs();
        model->RefreshViews();
        return model;
    }
    std::unique_ptr<MainWindowModel> Started(RecordingView& view,
                                             const std::vector<std::string>& arguments = {}) {
        auto model = std::make_unique<MainWindowModel>(view);
        model->LoadJobs();
        // Start takes the command-line arguments and the entry's name. The tests below show it
        // displays the rows, creates BackupThread and writes the logon entry.
        model->Start(arguments, Entry.Name);
        return model;
    }
};

TEST_F(MainWindowModelTest, StartShowsTheJobsRunsTheThreadAndSetsTheLogonStart) {
    RecordingView view;
    SeedJobs({"a", "b"});
    // The mixed-case /AutoStart marks an autostarted window, and the unknown argument is ignored.
    // The entry that gets written carries /autostart in lower case.
    auto model = Started(view, {"--other", "/AutoStart"});
    ASSERT_EQ(view.Rows.size(), 2u);
    EXPECT_EQ(view.Selected, 0);
    EXPECT_EQ(model->ShownJobs().size(), 2u);
    EXPECT_NE(BackupThread.load(), nullptr);
    EXPECT_TRUE(model->AutostartPresent());
    std::string value;
    // A false return means no error. A missing entry reads as an empty value, which the next test
    // relies on.
    EXPECT_FALSE(platform::ReadAutostartValue(Entry.Name, value));
    EXPECT_NE(value.find("/autostart"), std::string::npos) << value;
    EXPECT_TRUE(model->StartupErrors().empty());

    // The autostarted window counts as up until it was shown once.
    EXPECT_EQ(model->TrayClicked(true, false), TrayClick::Show);
    model->WindowShown();
    EXPECT_EQ(model->TrayClicked(true, false), TrayClick::Hide);
}

// "Start with my logon" unchecked removes the entry and keeps it away over later starts;
// checked again, it writes the entry at once.
TEST_F(MainWindowModelTest, TheLogonStartCanBeTurnedOffAndStaysOffOverAStart) {
    // Reads the entry's value and fails the test on a read error.
    const auto entry = [&] {
        std::string value;
        EXPECT_FALSE(platform::ReadAutostartValue(Entry.Name, value));
        return value;
    };
    // Returns the check mark of the tray menu's logon item, and fails the test if the menu has no
    // such item.
    const auto logonItem = [](const MainWindowModel& model) {
        for (const MenuItem& item : model.TrayMenu())
            if (item.Command == MenuCommand::LogonStart)
                return item.Checked;
        ADD_FAILURE() << "no logon item";
        return false;
    };
    RecordingView view;
    {
        // Each block destroys its model at the closing brace. The next Started then has to read
        // the logon choice back from what was stored.
        auto model = Started(view);
        EXPECT_TRUE(model->StartsWithLogon());
        EXPECT_TRUE(logonItem(*model));
        ASSERT_FALSE(entry().empty());
        model->ToggleLogonStart();
        EXPECT_FALSE(logonItem(*model));
        EXPECT_EQ(entry(), "");
    }
    {
        auto model = Started(view);
        EXPECT_FALSE(model->StartsWithLogon());
        EXPECT_EQ(entry(), "") << "not written again at the start";
        model->ToggleLogonStart();
        EXPECT_TRUE(logonItem(*model));
        EXPECT_NE(entry().find("/autostart"), std::string::npos);
    }
    // Turned on again in the second start, the logon start stays on in the third, with no error
    // shown.
    auto model = Started(view);
    EXPECT_TRUE(model->StartsWithLogon());
    EXPECT_TRUE(view.Errors.empty());
}

// Removing a job asks in every view: "Remove" with Yes and No, saved at once; the grid's own
// deletion with OK and Cancel, saved at the next save. An empty table asks nothing.
TEST_F(MainWindowModelTest, RemovingAJobAsksFirstAndOnlyYesRemovesIt) {
    // Action is a member-function pointer, so one loop drives both RemoveJob and DeleteRecord. For
    // "delete, ok" InFile stays at 2 while Shown drops to 1, because DeleteRecord leaves saving to
    // a later save.
    const struct {
        const char* Name;
        void (MainWindowModel::*Action)();
        std::vector<std::string> Jobs;
        bool Answer;
        std::vector<std::string> Asked;
        AnswerButtons Buttons;
        std::size_t Shown;
        std::size_t InFile;
    } cases[] = {
        {"remove, empty", &MainWindowModel::RemoveJob, {}, true, {}, {}, 0, 0},
        {"remove, no",
         &MainWindowModel::RemoveJob,
         {"a", "b"},
         false,
         {std::string(RemoveQuestion)},
         AnswerButtons::YesNo,
         2,
         2},
        {"remove, yes",
         &MainWindowModel::RemoveJob,
         {"a", "b"},
         true,
         {std::string(RemoveQuestion)},
         AnswerButtons::YesNo,
         1,
         1},
        {"delete, empty", &MainWindowModel::DeleteRecord, {}, true, {}, {}, 0, 0},
        {"delete, cancel",
         &MainWindowModel::DeleteRecord,
         {"a", "b"},
         false,
         {"Delete record?"},
         AnswerButtons::OkCancel,
         2,
         2},
        {"delete, ok",
         &MainWindowModel::DeleteRecord,
         {"a", "b"},
         true,
         {"Delete record?"},
         AnswerButtons::OkCancel,
         1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removing the config folder drops the previous case's job file, so each case seeds only
        // its own jobs.
        std::filesystem::remove_all(Temp / "config");
        SeedJobs(c.Jobs);
        RecordingView view;
        // One answer is queued. The empty-table cases must not ask, so it stays unused there.
        view.Answers = {c.Answer ? Answer::Yes : Answer::No};
        auto model = Started(view);
        (model.get()->*c.Action)();
        // Steps the action posted run before the checks, so rows shown through Post are counted.
        view.RunPosted();
        EXPECT_EQ(view.Asked, c.Asked);
        // All questions in a case use the same buttons, so the expected list is that value once
        // per question.
        EXPECT_EQ(view.AskedButtons, std::vector<AnswerButtons>(c.Asked.size(), c.Buttons));
        EXPECT_EQ(view.Rows.size(), c.Shown);
        EXPECT_EQ(model->ShownJobs().size(), c.Shown);
        EXPECT_EQ(JobsInFile(), c.InFile);
        EXPECT_TRUE(view.Errors.empty());
    }
}

TEST_F(MainWindowModelTest, TheCloseBoxAsksAndYesHidesWhileTheOtherClosesSaveOnce) {
    RecordingView view;
    SeedJobs({"a"});
    auto model = Started(view);
    // Yes and then Dismissed are queued. The third close finds the queue empty and gets No, which
    // is the answer that ends the program.
    view.Answers = {Answer::Yes, Answer::Dismissed};
    EXPECT_EQ(model->Close(CloseRequest::CloseBox), CloseOutcome::Hide);
    EXPECT_EQ(view.Asked, std::vector<std::string>{std::string(MinimizeQuestion)});
    EXPECT_EQ(view.AskedButtons.at(0), AnswerButtons::YesClose);
    // The question put away with Escape or its close button hides the window too.
    EXPECT_EQ(model->Close(CloseRequest::CloseBox), CloseOutcome::Hide);
    EXPECT_EQ(view.Asked.size(), 2u);
    EXPECT_FALSE(model->ShutdownDone());
    ASSERT_NE(BackupThread.load(), nullptr);
    EXPECT_FALSE(BackupThread.load()->Finished());

    // Close, the answer that ends the program: the thread stops and the job file is saved.
    std::filesystem::remove(model->Config().GetCSVPath());
    EXPECT_EQ(model->Close(CloseRequest::CloseBox), CloseOutcome::Close);
    EXPECT_TRUE(model->ShutdownDone());
    EXPECT_EQ(BackupThread.load(), nullptr);
    EXPECT_EQ(JobsInFile(), 1u);
    // Once the shutdown ran, no close asks or saves again.
    std::filesystem::remove(model->Config().GetCSVPath());
    for (CloseRequest request :
         {CloseRequest::CloseBox, CloseRequest::MenuClose, CloseRequest::EndOfSession})
        EXPECT_EQ(model->Close(request), CloseOutcome::Close);
    // There are still three questions and one ShuttingDown call, so the later closes skip both.
    EXPECT_EQ(view.Asked.size(), 3u);
    EXPECT_EQ(view.ShutdownsBegun, 1);
    EXPECT_EQ(JobsInFile(), 0u);
}

TEST_F(MainWindowModelTest, TheTrayMenuAndTheEndOfTheSessionCloseWithoutAsking) {
    // Each request gets its own model. The thread is gone after each close, so the next Started
    // creates a new one.
    for (CloseRequest request : {CloseRequest::MenuClose, CloseRequest::EndOfSession}) {
        RecordingView view;
        auto model = Started(view);
        EXPECT_EQ(model->Close(request), CloseOutcome::Close);
        EXPECT_TRUE(view.Asked.empty());
        EXPECT_TRUE(model->ShutdownDone());
        EXPECT_EQ(BackupThread.load(), nullptr);
    }
}

TEST_F(MainWindowModelTest, AFailedRunIsNotifiedAndStaysMarkedInTheGridAndTheTray) {
    RecordingView view;
    // The folder "missing" is never created, so the run fails because its source cannot be
    // reached.
    SeedJobs({"missing"});
    auto model = Started(view);
    model->RunNow();
    // The outcome reaches the model through steps the thread posts, so they are run on every try.
    ASSERT_TRUE(Eventually([&] {
        view.RunPosted();
        return model->Outcomes().Of(1) != nullptr;
    }));
    ASSERT_EQ(view.Notices.size(), 1u);
    EXPECT_EQ(view.Notices[0].Title, "Backup #1 failed");
    // The notice text is the reason alone, with the folder path ending in a slash; the title
    // carries the job ID.
    EXPECT_EQ(view.Notices[0].Text, "source folder not reachable: " + Temp / "missing/");
    ASSERT_EQ(view.Rows.size(), 1u);
    EXPECT_TRUE(view.Rows[0].Failed);
    // rfind at position 0 checks that the log box starts with the reason.
    EXPECT_EQ(view.Log.rfind("source folder not reachable: ", 0), 0u) << view.Log;
    // The tray blinks until the pass is over; the tick after it shows the failure. A refresh
    // queued before the run's start may have read the outcome first: the run's end, told
    // before the pass is over, makes the failure the news again.
    ASSERT_TRUE(Eventually([] { return !SyncProgress.BackupRunning; }));
    view.RunPosted();
    // Tick reads the model's state and sets the tray image and the status text from it.
    model->Tick();
    EXPECT_EQ(view.Tray.Image, FailedTrayImage);
    EXPECT_NE(view.Progress.Status.find("Backup #1 failed at "), std::string::npos)
        << view.Progress.Status;
}

TEST_F(MainWindowModelTest, AFailureStaysShownAfterARestartAndIsToldOnlyWhenNew) {
    SeedJobs({"missing"});
    {
        RecordingView view;
        auto model = Started(view);
        model->RunNow();
        ASSERT_TRUE(Eventually([&] {
            view.RunPosted();
            return model->Outcomes().Of(1) != nullptr;
        }));
        ASSERT_EQ(view.Notices.size(), 1u);
        // This model is shut down, so the next one can only know of the failure from what was
        // stored.
        model->ShutDown(true);
    }
    RecordingView view;
    // The model is built with Shown rather than Started, so no thread runs and every later check
    // reflects the stored outcome.
    auto model = Shown(view);
    ASSERT_NE(model->Outcomes().Of(1), nullptr);
    EXPECT_TRUE(model->Outcomes().Of(1)->Failed);
    ASSERT_EQ(view.Rows.size(), 1u);
    EXPECT_TRUE(view.Rows[0].Failed);
    model->Tick();
    EXPECT_EQ(view.Tray.Image, FailedTrayImage);
    EXPECT_NE(view.Progress.Status.find("Backup #1 failed at "), std::string::npos)
        << view.Progress.Status;
    // The log box holds the kept run's summary with its counters, ending in the failure's reason.
    EXPECT_NE(view.Log.find(" 0 deleted, failed: source folder not reachable: "), std::string::npos)
        << view.Log;
    EXPECT_TRUE(view.Notices.empty()) << "told before the restart";
}

TEST_F(MainWindowModelTest, TheTickShowsTheCountersAndThePauseAndTheTrayBlinks) {
    RecordingView view;
    auto model = Started(view);
    // The counters are set directly in SyncProgress, the state the backup thread fills.
    // BackupRunning is set so the tray blinks.
    SyncProgress.FolderCount = 12;
    SyncProgress.FileCount = 345;
    SyncProgress.CurrentPath.Set("/data/photos/");
    SyncProgress.BackupRunning = true;
    model->TogglePause();
    std::vector<int> images;
    for (int tick = 0; tick < 3; ++tick) {
        model->Tick();
        images.push_back(view.Tray.Image);
    }
    SyncProgress.BackupRunning = false;
    // While a backup runs, the tray image alternates on each tick, starting from 1.
    EXPECT_EQ(images, (std::vector<int>{1, 0, 1}));
    // The folder and file counts form one text, separated by a semicolon.
    EXPECT_EQ(view.Progress.FolderCounts, "folders: 12; files: 345");
    EXPECT_EQ(view.Progress.CurrentPath, "/data/photos/");
    // The pause is named in the status text and in the tray's tooltip, and leaves both with it.
    EXPECT_TRUE(view.Progress.Status.ends_with("\r\nPaused...")) << view.Progress.Status;
    EXPECT_NE(view.Tray.ToolTip.find("\nPaused..."), std::string::npos) << view.Tray.ToolTip;
    model->TogglePause();
    model->Tick();
    EXPECT_EQ(view.Progress.Status.find("Paused..."), std::string::npos);
    EXPECT_EQ(view.Tray.ToolTip.find("Paused..."), std::string::npos);
}

TEST_F(MainWindowModelTest, StartupErrorsComeOneABoxAndWarningsAllInOne) {
    // An unreadable number counts as an error. A cut-off last line and a repeated ID give two
    // warnings. The thread starts in both cases.
    const struct {
        const char* Name;
        std::string JobFile;
        std::size_t Errors;
        std::size_t Warnings;
    } cases[] = {
        {"unreadable number", "\"ID\",\"Days\",\r\n\"1\",\"x7\",\r\n", 1, 0},
        {"a last line cut off and a repeated ID",
         "\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target folder\",\"Last update\","
         "\"Log\",\n\"3\",\" \",\"M\",\"7\",\"/a/\",\"/b/\",,,\n\"3\",\" \",\"M\",\"7\",\"/c/\","
         "\"/d/\",,,\n\"9\",\" \",\"M\",\"7\",\"/ho",
         0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordingView view;
        // The job file is written directly where the config looks for it, before Start reads it.
        WriteFile(Temp / "config/zan/Varnholt/backups.csv", c.JobFile);
        auto model = Started(view);
        EXPECT_EQ(model->StartupErrors().size(), c.Errors);
        EXPECT_EQ(model->StartupWarnings().size(), c.Warnings);
        EXPECT_NE(BackupThread.load(), nullptr);
        // Each error gets a box of its own, in order. The warnings are joined with newlines into a
        // single box.
        model->ShowStartupErrors();
        EXPECT_EQ(view.Errors, model->StartupErrors());
        std::vector<std::string> warningBoxes;
        if (c.Warnings > 0)
            warningBoxes.push_back(model->StartupWarnings()[0] + "\n" +
                                   model->StartupWarnings()[1]);
        EXPECT_EQ(view.Warnings, warningBoxes);
    }
}

TEST_F(MainWindowModelTest, AFolderThatCannotBeOpenedIsToldWithItsName) {
    RecordingView view;
    SeedJobs({"a"});
    auto model = Started(view);
    view.FoldersOpen = false;
    // The model opens the current row's target. The view reports that the open failed, so the
    // model shows an error naming that folder.
    model->OpenJobFolder(JobField::Target);
    ASSERT_EQ(view.Opened.size(), 1u);
    EXPECT_EQ(view.Errors, std::vector<std::string>{CannotOpenFolderText(view.Opened[0])});
    // The opened path ends in a slash.
    EXPECT_EQ(view.Opened[0], Temp / "a-copy/");
}

TEST_F(MainWindowModelTest, PriorityPressesMoveTheThreadsLevel) {
    RecordingView view;
    auto model = Started(view);
    // From the starting level, Left gives digit 4 with thread priority Lower, and then Right gives
    // 5 with Lowest.
    EXPECT_EQ(model->PressPriority(PressedButton::Left).Digit, 4);
    EXPECT_EQ(BackupThread.load()->Priority(), platform::ThreadPriority::Lower);
    EXPECT_EQ(model->PressPriority(PressedButton::Right).Digit, 5);
    EXPECT_EQ(BackupThread.load()->Priority(), platform::ThreadPriority::Lowest);
}

// A hold is read from its file at every refresh and told by the backup thread: the row is
// marked with the hold's text, the tray counts the held jobs, the job's menu offers "Run
// anyway", and a balloon tells of each new hold.
TEST_F(MainWindowModelTest, AHeldJobIsMarkedCountedAndToldAndOnlyItCanRunAnyway) {
    RecordingView view;
    SeedJobs({"a", "b"});
    const std::string hold = "would delete 60 of 100 files";
    // WriteHold returns false when it succeeds. Job 2 is held before the model starts, so the
    // first rows already show it.
    ASSERT_FALSE(WriteHold(JobFile(), 2, hold));
    auto model = Started(view);
    ASSERT_EQ(view.Rows.size(), 2u);
    EXPECT_FALSE(view.Rows[0].Held);
    EXPECT_TRUE(view.Rows[1].Held);
    EXPECT_EQ(view.Rows[1].HoldToolTip, HoldToolTip(hold));
    model->Tick();
    // The tray tooltip adds the number of held jobs on a second line.
    EXPECT_EQ(view.Tray.ToolTip, "Varnholt\n1 backup held");
    auto runAnyway = [&] {
        for (const MenuItem& item : model->JobMenu())
            if (item.Command == MenuCommand::RunAnyway)
                return item.Enabled;
        return false;
    };
    // Selected is still row 0, job 1, which is not held. Run anyway is enabled only once row 1 is
    // chosen.
    EXPECT_FALSE(runAnyway());
    view.Selected = 1;
    EXPECT_TRUE(runAnyway());

    ASSERT_FALSE(WriteHold(JobFile(), 1, "the source is empty"));
    // JobHeld posts its work instead of calling the view directly, so no notice exists until
    // RunPosted.
    BackupThread.load()->JobHeld(1, "the source is empty");
    EXPECT_TRUE(view.Notices.empty()) << "told on the view's thread";
    view.RunPosted();
    ASSERT_EQ(view.Notices.size(), 1u);
    EXPECT_EQ(view.Notices[0].Title, "Backup #1 held");
    EXPECT_EQ(view.Notices[0].Text, "the source is empty");
    EXPECT_TRUE(view.Rows[0].Held);
    // The refresh reads the holds from the file again, so row 0 and the count now include job 1.
    EXPECT_EQ(view.Tray.ToolTip, "Varnholt\n2 backups held");

    // Held again at the next check for the same reason: no second balloon; another reason is.
    BackupThread.load()->JobHeld(1, "the source is empty");
    view.RunPosted();
    EXPECT_EQ(view.Notices.size(), 1u);
    BackupThread.load()->JobHeld(1, "the target belongs to job 2");
    view.RunPosted();
    EXPECT_EQ(view.Notices.size(), 2u);
}

// "Run anyway" is `approve` and `force` at once, and only for a held job.
TEST_F(MainWindowModelTest, RunAnywayApprovesAndForcesAHeldJobOnly) {
    // Each pass builds a fresh file with one dated job and calls RunAnyway on it, first unheld and
    // then held.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        std::filesystem::remove_all(Temp / "config");
        {
            TDmConfig config;
            AddBackupJob(config, Temp / "a", Temp / "a-copy", 7, true);
            config.KbmBackups.Edit();
            // A LastUpdate is set so that clearing it can be seen in the saved file.
            config.KbmBackups.FieldByName("LastUpdate").SetAsDateTime(45000.5);
            config.KbmBackups.Post();
            config.SaveBackups();
        }
        if (held) {
            ASSERT_FALSE(WriteHold(JobFile(), 1, "would delete 60 of 100 files"));
        }
        RecordingView view;
        auto model = Shown(view);
        model->RunAnyway();
        EXPECT_TRUE(view.Errors.empty());
        // TakeApproval reports whether an approval was waiting, so only the held pass leaves one.
        EXPECT_EQ(TakeApproval(JobFile(), 1), held);
        TDmConfig saved;
        saved.LoadBackups();
        ASSERT_EQ(saved.Jobs().size(), 1u);
        // The saved LastUpdate is cleared only when the job was held.
        EXPECT_EQ(std::holds_alternative<std::monostate>(saved.Jobs()[0][JobField::LastUpdate]),
                  held);
    }
}

TEST_F(MainWindowModelTest, TheVersionsFolderOpensOnceTheTargetKeepsVersions) {
    RecordingView view;
    SeedJobs({"a"});
    auto model = Shown(view);
    const std::string target = Temp / "a-copy/";
    // No store folder exists yet, so nothing opens and a warning names the target.
    model->OpenVersionsFolder();
    EXPECT_TRUE(view.Opened.empty());
    EXPECT_EQ(view.Warnings, std::vector<std::string>{NoVersionsYetText(target)});
    // Asked for a restore subject, the model gives none and warns a second time.
    EXPECT_FALSE(model->RestoreSubjectOfCurrent());
    EXPECT_EQ(view.Warnings.size(), 2u);

    // Creating the store folder is all it takes for the open to go ahead.
    std::filesystem::create_directories(StoreFolder(target));
    model->OpenVersionsFolder();
    EXPECT_EQ(view.Opened, std::vector<std::string>{StoreFolder(target)});
    EXPECT_TRUE(view.Errors.empty());
}

// The restore dialog's runs come newest first; restoring at one brings back the backup as it
// was before that run, into the folder chosen, never into the backup itself.
TEST_F(MainWindowModelTest, RestoreBringsBackTheStateBeforeTheChosenRun) {
    RecordingView view;
    SeedJobs({"a"});
    const std::string target = Temp / "a-copy/";
    WriteFile(target + "kept.txt", "kept");
    WriteFile(target + "f.txt", "first");
    const std::vector<std::string> contents{"second", "third"};
    // Two runs, 60 seconds apart, each move the current f.txt aside as replaced and write the next
    // content. The store then holds "first" and "second" as earlier states, while the target ends
    // with "third".
    for (std::size_t run = 0; run < contents.size(); ++run) {
        RunVersions versions;
        ASSERT_FALSE(
            versions.Begin(target, {1700000000 + static_cast<std::int64_t>(run) * 60, 0}, 1));
        ASSERT_FALSE(versions.MoveAside("f.txt", VersionEvent::Replaced));
        WriteFile(target + "f.txt", contents[run]);
        ASSERT_FALSE(versions.Finish());
    }
    auto model = Shown(view);
    const std::optional<RestoreSubject> subject = model->RestoreSubjectOfCurrent();
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->JobId, 1);
    EXPECT_EQ(subject->Target, target);
    ASSERT_EQ(subject->Runs.size(), 2u);
    // The later run comes first, its time being the base plus 60.
    EXPECT_EQ(subject->Runs[0].Time.Seconds, 1700000060);
    EXPECT_NE(subject->Runs[0].Text.find(" \u2014 1 replaced, 0 deleted, 0 added"),
              std::string::npos)
        << subject->Runs[0].Text;

    // Restoring at the newest run gives f.txt as "second"; at the older run, "first". kept.txt
    // never changed and comes back both times, so each restore counts 2 files.
    const struct {
        std::size_t Run;
        std::string Content;
    } cases[] = {{0, "second"}, {1, "first"}};
    for (const auto& c : cases) {
        const std::string destination = Temp / ("restored" + std::to_string(c.Run));
        const RestoreResult result = RestoreInto(target, subject->Runs[c.Run].Time, destination);
        EXPECT_TRUE(result.Ok) << result.Text;
        EXPECT_EQ(result.Text, "2 files restored into " + destination + ".");
        EXPECT_EQ(ReadFile(destination + "/f.txt"), c.Content);
        EXPECT_EQ(ReadFile(destination + "/kept.txt"), "kept");
    }

    // The target itself, a folder inside it, and the folder that holds it are all refused, and
    // nothing is created inside the target.
    for (const std::string& refused : {target, target + "inside", std::string(Temp / "")}) {
        const RestoreResult result = RestoreInto(target, subject->Runs[0].Time, refused);
        EXPECT_FALSE(result.Ok) << refused;
        EXPECT_NE(result.Text.find("overlaps the backup"), std::string::npos) << result.Text;
    }
    EXPECT_FALSE(std::filesystem::exists(target + "inside"));
    // An empty destination and a relative one each get their own error.
    EXPECT_EQ(RestoreInto(target, subject->Runs[0].Time, "").Text, NoRestoreFolderError);
    EXPECT_EQ(RestoreInto(target, subject->Runs[0].Time, "relative").Text,
              RestoreFolderNotFullError);
}

// The add keeps versions for the days typed, asks before keeping none, and tells the job
// store's refusal as it comes.
TEST_F(MainWindowModelTest, AddingAJobKeepsItsDaysAndAsksBeforeKeepingNone) {
    // KeepDays is the text as typed. "0" asks first, and a No adds nothing and sets no error. Text
    // that is not a number adds nothing and sets an error. A file where the config folder belongs
    // makes the job store refuse the add.
    const struct {
        const char* Name;
        std::string KeepDays;
        bool Answer;
        bool JobFileBlocked;
        std::vector<std::string> Asked;
        bool Added;
        int Days;
    } cases[] = {
        {"30", "30", false, false, {}, true, 30},
        {"0, no", "0", false, false, {std::string(KeepNoVersionsQuestion)}, false, 0},
        {"0, yes", "0", true, false, {std::string(KeepNoVersionsQuestion)}, true, 0},
        {"not a number", "x", true, false, {}, false, 0},
        {"refused", "5", true, true, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Temp / "config");
        if (c.JobFileBlocked)
            WriteFile(Temp / "config/zan/Varnholt", "a file where the folder goes");
        TDmConfig config;
        std::vector<std::string> asked;
        const NewJobCheck check =
            AddNewJob(config, {Temp / "src", Temp / "dst", "7", c.KeepDays, true},
                      [&](std::string_view question) {
                          asked.emplace_back(question);
                          return c.Answer;
                      });
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(check.Added, c.Added);
        // Error is empty only for a job that was added or a question that was declined.
        EXPECT_EQ(check.Error.empty(), c.Added || c.Asked.size() == 1) << check.Error;
        if (c.Added) {
            EXPECT_EQ(JobsInFile(), 1u);
            // The days kept are read back from the job's settings.
            EXPECT_EQ(ReadJobSettings(config.GetCSVPath(), 1).Keep.Days, c.Days);
        }
    }
}

// varnholt-cli on the same job file, as the user runs it beside the window.
int RunCliHere(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    int status = cli::RunCli(args, cli::Streams{out, err, false});
    // The command's error output is shown only when the exit status is not ExitOk.
    EXPECT_EQ(status, cli::ExitOk) << args[0] << ": " << err.str();
    return status;
}

std::vector<std::int32_t> IdsOf(const std::vector<JobRecord>& jobs) {
    std::vector<std::int32_t> ids;
    for (const JobRecord& job : jobs)
        ids.push_back(std::get<std::int32_t>(job[JobField::ID]));
    return ids;
}

TEST_F(MainWindowModelTest, JobsChangedByTheCommandLineAreShownAndRunByTheWindowsBackups) {
    for (const char* name : {"one", "two", "three"})
        WriteFile(Temp / name + "/a.txt", name);
    std::filesystem::create_directories(Temp / "copy"); // the share; each job's folder is made
    RunCliHere({"add", Temp / "one", Temp / "copy/one"});
    RunCliHere({"add", Temp / "two", Temp / "copy/two"});
    RunCliHere({"run"});
    // The share is emptied after the first run, so anything found in it later came from the
    // window's backups.
    std::filesystem::remove_all(Temp / "copy");
    std::filesystem::create_directories(Temp / "copy");
    RunCliHere({"force", "1"}); // due, until it is removed

    RecordingView view;
    auto model = Started(view);
    RunCliHere({"add", Temp / "three", Temp / "copy/three"});
    RunCliHere({"remove", "1"});
    RunCliHere({"force", "2"});
    // After DiskCheckTicks ticks the model picks up the command line's changes to the job file
    // without a restart.
    for (int tick = 0; tick < MainWindowModel::DiskCheckTicks; ++tick)
        model->Tick();
    view.RunPosted();
    EXPECT_EQ(IdsOf(model->ShownJobs()), (std::vector<std::int32_t>{2, 3})) << "shown at once";

    TBackupThread* thread = BackupThread.load();
    ASSERT_NE(thread, nullptr);
    // CheckNow asks for a pass, and PassCount counts the passes that have finished.
    model->CheckNow();
    ASSERT_TRUE(Eventually([&] { return thread->PassCount >= 1; })) << "no pass came";
    model->ShutDown(true);
    EXPECT_FALSE(std::filesystem::exists(Temp / "copy/one")) << "the removed job did not run";
    EXPECT_EQ(ReadFile(Temp / "copy/two/a.txt"), "two") << "the forced job ran";
    EXPECT_EQ(ReadFile(Temp / "copy/three/a.txt"), "three") << "the added job ran";
    TDmConfig saved;
    saved.LoadBackups();
    // The saved file keeps jobs 2 and 3 in order, so the window's save did not restore job 1.
    EXPECT_EQ(IdsOf(saved.Jobs()), (std::vector<std::int32_t>{2, 3}));
}

TEST_F(MainWindowModelTest, TheWindowLeavesTheBackupsToTheServiceAndTakesOverWhenItEnds) {
    WriteFile(Temp / "one/a.txt", "one");
    std::filesystem::create_directories(Temp / "copy");
    RunCliHere({"add", Temp / "one", Temp / "copy/one"});
    // As varnholt-cli daemon holds it while it runs.
    std::optional<platform::FileLock> service;
    service.emplace();
    bool held = false;
    // TakeSchedulerLock returns false when there is no error, and sets held when it got the lock.
    // Here it is taken before the model starts.
    ASSERT_FALSE(TakeSchedulerLock(*service, held));
    ASSERT_TRUE(held);

    RecordingView view;
    auto model = Started(view);
    TBackupThread* thread = BackupThread.load();
    ASSERT_NE(thread, nullptr);
    // Finding the lock taken, the thread sets the status text to ScheduledElsewhereText instead of
    // running backups.
    ASSERT_TRUE(Eventually([] { return SyncProgress.StatusText.Get() == ScheduledElsewhereText; }));
    EXPECT_FALSE(thread->RunsBackups());
    model->Tick();
    EXPECT_NE(view.Progress.Status.find("The Varnholt service"), std::string::npos)
        << view.Progress.Status;
    model->CheckNow();

    // Releasing the lock lets the thread take over, and it runs backups only from then on.
    service.reset();
    ASSERT_TRUE(Eventually([&] { return thread->RunsBackups(); })) << "not taken over";
    model->CheckNow();
    ASSERT_TRUE(Eventually([&] { return thread->PassCount >= 1; })) << "no pass came";
    EXPECT_EQ(ReadFile(Temp / "copy/one/a.txt"), "one");
    // There is exactly one pass, so the CheckNow made while the lock was held ran none.
    EXPECT_EQ(thread->PassCount, 1) << "none while the service ran them";
}

} // namespace
} // namespace varnholt::test
