// SPDX-License-Identifier: GPL-3.0-or-later
// The job file across locales: a file written under one locale is read under every other, in
// the form this version writes and in the form older versions wrote (the writer's short date
// and long time). The locales are glibc's own, generated here when they are missing and this
// user may; a locale that cannot be had is left out of the table, with a line that says so.

#include "jobstore/job_store_support.h"
#include "support/scoped_variable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

const char* const Locales[] = {"C", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8"};

bool LocaleInstalled(const std::string& name) {
    locale_t locale = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;
    ::freelocale(locale);
    return true;
}

// localedef adds a locale to the archive and leaves the others as they are; locale-gen would
// build the archive anew from /etc/locale.gen and drop the locales not listed there, which
// other tests running at the same time may be using.
bool GenerateLocale(const std::string& name) {
    std::string source = name.substr(0, name.find('.'));
    std::string command =
        "localedef -i " + source + " -f UTF-8 " + name + " >/dev/null 2>&1 </dev/null";
    return std::system(command.c_str()) == 0 && LocaleInstalled(name);
}

// The locales of the table that this machine has or can be given.
std::vector<std::string> AvailableLocales() {
    std::vector<std::string> available;
    for (const char* name : Locales) {
        if (LocaleInstalled(name) || GenerateLocale(name))
            available.emplace_back(name);
        else
            std::printf("[  SKIPPED ] the locale %s is not installed and cannot be generated here "
                        "(localedef -i %.5s -f UTF-8 %s): its rows are left out\n",
                        name, name, name);
    }
    return available;
}

struct DatedJob {
    double LastUpdate;
    const char* Name;
};

// Past 12 on the clock and beyond 12 in the day, so that no locale's form reads it two ways;
// and midnight, which older versions wrote as the date alone.
const DatedJob DatedJobs[] = {
    {DateTimeOf(2026, 12, 13, 19, 4, 16), "an evening"},
    {DateTimeOf(2026, 12, 13), "midnight"},
};

class JobFileLocalesTest : public JobStoreTest {
protected:
    static void SetUpTestSuite() { Available = AvailableLocales(); }

    // A job store that reads and writes in the formats of the environment's locale.
    void UseLocale(const std::string& name) {
        Locale.reset(); // the environment as it was, before the next one is set
        Locale = std::make_unique<ScopedVariable>("LC_ALL", name.c_str());
        Store = std::make_unique<TDmConfig>();
        Store->UseDateTimeFormats(std::nullopt);
    }

    // The job file as this version saves it under the current locale.
    std::string SavedFile() {
        std::filesystem::remove_all(ConfigFolder());
        for (std::size_t i = 0; i < std::size(DatedJobs); ++i)
            SetJob(Store->KbmBackups, static_cast<std::int32_t>(i + 1), " ", "M", 7, "/s/", "/t/",
                   DatedJobs[i].LastUpdate, "");
        Store->SaveBackups();
        return ReadFile(CsvPath());
    }

    // The job file as older versions saved it under the current locale: the dates in its short
    // date and long time.
    std::string OldFile() const {
        std::string file = "\"ID\",\"Last update\",\r\n";
        platform::DateTimeFormats formats = platform::RegionalDateTimeFormats();
        for (std::size_t i = 0; i < std::size(DatedJobs); ++i)
            file += "\"" + std::to_string(i + 1) + "\",\"" +
                    FormatDateTime(DatedJobs[i].LastUpdate, formats) + "\",\r\n";
        return file;
    }

    // The bytes as the job file, loaded under the locale: the load's error text.
    std::string LoadUnder(const std::string& locale, const std::string& bytes) {
        std::filesystem::remove_all(ConfigFolder());
        WriteFile(CsvPath(), bytes);
        UseLocale(locale);
        return LoadError();
    }

    static std::vector<std::string> Available;
    std::unique_ptr<ScopedVariable> Locale;
};

std::vector<std::string> JobFileLocalesTest::Available;

TEST_F(JobFileLocalesTest, FileWrittenUnderOneLocaleIsReadUnderEveryOther) {
    if (Available.size() < 2)
        GTEST_SKIP() << "fewer than two of the locales can be had here";
    for (const std::string& writer : Available) {
        UseLocale(writer);
        const std::pair<const char*, std::string> files[] = {
            {"as saved now", SavedFile()},
            {"as older versions saved it", OldFile()},
        };
        EXPECT_NE(files[0].second.find(",\"2026-12-13T19:04:16\","), std::string::npos)
            << "under " << writer << ":\n"
            << files[0].second;
        EXPECT_NE(files[0].second.find(",\"2026-12-13\","), std::string::npos)
            << "under " << writer << ":\n"
            << files[0].second;
        for (const auto& [form, bytes] : files) {
            for (const std::string& reader : Available) {
                SCOPED_TRACE("written under " + writer + " " + form + ", read under " + reader +
                             ":\n" + bytes);
                EXPECT_EQ(LoadUnder(reader, bytes), "");
                EXPECT_EQ(Store->LoadWarnings(), std::vector<std::string>{});
                std::vector<JobRecord> jobs = Store->Jobs();
                ASSERT_EQ(jobs.size(), std::size(DatedJobs));
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    const auto* date = std::get_if<double>(&jobs[i][JobField::LastUpdate]);
                    ASSERT_NE(date, nullptr) << DatedJobs[i].Name;
                    EXPECT_EQ(*date, DatedJobs[i].LastUpdate) << DatedJobs[i].Name;
                }
            }
        }
    }
}

} // namespace
} // namespace varnholt::test
