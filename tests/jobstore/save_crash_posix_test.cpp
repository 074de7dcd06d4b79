// SPDX-License-Identifier: GPL-3.0-or-later
// The job file must survive the program being killed at any moment of a save: whatever is on
// the disk afterwards loads, and holds either the whole table from before the save or the
// whole new one. A child process saves and is killed with SIGKILL after a delay that moves
// across the length of a save from one trial to the next.

#include "jobstore/job_store_support.h"
#include "support/killed_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace varnholt::test {
namespace {

constexpr int Trials = 240;

// Fills a store with jobs whose paths and logs are long, so that one save takes long enough
// for kills to land inside it. The seed makes the two tables differ in every job.
void FillJobs(TDmConfig& store, int count, unsigned seed) {
    std::mt19937 random(seed);
    auto unit = store.LockUnit();
    JobCursor& cursor = store.KbmBackups;
    for (int id = 1; id <= count; ++id) {
        std::string tag = std::to_string(seed) + "-" + std::to_string(id);
        cursor.Append();
        cursor.FieldByName("ID").SetAsInteger(id);
        if (id % 5 != 0)
            cursor.FieldByName("Status").SetAsString(id % 3 == 0 ? "R" : " ");
        cursor.FieldByName("Mode").SetAsString(id % 2 == 0 ? "M" : "C");
        cursor.FieldByName("Interval").SetAsInteger(1 + static_cast<int>(random() % 90));
        cursor.FieldByName("Source").SetAsString("/home/user/Documents, \"quoted\" 100% Ünï/" +
                                                 std::string(120 + random() % 80, 's') + "/" + tag +
                                                 "/");
        cursor.FieldByName("Target").SetAsString(
            "/mnt/nas/backup/" + std::string(120 + random() % 80, 't') + "/" + tag + "/");
        if (id % 7 != 0)
            cursor.FieldByName("LastUpdate")
                .SetAsDateTime(DateTimeOf(
                    2020 + static_cast<int>(random() % 8), 1 + static_cast<int>(random() % 12),
                    1 + static_cast<int>(random() % 28), static_cast<int>(random() % 24),
                    static_cast<int>(random() % 60), static_cast<int>(random() % 60)));
        std::string log;
        for (int line = 0, lines = 10 + static_cast<int>(random() % 30); line < lines; ++line)
            log += "0 ||| /home/user/Documents/" + tag + "/folder " + std::to_string(line) +
                   " ||| /mnt/nas/backup/" + tag + " 50% done\r\n";
        cursor.FieldByName("Log").SetAsString(log);
        cursor.Post();
    }
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Empty when the two tables are equal; otherwise the first job in which they differ.
std::string Difference(const std::vector<JobRecord>& got, const std::vector<JobRecord>& want) {
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (!(got[i] == want[i]))
            return "job " + std::to_string(i) + ":\n  " + Dump(got[i]) + "\nexpected\n  " +
                   Dump(want[i]);
    if (got.size() != want.size())
        return std::to_string(got.size()) + " jobs, expected " + std::to_string(want.size());
    return std::string();
}

// Saves the table in a child process, killed with SIGKILL once the delay has passed after
// the child signalled that it is about to save; never killed without a delay.
ChildRun SaveInChild(TDmConfig& table, std::optional<std::chrono::nanoseconds> delay) {
    return RunKilledAfter(
        [&] {
            table.SaveBackups();
            return 0;
        },
        delay);
}

class SaveCrashTest : public JobStoreTest {
protected:
    // The job file goes to the RAM file system when there is one. A kill stops the process,
    // not the machine, so the flush to the disk adds nothing to what is checked here; but on
    // a disk it takes most of a save and varies tenfold from one save to the next, which
    // would crowd the kills into it and make the test slow.
    void SetUp() override {
        JobStoreTest::SetUp();
        std::string pattern = "/dev/shm/varnholt-save-crash-XXXXXX";
        if (::access("/dev/shm", W_OK) == 0 && ::mkdtemp(pattern.data()) != nullptr) {
            RamFolder = pattern;
            platform::OverrideAppDataFolder(RamFolder);
        }
    }
    void TearDown() override {
        if (!RamFolder.empty()) {
            std::error_code error;
            stdfs::remove_all(RamFolder, error);
        }
        JobStoreTest::TearDown();
    }

    std::string JobFolder() const {
        return (RamFolder.empty() ? ConfigFolder() : RamFolder) + "/zan/Varnholt";
    }

    static std::unique_ptr<TDmConfig> MakeTable(int count, unsigned seed) {
        auto store = std::make_unique<TDmConfig>();
        store->UseDateTimeFormats(DayMonthYear);
        FillJobs(*store, count, seed);
        return store;
    }

private:
    std::string RamFolder;
};

TEST_F(SaveCrashTest, KilledSaveLeavesTheOldTableOrTheNewOneWhole) {
    // Two tables of different lengths, so that a file cut after a whole line cannot pass for
    // either of them.
    std::unique_ptr<TDmConfig> tables[2] = {MakeTable(60, 1), MakeTable(80, 2)};
    const std::vector<JobRecord> jobs[2] = {tables[0]->Jobs(), tables[1]->Jobs()};
    const std::string folder = JobFolder();
    const std::string leftover = "backups.csv.saving";

    // Both tables must travel through the file unchanged, or no outcome below could match.
    // The same saves tell roughly how long a whole save in a child takes here.
    std::vector<std::chrono::nanoseconds> spans;
    for (int i = 0; i < 6; ++i) {
        ChildRun save = SaveInChild(*tables[1 - i % 2], std::nullopt);
        ASSERT_EQ(save.ExitStatus, 0);
        spans.push_back(save.Elapsed);
        Restart();
        ASSERT_EQ(Difference(Store->Jobs(), jobs[1 - i % 2]), "");
    }
    std::sort(spans.begin(), spans.end());
    const double firstSpan = static_cast<double>(spans[spans.size() / 2].count());

    // Half of the delays are spread evenly from 0 to a bound that follows the outcomes: it
    // shrinks after a save that finished and grows after one that did not, settling where
    // about a quarter of these kills come too late, whatever the machine's speed. The other
    // half are spread evenly over their logarithm, from a few microseconds, so that the short
    // steps at the start (creating the temporary file, the first lines) get their share.
    std::mt19937 random(20241211);
    double bound = firstSpan * 1.3;
    int onDisk = 0;
    int outcomes[2] = {0, 0}; // trials that ended with the old table, with the new one
    int killed = 0;           // trials where the kill came before the child had exited
    int leftovers = 0;        // trials that left the temporary file
    for (int trial = 0; trial < Trials; ++trial) {
        const int next = 1 - onDisk;
        const bool even = trial % 2 == 0;
        const double nanoseconds = even ? std::uniform_real_distribution<double>(0, bound)(random)
                                        : std::exp(std::uniform_real_distribution<double>(
                                              std::log(2000.0), std::log(bound))(random));
        const auto delay = std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
        ChildRun save = SaveInChild(*tables[next], delay);
        if (save.Killed)
            ++killed;
        else
            ASSERT_EQ(save.ExitStatus, 0) << "trial " << trial << ": the save failed";

        std::vector<std::string> entries = FolderEntries(folder);
        if (std::erase(entries, leftover) > 0)
            ++leftovers;
        ASSERT_EQ(entries, std::vector<std::string>{"backups.csv"}) << "trial " << trial;

        // A fresh store, as at the next start of the program: the file must load without
        // error and hold one of the two tables whole.
        ASSERT_NO_THROW(Restart()) << "trial " << trial;
        std::vector<JobRecord> loaded = Store->Jobs();
        const bool finished = loaded == jobs[next];
        if (even)
            bound = std::max(bound * (finished ? 0.85 : 1.0556), 20000.0);
        if (finished) {
            ++outcomes[1];
            onDisk = next;
        } else {
            ASSERT_EQ(Difference(loaded, jobs[onDisk]), "")
                << "trial " << trial << ": the file holds neither the old table nor the new";
            ++outcomes[0];
            ASSERT_TRUE(save.Killed) << "trial " << trial << ": a finished save left the old table";
        }
    }

    std::printf("[ SaveCrash ] a save takes about %.2f ms; kills up to %.2f ms at the end\n",
                firstSpan / 1e6, bound / 1e6);
    std::printf("[ SaveCrash ] %d trials: %d old, %d new; %d killed before exiting, %d left the "
                "temporary file\n",
                Trials, outcomes[0], outcomes[1], killed, leftovers);
    RecordProperty("Trials", Trials);
    RecordProperty("OldTable", outcomes[0]);
    RecordProperty("NewTable", outcomes[1]);
    RecordProperty("KilledBeforeExit", killed);
    RecordProperty("LeftTemporaryFile", leftovers);

    // The next save writes over whatever temporary file a killed one left, and leaves the job
    // file alone in its folder.
    const int next = 1 - onDisk;
    tables[next]->SaveBackups();
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"backups.csv"});
    Restart();
    EXPECT_EQ(Difference(Store->Jobs(), jobs[next]), "");
}

} // namespace
} // namespace varnholt::test
