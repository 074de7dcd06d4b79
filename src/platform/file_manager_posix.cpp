// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the file manager: the XDG application lists, looked up for the type of a
// folder as the desktop's own opener looks them up, and the desktop entries themselves where
// no list names one. Only generic POSIX code belongs here.

#include "platform/file_manager.h"

#include "platform/app_data.h"
#include "platform/file_system.h"
#include "platform/text_values.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::platform {
namespace {

constexpr std::string_view FolderType = "inode/directory";

std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        if (std::string part(WithoutBlanks(text.substr(0, end))); !part.empty())
            parts.push_back(std::move(part));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return parts;
}

// An XDG folder variable: its absolute folders, or the fallback when it names none.
std::vector<std::string> FolderList(const char* variable, std::string_view fallback) {
    std::vector<std::string> folders;
    const char* value = std::getenv(variable);
    for (std::string& folder : SplitText(value != nullptr ? value : "", ':'))
        if (folder.starts_with('/'))
            folders.push_back(std::move(folder));
    return folders.empty() ? SplitText(fallback, ':') : folders;
}

std::string HomeBased(const char* variable, std::string_view below) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    return JoinPath(HomeFolder(), std::string(below));
}

// The folders of the application lists, most important first: the configuration folders, then
// the "applications" folders of the data folders, which also hold the desktop entries.
struct ListFolders {
    std::vector<std::string> Config;
    std::vector<std::string> Applications;
};

ListFolders FoldersOfLists() {
    ListFolders folders;
    folders.Config.push_back(SystemAppDataFolder());
    for (std::string& folder : FolderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        folders.Config.push_back(std::move(folder));
    folders.Applications.push_back(
        JoinPath(HomeBased("XDG_DATA_HOME", ".local/share"), "applications"));
    for (const std::string& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.Applications.push_back(JoinPath(folder, "applications"));
    return folders;
}

// Calls `each` with the key and value of every "key=value" line of the file's groups whose
// name `wanted` accepts.
template <typename Wanted, typename Each>
void ForEachKey(const std::string& path, Wanted wanted, Each each) {
    std::string text;
    if (ReadWholeFile(path, text))
        return;
    bool inGroup = false;
    for (const std::string& line : SplitText(text, '\n')) {
        if (line.starts_with('[')) {
            inGroup =
                line.ends_with(']') && wanted(std::string_view(line).substr(1, line.size() - 2));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos && !line.starts_with('#'))
            each(WithoutBlanks(std::string_view(line).substr(0, equals)),
                 WithoutBlanks(std::string_view(line).substr(equals + 1)));
    }
}

// The desktop entries named for folders in one list file.
void AddNamed(const std::string& path, std::vector<std::string>& ids) {
    ForEachKey(
        path,
        [](std::string_view group) {
            return group == "Default Applications" || group == "Added Associations" ||
                   group == "MIME Cache";
        },
        [&](std::string_view key, std::string_view value) {
            if (key != FolderType)
                return;
            for (std::string& id : SplitText(value, ';'))
                ids.push_back(std::move(id));
        });
}

// The list files of a folder: those of the desktops the session names, then the common one.
std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> files;
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    for (std::string desktop : SplitText(desktops != nullptr ? desktops : "", ':')) {
        for (char& c : desktop)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        files.push_back(JoinPath(folder, desktop + "-mimeapps.list"));
    }
    files.push_back(JoinPath(folder, "mimeapps.list"));
    return files;
}

bool ProgramThere(const std::string& program) {
    if (program.starts_with('/'))
        return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    for (const std::string& folder : SplitText(path != nullptr ? path : "", ':'))
        if (::access(JoinPath(folder, program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// The entry of that id in the first applications folder that holds it (an id "a-b.desktop"
// may also stand for "a/b.desktop"), and whether it can run: not hidden, a command, and its
// TryExec program there.
bool EntryRuns(const std::string& id, const std::vector<std::string>& applications) {
    for (const std::string& folder : applications) {
        std::string path = JoinPath(folder, id);
        if (!EntryExists(path)) {
            const std::size_t dash = id.find('-');
            if (dash == std::string::npos ||
                !EntryExists(
                    path = JoinPath(JoinPath(folder, id.substr(0, dash)), id.substr(dash + 1))))
                continue;
        }
        bool runs = false;
        bool hidden = false;
        std::string tryExec;
        ForEachKey(
            path, [](std::string_view group) { return group == "Desktop Entry"; },
            [&](std::string_view key, std::string_view value) {
                if (key == "Exec")
                    runs = !value.empty();
                else if (key == "Hidden")
                    hidden = value == "true";
                else if (key == "TryExec")
                    tryExec = value;
            });
        return runs && !hidden && (tryExec.empty() || ProgramThere(tryExec));
    }
    return false;
}

// The entries of an applications folder (and of its folders, their ids joined by "-") that
// declare folders among their types: where no cache was made of them, the desktop's opener
// reads them itself.
void AddDeclared(const std::string& folder, const std::string& prefix,
                 std::vector<std::string>& ids) {
    FolderReader reader;
    if (reader.Open(folder, FollowLinks::Yes))
        return;
    EntryInfo entry;
    while (reader.Next(entry)) {
        const std::string path = JoinPath(folder, entry.Name);
        if (entry.IsFolder) {
            if (prefix.empty())
                AddDeclared(path, entry.Name + "-", ids);
            continue;
        }
        if (!entry.Name.ends_with(".desktop"))
            continue;
        ForEachKey(
            path, [](std::string_view group) { return group == "Desktop Entry"; },
            [&](std::string_view key, std::string_view value) {
                if (key != "MimeType")
                    return;
                for (const std::string& type : SplitText(value, ';'))
                    if (type == FolderType)
                        ids.push_back(prefix + entry.Name);
            });
    }
}

} // namespace

bool HasFileManager() {
    const ListFolders folders = FoldersOfLists();
    std::vector<std::string> ids;
    for (const std::vector<std::string>* list : {&folders.Config, &folders.Applications})
        for (const std::string& folder : *list)
            for (const std::string& file : ListFiles(folder))
                AddNamed(file, ids);
    for (const std::string& folder : folders.Applications)
        AddNamed(JoinPath(folder, "mimeinfo.cache"), ids);
    for (const std::string& id : ids)
        if (EntryRuns(id, folders.Applications))
            return true;
    ids.clear();
    for (const std::string& folder : folders.Applications)
        AddDeclared(folder, "", ids);
    for (const std::string& id : ids)
        if (EntryRuns(id, folders.Applications))
            return true;
    return false;
}

} // namespace varnholt::platform
