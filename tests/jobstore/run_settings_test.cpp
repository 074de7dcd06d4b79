// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the scheduled runs beside the job file.

#include "jobstore/run_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnholt::test {
namespace {

// A Transfers of 0 means no usable value was found, so the default applies. A bad transfers line
// resets the value to 0 even after a good one. A line that is not name = value is refused without
// touching the value, so "transfers=3" followed by "fast" keeps 3.
TEST(RunSettingsTest, TransfersAreReadAsPeopleWriteIniFilesAndEveryLineNotUsedIsTold) {
    struct Case {
        const char* Name;
        const char* Text; // nullptr: no settings file
        int Transfers;
        std::vector<std::string> Refusals; // each after "PATH line "
    };
    // A refused transfers line ends with this note. A refusal for an unknown name or a line
    // without = does not.
    const std::string defaulted = "; transfers takes its default";
    const Case cases[] = {
        {"no file", nullptr, 0, {}},
        {"plain", "transfers=8\n", 8, {}},
        {"lowest", "transfers=1", 1, {}},
        {"highest", "transfers=64\n", 64, {}},
        {"name in any case", "Transfers=8\n", 8, {}},
        {"name in capitals", "TRANSFERS = 12\n", 12, {}},
        {"byte order mark", "\xEF\xBB\xBFtransfers=8\r\n", 8, {}},
        {"blanks, CR LF and comment lines",
         "# copies at once\r\n; at most 64\r\n\r\n  transfers \t=  2 \r\n",
         2,
         {}},
        {"comment after the value", "transfers=8 # eight\n", 8, {}},
        {"semicolon comment after the value", "transfers = 8\t; eight\n", 8, {}},
        {"section line", "[Varnholt]\ntransfers=4\n", 4, {}},
        {"later line decides", "transfers=4\ntransfers=6\n", 6, {}},
        {"out of range above",
         "transfers=65\n",
         0,
         {"1: \"transfers=65\" is not used: "
          "out of range 1 to 64" +
          defaulted}},
        {"zero",
         "transfers=0\n",
         0,
         {"1: \"transfers=0\" is not used: out of range 1 to 64" + defaulted}},
        {"negative",
         "transfers=-3\n",
         0,
         {"1: \"transfers=-3\" is not used: "
          "out of range 1 to 64" +
          defaulted}},
        {"a word",
         "transfers=many\n",
         0,
         {"1: \"transfers=many\" is not used: "
          "not a whole number" +
          defaulted}},
        {"a comment glued to the value",
         "transfers=8#eight\n",
         0,
         {"1: \"transfers=8#eight\" is not used: not a whole number" + defaulted}},
        {"no value", "transfers=\n", 0, {"1: \"transfers=\" is not used: no value" + defaulted}},
        {"bad line after a good one",
         "transfers=8\r\ntransfers=eight\r\n",
         0,
         {"2: \"transfers=eight\" is not used: not a whole number" + defaulted}},
        {"unknown name",
         "# mine\ntransfer=8\n",
         0,
         {"2: \"transfer=8\" is not used: no setting has this name (known: transfers, "
          "on_failure)"}},
        {"no name = value",
         "transfers=3\nfast\n",
         3,
         {"2: \"fast\" is not used: no \"name = value\" line"}},
        {"several",
         "copies=2\r\ntransfers=100\r\n",
         0,
         {"1: \"copies=2\" is not used: no setting has this name (known: transfers, on_failure)",
          "2: \"transfers=100\" is not used: out of range 1 to 64" + defaulted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string jobFile = temp / "backups.csv";
        if (c.Text != nullptr)
            WriteFile(temp / "settings.ini", c.Text);

        const RunSettings settings = ReadRunSettings(jobFile);
        EXPECT_EQ(settings.Transfers, c.Transfers);
        std::vector<std::string> refusals;
        for (const std::string& refusal : c.Refusals)
            refusals.push_back(temp / "settings.ini" + " line " + refusal);
        EXPECT_EQ(settings.Refusals, refusals);
    }
}

TEST(RunSettingsTest, ASettingsFileThatCannotBeReadIsTold) {
    TempFolder temp;
    // A folder named settings.ini cannot be read as a file.
    std::filesystem::create_directories(temp / "settings.ini");

    const RunSettings settings = ReadRunSettings(temp / "backups.csv");
    EXPECT_EQ(settings.Transfers, 0);
    // The read failure gives exactly one refusal, and Transfers stays at its default of 0.
    ASSERT_EQ(settings.Refusals.size(), 1u);
    EXPECT_TRUE(settings.Refusals[0].starts_with(temp / "settings.ini" + " cannot be read: "))
        << settings.Refusals[0];
    EXPECT_TRUE(settings.Refusals[0].ends_with("; every setting takes its default"))
        << settings.Refusals[0];
}

} // namespace
} // namespace varnholt::test
