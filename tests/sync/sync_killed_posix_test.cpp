// SPDX-License-Identifier: GPL-3.0-or-later
// A run killed at any moment (kill -9, a closed terminal; a power cut, which the flush before
// each rename covers) leaves under each real name of the backup a whole copy or nothing: never
// a part that the next run could take for a backup. A child process runs the backup and is
// killed with SIGKILL after a delay that moves across the length of a run from trial to trial.

#include "support/killed_child.h"
#include "sync/file_copy.h"
#include "sync/sync_folders.h"
#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace varnholt {
namespace {

using namespace varnholt::test;

constexpr int Trials = 30;
constexpr int Files = 6;
constexpr std::size_t FileSize = 2'000'000;

class SyncFoldersKilledTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (int i = 0; i < Files; ++i)
            WriteFile(Below(Src, Name(i)), Pattern(FileSize, static_cast<unsigned>(i + 1)));
    }

    static std::string Name(int i) { return "file" + std::to_string(i); }

    // Runs a backup into an empty target in a child process (see RunKilledAfter).
    ChildRun RunInChild(std::optional<std::chrono::nanoseconds> delay) {
        stdfs::remove_all(Tgt);
        stdfs::create_directory(Tgt);
        ChildRun run =
            RunKilledAfter([&] { return SyncFolders(Src, Tgt, SyncMirror) ? 0 : 1; }, delay);
        if (!run.Killed && run.ExitStatus != 0)
            throw std::runtime_error("the backup failed in the child");
        return run;
    }

    // The names under which the target holds something other than the whole source file,
    // apart from our temporary files, which the next run removes.
    std::vector<std::string> PartsInTheTarget(int& whole) const {
        std::vector<std::string> parts;
        for (const std::string& name : TreeOf(Tgt)) {
            if (IsCopyTempName(name))
                continue;
            if (ReadFile(Below(Tgt, name)) == ReadFile(Below(Src, name)))
                ++whole;
            else
                parts.push_back(name);
        }
        return parts;
    }

    const std::string Src = Temp / "src";
    const std::string Tgt = Temp / "tgt";
};

TEST_F(SyncFoldersKilledTest, KilledRunLeavesWholeCopiesOrNothingUnderTheRealNames) {
    // Unkilled runs tell how long a run takes here.
    std::chrono::nanoseconds longest{};
    for (int i = 0; i < 3; ++i) {
        ChildRun run = RunInChild(std::nullopt);
        int whole = 0;
        ASSERT_TRUE(PartsInTheTarget(whole).empty());
        ASSERT_EQ(whole, Files);
        longest = std::max(longest, run.Elapsed);
    }
    // Delays up to half again the longest of them: most kills land inside a run, a few after.
    const double span = static_cast<double>(longest.count());
    std::mt19937 random(20261213);
    int killed = 0;
    int whole = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        const std::chrono::nanoseconds delay(static_cast<std::int64_t>(
            std::uniform_real_distribution<double>(0, span * 1.5)(random)));
        if (RunInChild(delay).Killed)
            ++killed;
        EXPECT_EQ(PartsInTheTarget(whole), std::vector<std::string>{}) << "trial " << trial;
    }
    std::printf("[ SyncKilled ] a run takes about %.1f ms; %d of %d trials killed, %d whole files "
                "in all\n",
                span / 1e6, killed, Trials, whole);
    EXPECT_GT(killed, 0) << "no kill came while a run was going on";
}

} // namespace
} // namespace varnholt
