// SPDX-License-Identifier: GPL-3.0-or-later
// Each job's patterns, in the excludes folder beside the job file.

#include "job_store_support.h"
#include "jobstore/job_actions.h"
#include "jobstore/job_excludes.h"
#include "platform/fault_injection.h"
#include "sync/run_log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "support/unprivileged.h"

#include <sys/stat.h>
#endif

namespace varnholt::test {
namespace {

// The helpers reach a job's excludes file through the path of the job file, so both stay in one
// config folder.
class JobExcludesTest : public JobStoreTest {
protected:
    std::string JobFile() const { return CsvPath(); }
    // A job's excludes file is named by its ID, <ID>.ignore in the excludes folder beside the job
    // file.
    std::string File(std::int32_t id) const { return JobExcludesPath(JobFile(), id); }
    // The file is read afresh on each call, so the answer reflects the last change written.
    bool Excludes(std::int32_t id, const char* path, bool folder = false) const {
        return ExcludeLevel::PathExcluded(ReadJobExcludes(JobFile(), id).Patterns, path, folder);
    }
};

// A change has three parts, patterns to add, patterns to take out and the delete_excluded setting,
// and it returns an error code that is empty on success. A missing file leaves out nothing, a
// pattern given twice in one add is written once, and the setting is written as a #! line before
// the patterns.
TEST_F(JobExcludesTest, PatternsAndTheSettingAreAddedTakenOutAndGoWithTheJob) {
    EXPECT_EQ(File(3), Native(Temp / "config/zan/Varnholt/excludes/3.ignore"));
    EXPECT_TRUE(ReadJobExcludes(JobFile(), 3).Patterns.Empty()) << "no file: nothing left out";

    ASSERT_FALSE(ChangeJobExcludes(JobFile(), 3, {{"*.tmp", "node_modules/", "*.tmp"}, {}, true}));
    EXPECT_EQ(ReadFile(File(3)), "#! delete_excluded = yes\n*.tmp\nnode_modules/\n");
    EXPECT_TRUE(ReadJobExcludes(JobFile(), 3).DeleteExcluded);
    EXPECT_TRUE(Excludes(3, "a/b.tmp"));

    std::vector<std::string> missing;
    // Taking out a pattern that is not listed refuses the whole change: the pattern is named in
    // missing, and the file, including the setting and *.tmp, stays as it was. Patterns match by
    // exact text, so *.TMP is not *.tmp.
    ASSERT_FALSE(ChangeJobExcludes(JobFile(), 3, {{}, {"*.TMP", "*.tmp"}, false}, &missing));
    EXPECT_EQ(missing, std::vector<std::string>{"*.TMP"});
    EXPECT_EQ(ReadFile(File(3)), "#! delete_excluded = yes\n*.tmp\nnode_modules/\n")
        << "a pattern not listed changes nothing";
    // Once every pattern to take out is listed, the change goes through, and false for the setting
    // drops the #! line.
    ASSERT_FALSE(ChangeJobExcludes(JobFile(), 3, {{}, {"*.tmp"}, false}, &missing));
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(ReadFile(File(3)), "node_modules/\n");
    EXPECT_EQ(ListedPatterns(JobFile(), 3), std::vector<std::string>{"node_modules/"});

    const std::int32_t kept = AddBackupJob(*Store, Native("/src/a"), Native("/back/a"), 1, true);
    const std::int32_t gone = AddBackupJob(*Store, Native("/src/b"), Native("/back/b"), 1, true);
    // Each job has its own file, and removing a job deletes only that job's file.
    for (std::int32_t id : {kept, gone})
        ASSERT_FALSE(ChangeJobExcludes(JobFile(), id, {{"*.iso"}, {}, {}}));
    Store->KbmBackups.Locate("ID", gone);
    ASSERT_TRUE(RemoveBackup(*Store));
    EXPECT_FALSE(std::filesystem::exists(File(gone)));
    EXPECT_TRUE(Excludes(kept, "vm.iso"));
}

TEST_F(JobExcludesTest, ADamagedFileIsReadLineByLineAndNeverLostByAChange) {
    const std::string garbage("\x1F\x8B\x08\x00\xFE\r\n\"\xFF\x80\x90", 11);
    const std::string content = "# the job's own\n*.tmp\r\nfile[0-9\n#! delete_excluded = maybe\n" +
                                garbage + "\n!keep.tmp\n";
    std::filesystem::create_directories(Temp / "config/zan/Varnholt/excludes");
    WriteFile(File(4), content);

    std::vector<std::string> refusals;
    // Bad lines are refused one by one, each with the file and its line, and the refusal of the
    // setting comes after those of the patterns. The good lines still apply: the CR LF line gives
    // *.tmp, and !keep.tmp keeps keep.tmp in.
    const ExcludeRules rules = ReadJobExcludes(JobFile(), 4, &refusals);
    const std::string where = File(4) + " line ";
    EXPECT_EQ(refusals,
              (std::vector<std::string>{
                  where + "3: \"file[0-9\" is not used: its [ has no ]",
                  where + "5: \"" + OneLineText(garbage.substr(0, 5)) +
                      "\" is not used: it holds bytes that are no text",
                  where + "6: \"\"\xFF\x80\x90\" is not used: it holds bytes that are no text",
                  where + "4: \"#! delete_excluded = maybe\" is not used: delete_excluded "
                          "takes yes or no"}));
    EXPECT_FALSE(rules.DeleteExcluded);
    EXPECT_TRUE(ExcludeLevel::PathExcluded(rules.Patterns, "a.tmp", false));
    EXPECT_FALSE(ExcludeLevel::PathExcluded(rules.Patterns, "keep.tmp", false));

    // A change adds and takes out its own lines; every other line stays as it was.
    ASSERT_FALSE(ChangeJobExcludes(JobFile(), 4, {{"*.iso"}, {"!keep.tmp"}, {}}));
    // !keep.tmp is the last line, so taking it out and appending *.iso is one replace of its ten
    // bytes.
    std::string expected = content;
    expected.replace(expected.find("!keep.tmp\n"), 10, "*.iso\n");
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.erase(at, 1); // the lines are written with LF alone
    EXPECT_EQ(ReadFile(File(4)), expected);

    // A write that fails part way leaves the old file whole.
    for (platform::FaultPoint point : {platform::FaultPoint::Create, platform::FaultPoint::Write,
                                       platform::FaultPoint::Replace}) {
        // Each fault makes the change return an error, and the faults are cleared before the read
        // so the read is not hit.
        platform::InjectFault(point, std::errc::no_space_on_device);
        EXPECT_TRUE(ChangeJobExcludes(JobFile(), 4, {{"*.vdi"}, {}, {}}));
        platform::ClearFaults();
        EXPECT_EQ(ReadFile(File(4)), expected);
    }
}

#ifndef _WIN32
// Mode 0 makes the file unreadable, and both calls run without privileges so the mode takes
// effect. The read's refusal names the file and what the job still leaves out. The change fails
// for the same cause and does not write a new file.
TEST_F(JobExcludesTest, AFileThatCannotBeReadIsToldAndNotWrittenOver) {
    std::filesystem::create_directories(Temp / "config/zan/Varnholt/excludes");
    WriteFile(File(5), "*.tmp\n");
    ::chmod(File(5).c_str(), 0);
    const std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        std::vector<std::string> refusals;
        ReadJobExcludes(JobFile(), 5, &refusals);
        const std::error_code error = ChangeJobExcludes(JobFile(), 5, {{"*.iso"}, {}, {}});
        return (refusals.empty() ? std::string("none") : refusals.front()) + "|" + error.message();
    });
    ::chmod(File(5).c_str(), 0600);
    EXPECT_EQ(outcome, File(5) +
                           " cannot be read: Permission denied; the job leaves out nothing but "
                           "what .varnholtignore files say|Permission denied");
    EXPECT_EQ(ReadFile(File(5)), "*.tmp\n");
}
#endif

} // namespace
} // namespace varnholt::test
