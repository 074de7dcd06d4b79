// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/executable_path.h"
#include "support/temp_folder.h"
#include "util/version.h"
#include "util/version_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace varnholt::test {
namespace {

#ifndef _WIN32
// ELF has no version resource: our programs carry a record of their own, found by its mark.

// The mark of a version record, kept back to front so that this test program holds no record
// mark of its own (see the test of the running program below), and read through volatile so
// that no optimiser turns it round into one constant again.
std::string RecordMark() {
    static const volatile char reversed[] = "\x01ofnIreVtlohnraV";
    std::string mark;
    for (std::size_t i = sizeof reversed - 1; i > 0; --i)
        mark += reversed[i - 1];
    return mark;
}

std::string VersionBytes(const std::array<std::uint16_t, 4>& version) {
    std::string bytes;
    for (std::uint16_t part : version) {
        bytes += static_cast<char>(part & 0xFF);
        bytes += static_cast<char>(part >> 8);
    }
    return bytes;
}

std::string Record(const std::array<std::uint16_t, 4>& product) {
    return RecordMark() + VersionBytes({9, 9, 9, 9}) + VersionBytes(product);
}

constexpr std::size_t BlockSize = 64 * 1024;

TEST(VersionTextTest, TheProductVersionOfTheFirstWholeRecordIsRead) {
    const std::string filler(3 * BlockSize, 'x');
    const std::string record = Record({1, 2, 3, 4});
    const struct {
        const char* Name;
        std::string Content;
        const char* Version;
    } cases[] = {
        {"the record alone", record, "1.2.3.4"},
        {"inside other bytes", "ELF" + filler + record + filler, "1.2.3.4"},
        {"no leading zeros", Record({10, 0, 300, 4000}), "10.0.300.4000"},
        {"all zero", Record({0, 0, 0, 0}), "0.0.0.0"},
        {"all highest", Record({65535, 65535, 65535, 65535}), "65535.65535.65535.65535"},
        {"the mark cut by a block boundary", filler.substr(0, BlockSize - 7) + record + filler,
         "1.2.3.4"},
        {"the versions cut by a block boundary", filler.substr(0, BlockSize - 20) + record,
         "1.2.3.4"},
        {"the record ends at a block boundary", filler.substr(0, BlockSize - 32) + record,
         "1.2.3.4"},
        {"a part of the mark before a whole record",
         RecordMark().substr(0, 10) + filler.substr(0, BlockSize) + Record({5, 6, 7, 8}),
         "5.6.7.8"},
        {"the first of two records", Record({1, 0, 0, 0}) + Record({2, 0, 0, 0}), "1.0.0.0"},
        {"no record", "ELF" + filler, "0"},
        {"an empty file", "", "0"},
        {"a record cut short at the end", filler + record.substr(0, 30), "0"},
        {"a mark cut short at the end", filler + record.substr(0, 15), "0"},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(temp / "program", c.Content);
        EXPECT_EQ(GetFileVersionString(temp / "program"), c.Version);
    }
}
#endif

TEST(VersionTextTest, AFileThatCannotBeReadHasNoVersion) {
    TempFolder temp;
    EXPECT_EQ(GetFileVersionString(temp / "missing"), "0");
    EXPECT_EQ(GetFileVersionString(temp.Path()), "0");
}

TEST(VersionTextTest, TheBuiltProgramCarriesTheProjectVersion) {
    EXPECT_EQ(GetFileVersionString(VARNHOLT_CLI_PATH), VersionText);
}

#ifdef _WIN32
TEST(VersionTextTest, ThisTestProgramCarriesTheProjectVersionAsEveryProgramOfOursDoes) {
    EXPECT_EQ(GetFileVersionString(platform::ExecutablePath()), VersionText);
}

TEST(VersionTextTest, TheProductVersionIsReadNotTheFileVersion) {
    // The probe's file version is 9.8.7.6, its product version 65535.0.300.4000.
    EXPECT_EQ(GetFileVersionString(VARNHOLT_VERSION_PROBE_PATH), "65535.0.300.4000");
}

TEST(VersionTextTest, AFileWithoutAVersionResourceHasNoVersion) {
    TempFolder temp;
    WriteFile(temp / "notes.txt", "no version here");
    EXPECT_EQ(GetFileVersionString(temp / "notes.txt"), "0");
}
#else
TEST(VersionTextTest, TheReaderAndTheseTestsCarryNoRecordMarkOfTheirOwn) {
    // This test program links the reader but no version record: a mark found in it would be
    // a constant of the reader's or of these tests, which would shadow the real record.
    EXPECT_EQ(GetFileVersionString(platform::ExecutablePath()), "0");
}
#endif

} // namespace
} // namespace varnholt::test
