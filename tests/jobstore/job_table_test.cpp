// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/dm_config.h"

#include "jobstore/job_store_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace varnholt::test {
namespace {

using JobTableTest = JobStoreTest;

// Reads the ID of the job the cursor stands on. The tests use it to tell which job a cursor is on
// after moves, deletes and appends.
std::int32_t IdAt(JobCursor& cursor) {
    return cursor.FieldByName("ID").AsInteger();
}

// With no job file on disk, loading leaves LastBackupID at 0, so the first added job gets 0 + 1 =
// 1.
TEST_F(JobTableTest, FirstJobWithoutJobFileGetsIdOne) {
    Store->LoadBackups();
    EXPECT_EQ(Store->LastBackupID, 0);
    EXPECT_EQ(AddJob(), 1);
}

TEST_F(JobTableTest, LoadedIdsSetLastBackupIdToTheHighest) {
    // The IDs in the file come in the order 1, 5, 2. LastBackupID takes the highest one, 5, not
    // the last one read, so the next job gets 6.
    WriteFile(CsvPath(), "\"ID\",\r\n\"1\",\r\n\"5\",\r\n\"2\",\r\n");
    Store->LoadBackups();
    EXPECT_EQ(Store->LastBackupID, 5);
    EXPECT_EQ(AddJob(), 6);
}

TEST_F(JobTableTest, RemovedTopIdIsNotGivenAgainInTheSameRunButIsAfterRestart) {
    for (int i = 0; i < 6; ++i)
        AddJob();
    // Six jobs have IDs 1 to 6 at places 0 to 5, so place 5 holds job 6.
    Store->KbmBackups.MoveTo(5);
    ASSERT_EQ(IdAt(Store->KbmBackups), 6);
    Store->KbmBackups.Delete();
    Store->SaveBackups();
    // Deleting the top job and saving does not lower LastBackupID within the run, so ID 6 is not
    // handed out again.
    EXPECT_EQ(AddJob(), 7);

    Store->KbmBackups.Delete(); // job 7, standing on it after its post
    Store->SaveBackups();
    Restart();
    // With jobs 6 and 7 gone, the highest ID left in the saved file is 5. The fresh store counts
    // on from there and gives 6.
    EXPECT_EQ(AddJob(), 6);
}

// Job 1 is added and deleted. The next job still gets 2, because a delete never lowers the count.
TEST_F(JobTableTest, AddRemoveAddLeavesOnlyTheSecondJob) {
    AddJob();
    Store->KbmBackups.Delete();
    AddJob();
    ASSERT_EQ(Store->KbmBackups.RecordCount(), 1);
    Store->KbmBackups.First();
    EXPECT_EQ(IdAt(Store->KbmBackups), 2);
}

TEST_F(JobTableTest, PostsThroughTheThreadCursorDoNotCountIds) {
    Store->KbmBackupsL.Append();
    Store->KbmBackupsL.FieldByName("ID").SetAsInteger(50);
    Store->KbmBackupsL.Post();
    // A post through KbmBackupsL leaves LastBackupID untouched, even for an ID of 50.
    EXPECT_EQ(Store->LastBackupID, 0);
    // KbmBackups stands on that same job. An edit and post with no change is enough to raise
    // LastBackupID to its ID.
    Store->KbmBackups.Edit();
    Store->KbmBackups.Post();
    EXPECT_EQ(Store->LastBackupID, 50) << "the same job posted through KbmBackups counts";
}

TEST_F(JobTableTest, EmptyTextAndNullAreDistinctExceptForLog) {
    JobCursor& cursor = Store->KbmBackups;
    cursor.Append();
    cursor.FieldByName("Status").SetAsString("");
    cursor.FieldByName("Log").SetAsString("");
    cursor.Post();
    // Status set to "" stays a non-null empty text. Log set to "" reads as null, the same as Mode,
    // which was never set.
    EXPECT_FALSE(cursor.FieldByName("Status").IsNull());
    EXPECT_TRUE(cursor.FieldByName("Mode").IsNull());
    EXPECT_TRUE(cursor.FieldByName("Log").IsNull());
    // Null fields read as "", 0 and 0 through AsString, AsInteger and AsDateTime, so callers
    // cannot tell null apart from these values by reading.
    EXPECT_EQ(cursor.FieldByName("Mode").AsString(), "");
    EXPECT_EQ(cursor.FieldByName("Interval").AsInteger(), 0);
    EXPECT_EQ(cursor.FieldByName("LastUpdate").AsDateTime(), 0);
}

TEST_F(JobTableTest, TextIsKeptWholeAndUnaltered) {
    // The 300 'a' characters and the multi-byte UTF-8 letters check that neither length nor
    // non-ASCII bytes are cut or changed.
    std::string longPath = "/" + std::string(300, 'a') + "/Ünïcödé ☃ 東京/";
    AddJob(longPath, "/t/\xF0\x9F\x93\x81/");
    EXPECT_EQ(Store->KbmBackups.FieldByName("Source").AsString(), longPath);
    EXPECT_EQ(Store->KbmBackups.FieldByName("Target").AsString(), "/t/\xF0\x9F\x93\x81/");
}

TEST_F(JobTableTest, DateTimeKeepsFullPrecisionInMemory) {
    // 1e-9 of a day is far below a millisecond. The exact comparison below proves that the value
    // held in memory is not rounded.
    double precise = DateTimeOf(2024, 12, 11, 19, 53, 2, 123) + 1e-9;
    AddJob();
    Store->KbmBackups.Edit();
    Store->KbmBackups.FieldByName("LastUpdate").SetAsDateTime(precise);
    Store->KbmBackups.Post();
    EXPECT_EQ(Store->KbmBackups.FieldByName("LastUpdate").AsDateTime(), precise);
}

TEST_F(JobTableTest, WritingWhileBrowsingAndUnknownFieldsAreErrors) {
    AddJob();
    // After AddJob the cursor is browsing, not editing. Setting a field without Edit throws, and
    // so does asking for a field the table does not have.
    EXPECT_THROW(Store->KbmBackups.FieldByName("Status").SetAsString("R"), JobStoreError);
    EXPECT_THROW(Store->KbmBackups.FieldByName("Colour"), JobStoreError);
}

TEST_F(JobTableTest, LocateFindsTheFirstExactMatchOrStays) {
    // Jobs 1 to 4 stand at places 0 to 3. The loop below gives Status "R" to places 1 and 3, which
    // hold jobs 2 and 4.
    for (int i = 0; i < 4; ++i)
        AddJob();
    JobCursor& walk = Store->KbmBackupsL;
    for (int place : {1, 3}) {
        Store->KbmBackups.MoveTo(place);
        Store->KbmBackups.Edit();
        Store->KbmBackups.FieldByName("Status").SetAsString("R");
        Store->KbmBackups.Post();
    }
    walk.MoveTo(2);
    // A failed Locate leaves the cursor where it was. The match is exact: a different case or a
    // trailing blank does not count.
    EXPECT_FALSE(walk.Locate("Status", "r")) << "case-sensitive";
    EXPECT_FALSE(walk.Locate("Status", "R "));
    EXPECT_EQ(walk.Position(), 2);
    // The walk stands at place 2, yet Locate lands on job 2 at place 1. The search starts from the
    // top of the table, not from the cursor.
    EXPECT_TRUE(walk.Locate("Status", "R"));
    EXPECT_EQ(IdAt(walk), 2);
    EXPECT_TRUE(walk.Locate("ID", 4));
    EXPECT_EQ(walk.Position(), 3);
    // ID 99 is not found, so the cursor keeps place 3, where ID 4 left it.
    EXPECT_FALSE(walk.Locate("ID", 99));
    EXPECT_EQ(walk.Position(), 3);
}

TEST_F(JobTableTest, LocateOnDuplicateIdsFindsTheFirst) {
    // The file holds two rows with ID 3, whose Days values are 1 and 2. The test reads that column
    // back as Interval.
    WriteFile(CsvPath(), "\"ID\",\"Days\",\r\n\"3\",\"1\",\r\n\"3\",\"2\",\r\n");
    Store->LoadBackups();
    Store->KbmBackupsL.MoveTo(1);
    ASSERT_TRUE(Store->KbmBackupsL.Locate("ID", 3));
    // Interval 1 shows that Locate chose the first of the two duplicates, even though the cursor
    // already stood on the second.
    EXPECT_EQ(Store->KbmBackupsL.FieldByName("Interval").AsInteger(), 1);
}

TEST_F(JobTableTest, AppendDuringWalkIsReachedByTheSameWalk) {
    AddJob();
    AddJob();
    JobCursor& walk = Store->KbmBackupsL;
    walk.First();
    walk.Next();
    ASSERT_EQ(IdAt(walk), 2);
    // The new job 3 is appended at the end. The walk standing on job 2 is not moved.
    AddJob();
    EXPECT_EQ(IdAt(walk), 2) << "the other cursor stays on its job";
    // The walk's Next reaches the job appended after it passed the first two.
    walk.Next();
    ASSERT_FALSE(walk.Eof());
    EXPECT_EQ(IdAt(walk), 3);
    walk.Next();
    EXPECT_TRUE(walk.Eof());
    // Once Next has gone past the end, a later append does not bring the walk back.
    AddJob();
    EXPECT_TRUE(walk.Eof()) << "a walk that went past the end stays ended";
}

TEST_F(JobTableTest, ThreadCursorOnEmptyTableStandsOnTheFirstAppendedJob) {
    Store->KbmBackupsL.First();
    EXPECT_TRUE(Store->KbmBackupsL.Eof());
    // On an empty table, First leaves the cursor at Eof with place -1.
    EXPECT_EQ(Store->KbmBackupsL.Position(), -1);
    AddJob();
    // The first appended job gives the cursor that stood on nothing place 0.
    EXPECT_EQ(Store->KbmBackupsL.Position(), 0);
    EXPECT_EQ(IdAt(Store->KbmBackupsL), 1);
}

// Each cursor keeps its place number, and a number past the new end falls back to the last place.
// Example: the walk is at place 4 (job 5) and place 1 (job 2) is removed. Place 4 is now past the
// end, so the walk moves to place 3, which holds job 5. The remover stays at place 1, which now
// holds job 3.
TEST_F(JobTableTest, DeleteMovesTheOtherCursorByItsPlaceNumber) {
    struct Case {
        const char* Name;
        int WalkAt;
        int Removed;
        int WalkIdAfter;
        int RemoverIdAfter;
    };
    // Jobs 1 to 5, places 0 to 4.
    const Case cases[] = {
        {"removed before: the job after the one it stood on", 2, 0, 4, 2},
        {"removed at it: the job that followed", 2, 2, 4, 4},
        {"removed after: unchanged", 2, 4, 3, 4},
        {"removed at the last: the new last job", 4, 4, 4, 4},
        {"removed before the last: past the end, so the last job", 4, 1, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh store, so the jobs are again 1 to 5 at places 0 to 4.
        Store = std::make_unique<TDmConfig>();
        for (int i = 0; i < 5; ++i)
            AddJob();
        Store->KbmBackupsL.MoveTo(c.WalkAt);
        Store->KbmBackups.MoveTo(c.Removed);
        Store->KbmBackups.Delete();
        EXPECT_EQ(Store->KbmBackups.RecordCount(), 4);
        EXPECT_EQ(IdAt(Store->KbmBackupsL), c.WalkIdAfter);
        EXPECT_EQ(IdAt(Store->KbmBackups), c.RemoverIdAfter);
    }
}

TEST_F(JobTableTest, RemovingTheLastJobLeavesBothCursorsOnNone) {
    AddJob();
    Store->KbmBackupsL.First();
    Store->KbmBackups.Delete();
    // Removing the only job leaves the other cursor on nothing as well: place -1, Eof, and null
    // fields.
    EXPECT_EQ(Store->KbmBackupsL.Position(), -1);
    EXPECT_TRUE(Store->KbmBackupsL.Eof());
    EXPECT_TRUE(Store->KbmBackupsL.FieldByName("ID").IsNull());
    // A Delete with no job to stand on throws.
    EXPECT_THROW(Store->KbmBackups.Delete(), JobStoreError);
}

TEST_F(JobTableTest, OtherCursorReadsPostedValuesButNotUnpostedEdits) {
    AddJob();
    Store->KbmBackupsL.First();
    Store->KbmBackupsL.Edit();
    Store->KbmBackupsL.FieldByName("Status").SetAsString("R");
    // Until the Post, the other cursor still reads the posted Status of the new job, a single
    // blank.
    EXPECT_EQ(Store->KbmBackups.FieldByName("Status").AsString(), " ");
    Store->KbmBackupsL.Post();
    EXPECT_EQ(Store->KbmBackups.FieldByName("Status").AsString(), "R");
}

TEST_F(JobTableTest, EditAndPostKeepOrderAndPlaces) {
    for (int i = 0; i < 3; ++i)
        AddJob();
    Store->KbmBackups.MoveTo(2);
    Store->KbmBackupsL.MoveTo(1);
    Store->KbmBackupsL.Edit();
    Store->KbmBackupsL.FieldByName("Interval").SetAsInteger(9);
    Store->KbmBackupsL.Post();
    // Edit and Post change neither cursor's place. In the dump, only job 2's Interval has changed,
    // to 9.
    EXPECT_EQ(Store->KbmBackupsL.Position(), 1);
    EXPECT_EQ(Store->KbmBackups.Position(), 2);
    EXPECT_EQ(Dump(Store->Jobs()), "1 ' ' 'M' 1 '/src/' '/dst/' - -\n"
                                   "2 ' ' 'M' 9 '/src/' '/dst/' - -\n"
                                   "3 ' ' 'M' 1 '/src/' '/dst/' - -\n");
}

TEST_F(JobTableTest, DisableControlsNestsAndTheLastReleaseRefreshesTheViews) {
    AddJob();
    int refreshes = 0;
    Store->KbmBackups.SetViewsChanged([&] { ++refreshes; });

    Store->KbmBackupsL.First();
    Store->KbmBackupsL.Edit();
    Store->KbmBackupsL.Post();
    // With the views not held, each post calls the callback once.
    EXPECT_EQ(refreshes, 1) << "a change while the views are not held shows at once";

    Store->KbmBackups.DisableControls();
    {
        // ControlsHold nests a second hold inside the DisableControls call, and its release at the
        // end of the block does not refresh the views.
        ControlsHold inner(Store->KbmBackups);
        Store->KbmBackupsL.Edit();
        Store->KbmBackupsL.Post();
        AddJob();
    }
    EXPECT_EQ(refreshes, 1) << "still held by the outer call";
    EXPECT_TRUE(Store->KbmBackups.ControlsDisabled());
    Store->KbmBackups.EnableControls();
    // The last release refreshes the views once for all three changes made while they were held.
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(Store->KbmBackups.ControlsDisabled());
    // The release count does not go below zero, so a later DisableControls still holds the views.
    Store->KbmBackups.EnableControls(); // one release too many changes nothing
    EXPECT_EQ(refreshes, 2);
}

TEST_F(JobTableTest, UnitsOfTwoThreadsDoNotInterleave) {
    AddJob();
    // Each pass reads Interval, adds 1 and posts, all while holding LockUnit. If the two threads
    // interleaved these steps, increments would be lost.
    auto bump = [this](JobCursor& cursor) {
        for (int i = 0; i < 2000; ++i) {
            auto unit = Store->LockUnit();
            cursor.First();
            std::int32_t days = cursor.FieldByName("Interval").AsInteger();
            cursor.Edit();
            cursor.FieldByName("Interval").SetAsInteger(days + 1);
            cursor.Post();
        }
    };
    std::thread backup([&] { bump(Store->KbmBackupsL); });
    bump(Store->KbmBackups);
    backup.join();
    Store->KbmBackups.First();
    // The job starts with Interval 1 and each thread adds 2000, giving 1 + 2 × 2000 = 4001.
    EXPECT_EQ(Store->KbmBackups.FieldByName("Interval").AsInteger(), 4001);
}

} // namespace
} // namespace varnholt::test
