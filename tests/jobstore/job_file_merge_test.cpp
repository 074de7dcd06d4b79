// SPDX-License-Identifier: GPL-3.0-or-later
// A save keeps what another process wrote to the job file since this one read it: one that
// started beside this one while the lock file was gone. The other process is a second job
// store here, on the same file.

#include "jobstore/job_store_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

using Change = std::function<void(TDmConfig&)>;

void Edit(TDmConfig& store, std::int32_t id, const char* field, const std::string& value) {
    auto unit = store.LockUnit();
    ASSERT_TRUE(store.KbmBackups.Locate("ID", id));
    store.KbmBackups.Edit();
    store.KbmBackups.FieldByName(field).SetAsString(value);
    store.KbmBackups.Post();
}

void Remove(TDmConfig& store, std::int32_t id) {
    auto unit = store.LockUnit();
    ASSERT_TRUE(store.KbmBackups.Locate("ID", id));
    store.KbmBackups.Delete();
}

// Appends a job under the ID given, as a store that has not seen the other's jobs would.
void Append(TDmConfig& store, std::int32_t id, const std::string& source) {
    SetJob(store.KbmBackups, id, " ", "M", 1, source, "/dst/", std::nullopt, "");
}

// "ID source days" of each job, in table order.
std::vector<std::string> Summary(const std::vector<JobRecord>& jobs) {
    std::vector<std::string> lines;
    for (const JobRecord& job : jobs)
        lines.push_back(std::to_string(std::get<std::int32_t>(job[JobField::ID])) + " " +
                        std::get<std::string>(job[JobField::Source]) + " " +
                        std::to_string(std::get<std::int32_t>(job[JobField::Interval])));
    return lines;
}

class JobFileMergeTest : public JobStoreTest {
protected:
    // Jobs 1 (/a/) and 2 (/b/) in the file, loaded by this store and by the other.
    void StartBoth() {
        std::filesystem::remove_all(ConfigFolder());
        Store = std::make_unique<TDmConfig>();
        Store->UseDateTimeFormats(DayMonthYear);
        AddJob("/a/");
        AddJob("/b/");
        ASSERT_EQ(SaveError(), "");
        Restart();
        Other = std::make_unique<TDmConfig>();
        Other->UseDateTimeFormats(DayMonthYear);
        Other->LoadBackups();
    }

    std::unique_ptr<TDmConfig> Other;
};

TEST_F(JobFileMergeTest, ASaveKeepsWhatAnotherProcessChangedMeanwhile) {
    const struct {
        const char* Name;
        Change ThereThenSaved;
        Change Here;
        std::vector<std::string> Saved;
    } cases[] = {
        {"a job added there is kept",
         [](TDmConfig& s) { Append(s, 3, "/c/"); },
         [](TDmConfig& s) { Edit(s, 1, "Interval", "5"); },
         {"1 /a/ 5", "2 /b/ 1", "3 /c/ 1"}},
        {"a job removed there goes",
         [](TDmConfig& s) { Remove(s, 1); },
         [](TDmConfig& s) { Edit(s, 2, "Interval", "9"); },
         {"2 /b/ 9"}},
        {"a job removed here stays removed",
         [](TDmConfig& s) { Edit(s, 1, "Interval", "4"); },
         [](TDmConfig& s) { Remove(s, 1); },
         {"2 /b/ 1"}},
        {"each side keeps the field it changed",
         [](TDmConfig& s) { Edit(s, 1, "Source", "/x/"); },
         [](TDmConfig& s) { Edit(s, 1, "Interval", "6"); },
         {"1 /x/ 6", "2 /b/ 1"}},
        {"a field changed on both sides is this side's",
         [](TDmConfig& s) { Edit(s, 1, "Interval", "3"); },
         [](TDmConfig& s) { Edit(s, 1, "Interval", "8"); },
         {"1 /a/ 8", "2 /b/ 1"}},
        {"a job added on both sides under one ID gets a new one here",
         [](TDmConfig& s) { Append(s, 3, "/c/"); },
         [](TDmConfig& s) { Append(s, 3, "/d/"); },
         {"1 /a/ 1", "2 /b/ 1", "4 /d/ 1", "3 /c/ 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartBoth();
        c.ThereThenSaved(*Other);
        Other->SaveBackups();
        c.Here(*Store);
        ASSERT_EQ(SaveError(), "");
        EXPECT_EQ(Summary(Store->Jobs()), c.Saved) << "the table holds what it saved";
        Restart();
        EXPECT_EQ(Summary(Store->Jobs()), c.Saved);
    }
}

TEST_F(JobFileMergeTest, AJobGivenANewIdIsToldAndTheNextIdsLieAboveTheOthers) {
    StartBoth();
    Append(*Other, 3, "/c/");
    Other->SaveBackups();
    Append(*Store, 3, "/d/");
    ASSERT_EQ(SaveError(), "");
    std::vector<std::string> notes = Store->TakeSaveNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("job #3 added here is job #4 now"), std::string::npos) << notes[0];
    EXPECT_EQ(Store->NewJobID(), 5);
    EXPECT_TRUE(Store->TakeSaveNotes().empty()) << "told once";
}

TEST_F(JobFileMergeTest, AJobGivenANewIdAtTheLoadIsNotTakenInTwice) {
    // Both stores give the second job 1 a new ID at the load, while the file still holds it
    // under the old one until a save.
    ASSERT_EQ(LoadFile("\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target folder\","
                       "\"Last update\",\"Log\",\r\n"
                       "\"1\",\" \",\"M\",\"1\",\"/a/\",\"/dst/\",,,\r\n"
                       "\"1\",\" \",\"M\",\"1\",\"/b/\",\"/dst/\",,,\r\n"),
              "");
    TDmConfig other;
    other.UseDateTimeFormats(DayMonthYear);
    other.LoadBackups();
    Append(other, 3, "/c/");
    other.SaveBackups();
    ASSERT_EQ(SaveError(), "");
    Restart();
    EXPECT_EQ(Summary(Store->Jobs()), (std::vector<std::string>{"1 /a/ 1", "2 /b/ 1", "3 /c/ 1"}));
    EXPECT_TRUE(Store->TakeSaveNotes().empty());
}

} // namespace
} // namespace varnholt::test
