// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job_excludes.h"

#include "jobstore/run_settings.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"
#include "platform/text_values.h"
#include "sync/run_log.h"

#include <algorithm>
#include <string_view>

namespace varnholt {
namespace {

// A setting line must start with these two characters at its very first column; a line with blanks
// before them is not a setting line and is read as an ordinary line.
constexpr std::string_view SettingMark = "#!";
constexpr std::string_view DeleteExcludedName = "delete_excluded";

// The lines of the text without their line ends.
std::vector<std::string> LinesOf(std::string_view text) {
    // Splits on LF and drops one CR before it, so "a\r\nb\n" gives {"a", "b"}: a final line end
    // adds no empty line, but "a\n\nb" keeps the empty middle line.
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

bool IsSettingLine(std::string_view line) {
    return line.starts_with(SettingMark);
}

// Takes one setting line; why it cannot be used, or "".
std::string ReadSettingLine(std::string_view line, ExcludeRules& rules) {
    std::string_view name;
    std::string_view value;
    // The name and value are split only after the mark is gone, so "#!  Delete_Excluded = YES" is
    // accepted: blanks are trimmed and case is ignored.
    line.remove_prefix(SettingMark.size());
    if (!ini::SplitSetting(line, name, value))
        return "no \"#! name = value\" line";
    if (!platform::SameWordIgnoringCase(platform::WithoutBlanks(name), DeleteExcludedName))
        return "no setting has this name (known: " + std::string(DeleteExcludedName) + ")";
    value = platform::WithoutBlanks(value);
    // Any value other than yes or no leaves `rules.DeleteExcluded` as it was and is reported.
    if (platform::SameWordIgnoringCase(value, "yes") ||
        platform::SameWordIgnoringCase(value, "no")) {
        rules.DeleteExcluded = platform::SameWordIgnoringCase(value, "yes");
        return {};
    }
    return "delete_excluded takes yes or no";
}

// Produces "#! delete_excluded = yes" for true, a form ReadSettingLine accepts, so a file written
// here reads back the same setting.
std::string SettingLine(bool deleteExcluded) {
    return std::string(SettingMark) + " " + std::string(DeleteExcludedName) + " = " +
           (deleteExcluded ? "yes" : "no");
}

} // namespace

std::string ExcludesFolder(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "excludes");
}

std::string JobExcludesPath(const std::string& jobFilePath, std::int32_t id) {
    return platform::JoinPath(ExcludesFolder(jobFilePath), std::to_string(id) + ".ignore");
}

ExcludeRules ReadJobExcludes(const std::string& jobFilePath, std::int32_t id,
                             std::vector<std::string>* refusals) {
    ExcludeRules rules;
    const std::string path = JobExcludesPath(jobFilePath, id);
    std::string text;
    std::vector<std::string> told;
    // A missing file is no failure and is not reported; the rules stay at their defaults.
    if (std::error_code error = platform::ReadWholeFile(path, text)) {
        if (platform::KindOf(error) != platform::FailureKind::NotFound)
            told.push_back(path + " cannot be read: " + ReasonText(error) +
                           "; the job leaves out nothing but what .varnholtignore files say");
    } else {
        // Patterns come from the whole text, while settings are read line by line, so each refusal
        // can name its line number counted from 1.
        rules.Patterns = PatternList(text, path, &told);
        const std::vector<std::string> lines = LinesOf(text);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (IsSettingLine(lines[i]))
                if (std::string why = ReadSettingLine(lines[i], rules); !why.empty())
                    told.push_back(path + " line " + std::to_string(i + 1) + ": \"" +
                                   OneLineText(lines[i]) + "\" is not used: " + why);
    }
    // Messages are gathered locally and only then appended, so a null `refusals` simply drops
    // them.
    if (refusals != nullptr)
        refusals->insert(refusals->end(), told.begin(), told.end());
    return rules;
}

std::vector<std::string> ListedPatterns(const std::string& jobFilePath, std::int32_t id) {
    std::string text;
    // A read failure is ignored and leaves the text empty, so the result is an empty list; every
    // line starting with '#', the setting line included, is left out.
    platform::ReadWholeFile(JobExcludesPath(jobFilePath, id), text);
    std::vector<std::string> patterns;
    for (std::string& line : LinesOf(text))
        if (!line.empty() && line.front() != '#')
            patterns.push_back(std::move(line));
    return patterns;
}

namespace {

// The job's file made of these lines, or taken away when there are none.
std::error_code WriteLines(const std::string& jobFilePath, std::int32_t id,
                           const std::vector<std::string>& lines) {
    // An empty line list deletes the file instead of writing an empty one, which also covers a
    // file that never existed.
    if (lines.empty())
        return ForgetJobExcludes(jobFilePath, id);
    std::string content;
    for (const std::string& line : lines)
        content += line + "\n";
    if (std::error_code error = platform::CreateFolderPath(ExcludesFolder(jobFilePath)))
        return error;
    return platform::ReplaceFileContent(JobExcludesPath(jobFilePath, id), content);
}

} // namespace

std::error_code ReadEditableExcludes(const std::string& jobFilePath, std::int32_t id,
                                     EditableExcludes& excludes) {
    // Cleared first, so a returned error leaves the caller with no lines and the setting off.
    excludes = {};
    std::string text;
    if (std::error_code error = platform::ReadWholeFile(JobExcludesPath(jobFilePath, id), text);
        error && platform::KindOf(error) != platform::FailureKind::NotFound)
        return error;
    for (std::string& line : LinesOf(text)) {
        ExcludeRules rules;
        // Only a usable setting line becomes the flag, and a later one overrides an earlier one;
        // an unusable setting line stays in Lines so that a save keeps it.
        if (IsSettingLine(line) && ReadSettingLine(line, rules).empty())
            excludes.DeleteExcluded = rules.DeleteExcluded;
        else
            excludes.Lines.push_back(std::move(line));
    }
    return {};
}

std::error_code ReplaceJobExcludes(const std::string& jobFilePath, std::int32_t id,
                                   const EditableExcludes& excludes) {
    std::vector<std::string> lines;
    // The setting is written only when on, at the top; off writes no line, because off is the
    // default.
    if (excludes.DeleteExcluded)
        lines.push_back(SettingLine(true));
    for (const std::string& line : excludes.Lines) {
        // A setting typed among the patterns would fight the check box: the box decides.
        ExcludeRules rules;
        // Usable setting lines are dropped here; unusable ones are kept as text.
        if (!IsSettingLine(line) || !ReadSettingLine(line, rules).empty())
            lines.push_back(line);
    }
    // Trailing blank lines are trimmed, so an editor holding only blank lines with the setting off
    // removes the file.
    while (!lines.empty() && platform::WithoutBlanks(lines.back()).empty())
        lines.pop_back();
    return WriteLines(jobFilePath, id, lines);
}

std::error_code ChangeJobExcludes(const std::string& jobFilePath, std::int32_t id,
                                  const ExcludesChange& change, std::vector<std::string>* missing) {
    const std::string path = JobExcludesPath(jobFilePath, id);
    std::string text;
    // A file that cannot be read is not written over: its patterns would go.
    if (std::error_code error = platform::ReadWholeFile(path, text);
        error && platform::KindOf(error) != platform::FailureKind::NotFound)
        return error;
    // Lines come back without CRs, and WriteLines ends each line with LF only.
    std::vector<std::string> lines = LinesOf(text);
    std::vector<std::string> notListed;
    for (const std::string& pattern : change.Remove) {
        // Every line equal to the pattern is removed; if nothing matched, `gone` is still end().
        const auto gone = std::remove(lines.begin(), lines.end(), pattern);
        if (gone == lines.end())
            notListed.push_back(pattern);
        lines.erase(gone, lines.end());
    }
    if (missing != nullptr)
        *missing = notListed;
    // When any pattern to remove is not listed, nothing is written and no error is returned; the
    // caller learns this only through `missing`.
    if (!notListed.empty())
        return {};
    // A pattern already present, or one given twice in Add, is added only once.
    for (const std::string& pattern : change.Add)
        if (std::find(lines.begin(), lines.end(), pattern) == lines.end())
            lines.push_back(pattern);
    // Only when the setting is given are all usable setting lines removed, then one is put first
    // when it is on; nullopt leaves them as they are.
    if (change.DeleteExcluded) {
        std::erase_if(lines, [](const std::string& line) {
            ExcludeRules rules;
            return IsSettingLine(line) && ReadSettingLine(line, rules).empty();
        });
        if (*change.DeleteExcluded)
            lines.insert(lines.begin(), SettingLine(true));
    }
    return WriteLines(jobFilePath, id, lines);
}

std::error_code ForgetJobExcludes(const std::string& jobFilePath, std::int32_t id) {
    std::error_code error = platform::DeleteFile(JobExcludesPath(jobFilePath, id));
    // A file that is already gone counts as forgotten.
    if (error && platform::KindOf(error) == platform::FailureKind::NotFound)
        return {};
    return error;
}

} // namespace varnholt
