// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the job store tests share: a job store whose application-data folder is a fresh temp
// folder and whose date and time formats are fixed to day.month.year and a 24-hour clock.

#include "jobstore/date_time_text.h"
#include "jobstore/dm_config.h"
#include "support/app_data_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace varnholt::test {

inline const platform::DateTimeFormats DayMonthYear{"%d.%m.%Y", "%H:%M:%S"};

// A path written with '/', in the platform's separators.
inline std::string Native(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = platform::PathSeparator;
    return path;
}

inline double DateTimeOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int ms = 0) {
    double value = 0;
    EXPECT_TRUE(platform::EncodeDateTime({year, month, day, hour, minute, second, ms}, value));
    return value;
}

// One job as a short text: the eight values in field order, "-" for empty.
inline std::string Dump(const JobRecord& job) {
    std::string text;
    for (const JobFieldDef& def : JobFields) {
        const FieldValue& value = job[def.Field];
        if (!text.empty())
            text += ' ';
        if (const auto* number = std::get_if<std::int32_t>(&value))
            text += std::to_string(*number);
        else if (const auto* string = std::get_if<std::string>(&value))
            text += "'" + *string + "'";
        else if (const auto* date = std::get_if<double>(&value))
            text += FormatDateTime(*date, DayMonthYear);
        else
            text += '-';
    }
    return text;
}

inline std::string Dump(const std::vector<JobRecord>& jobs) {
    std::string text;
    for (const JobRecord& job : jobs)
        text += Dump(job) + "\n";
    return text;
}

// Appends one job through the cursor with the given values (nullopt: left empty).
inline void SetJob(JobCursor& cursor, std::int32_t id, std::optional<std::string> status,
                   std::string mode, std::int32_t days, std::string source, std::string target,
                   std::optional<double> lastUpdate, std::string log) {
    cursor.Append();
    cursor.FieldByName("ID").SetAsInteger(id);
    if (status)
        cursor.FieldByName("Status").SetAsString(*status);
    cursor.FieldByName("Mode").SetAsString(mode);
    cursor.FieldByName("Interval").SetAsInteger(days);
    cursor.FieldByName("Source").SetAsString(source);
    cursor.FieldByName("Target").SetAsString(target);
    if (lastUpdate)
        cursor.FieldByName("LastUpdate").SetAsDateTime(*lastUpdate);
    cursor.FieldByName("Log").SetAsString(log);
    cursor.Post();
}

class JobStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store = std::make_unique<TDmConfig>();
        Store->UseDateTimeFormats(DayMonthYear);
    }

    std::string ConfigFolder() const { return Temp / "config"; }
    std::string CsvPath() const { return Temp / "config/zan/Varnholt/backups.csv"; }

    // A new job store, as after a restart of the program, that has loaded the job file.
    void Restart() {
        Store = std::make_unique<TDmConfig>();
        Store->UseDateTimeFormats(DayMonthYear);
        Store->LoadBackups();
    }

    // Adds a job as the add-job dialog does.
    std::int32_t AddJob(const std::string& source = "/src/", const std::string& target = "/dst/") {
        auto unit = Store->LockUnit();
        JobCursor& cursor = Store->KbmBackups;
        cursor.Append();
        Store->LastBackupID = Store->LastBackupID + 1;
        cursor.FieldByName("ID").SetAsInteger(Store->LastBackupID);
        cursor.FieldByName("Status").SetAsString(" ");
        cursor.FieldByName("Mode").SetAsString("M");
        cursor.FieldByName("Interval").SetAsInteger(1);
        cursor.FieldByName("Source").SetAsString(source);
        cursor.FieldByName("Target").SetAsString(target);
        cursor.Post();
        return Store->LastBackupID;
    }

    // The text of the error a save stops with, or an empty text when it succeeds.
    std::string SaveError() {
        try {
            Store->SaveBackups();
        } catch (const JobStoreError& error) {
            return error.what();
        }
        return std::string();
    }

    std::string LoadError() {
        try {
            Store->LoadBackups();
        } catch (const JobStoreError& error) {
            return error.what();
        }
        return std::string();
    }

    // A job file of these bytes alone, loaded by a new job store as at the start of the
    // program; gives the load's error text, empty when it succeeded.
    std::string LoadFile(const std::string& content) {
        std::filesystem::remove_all(ConfigFolder());
        WriteFile(CsvPath(), content);
        Store = std::make_unique<TDmConfig>();
        Store->UseDateTimeFormats(DayMonthYear);
        return LoadError();
    }

    TempFolder Temp;
    ScopedAppDataFolder AppData{ConfigFolder()};
    std::unique_ptr<TDmConfig> Store;
};

} // namespace varnholt::test
