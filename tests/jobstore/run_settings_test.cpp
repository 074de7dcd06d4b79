// The settings of the scheduled runs beside the job file.

#include "jobstore/run_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

TEST(RunSettingsTest, TransfersAreReadWhereTheyCanBeAndLeftToTheTargetOtherwise) {
    struct Case {
        const char* Text; // nullptr: no settings file
        int Transfers;
    };
    for (const Case& c : {
             Case{nullptr, 0},
             Case{"transfers=8\n", 8},
             Case{"# copies at once\r\n  transfers = 2 \r\nother=1\r\n", 2},
             Case{"transfers=1", 1},
             Case{"transfers=64\n", 64},
             Case{"transfers=65\n", 0},
             Case{"transfers=0\n", 0},
             Case{"transfers=-3\n", 0},
             Case{"transfers=many\n", 0},
             Case{"transfer=8\n", 0},
         }) {
        SCOPED_TRACE(c.Text != nullptr ? c.Text : "no file");
        TempFolder temp;
        const std::string jobFile = temp / "backups.csv";
        if (c.Text != nullptr)
            WriteFile(temp / "settings.ini", c.Text);

        EXPECT_EQ(ReadRunSettings(jobFile).Transfers, c.Transfers);
    }
}

} // namespace
} // namespace varnholt::test
