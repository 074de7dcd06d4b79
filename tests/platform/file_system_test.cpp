// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::test {
namespace {

TEST(FileSystemTest, CreatingAFolderPathMakesEveryMissingLevel) {
    TempFolder temp;
    WriteFile(temp / "file", "not a folder");
    const std::error_code notAFolder = std::make_error_code(std::errc::not_a_directory);
    const struct {
        const char* Path;
        std::error_code Error;
    } cases[] = {
        {"a/b/c", {}},  {"a/b/c", {}}, // already there
        {"a/b/d/", {}}, {"file", notAFolder}, {"file/below", notAFolder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::CreateFolderPath(temp / c.Path), c.Error) << c.Path;
    EXPECT_EQ(TreeOf(temp.Path()),
              (std::set<std::string>{"a/", "a/b/", "a/b/c/", "a/b/d/", "file"}));
}

#ifndef _WIN32
// On Windows every folder ignores case, as the platform tests show.
TEST(FileSystemTest, ACaseSensitiveFolderIsToldFromOneWhereAnotherCaseFindsTheSameName) {
    TempFolder temp;
    stdfs::create_directories(temp / "Data");
    stdfs::create_directories(temp / "both/Name");
    stdfs::create_directories(temp / "both/nAME");
    stdfs::create_directories(temp / "digits/1234");
    // A link under the other spelling finds the same folder, as a file system that ignores
    // letter case does.
    stdfs::create_directories(temp / "linked/photos");
    stdfs::create_directory_symlink("photos", temp / "linked/PHOTOS");
    const struct {
        std::string Path;
        bool IgnoresCase;
    } cases[] = {
        {temp.Path(), false},
        {temp / "Data", false},
        {temp / "Data/", false},
        {temp / "Data/missing/deeper", false},  // the nearest folder that is there is asked
        {temp / "both/Name", false},            // the other spelling is another folder
        {temp / "digits/1234", false},          // no letter: the level above is asked
        {temp / "linked/photos", true},         // the other spelling leads to the same folder
        {temp / "linked/photos/2024/06", true}, // and so for what is not there yet below it
        {"/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FolderIgnoresCase(c.Path), c.IgnoresCase) << c.Path;
}
#endif

} // namespace
} // namespace varnholt::test
