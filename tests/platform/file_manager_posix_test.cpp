// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the desktop has a file manager, from XDG application lists in folders of the test's
// own.

#include "platform/file_manager.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

// A minimal entry that can run; cases append MimeType, Hidden or TryExec lines to it.
constexpr const char* Entry = "[Desktop Entry]\nType=Application\nName=Files\nExec=/bin/true %U\n";

// A program listed for inode/directory counts only if its entry is found, is not Hidden, and its
// TryExec program, when given, exists. An entry in a vendor subfolder is known by the subfolder
// name, a dash and the file name, as kde-files.desktop for kde/files.desktop. A list naming a
// missing entry falls through to the next name on the same line.
TEST(FileManager, AProgramListedForFoldersWhoseEntryCanRunIsOne) {
    struct File {
        std::string Path; // below the test's folder
        std::string Text;
    };
    const struct {
        const char* Name;
        std::vector<File> Files;
        bool Found;
    } cases[] = {
        {"no lists", {}, false},
        {"the cache of the system's folder",
         {{"system/applications/mimeinfo.cache", "[MIME Cache]\ninode/directory=files.desktop;\n"},
          {"system/applications/files.desktop", Entry}},
         true},
        {"the user's default, its entry in a folder of its vendor",
         {{"config/mimeapps.list", "[Default Applications]\ninode/directory=kde-files.desktop\n"},
          {"home/applications/kde/files.desktop", Entry}},
         true},
        {"the desktop's own list",
         {{"config/xfce-mimeapps.list", "[Added Associations]\ninode/directory=files.desktop;\n"},
          {"system/applications/files.desktop", Entry}},
         true},
        {"no cache, but an entry of a vendor's folder that declares the type",
         {{"system/applications/gnome/files.desktop",
           std::string(Entry) + "MimeType=text/plain;inode/directory;\n"}},
         true},
        {"an entry that declares other types",
         {{"system/applications/files.desktop", std::string(Entry) + "MimeType=text/plain;\n"}},
         false},
        {"a list of another type only",
         {{"config/mimeapps.list", "[Default Applications]\ntext/plain=files.desktop\n"},
          {"system/applications/files.desktop", Entry}},
         false},
        {"listed, but its entry is gone",
         {{"system/applications/mimeinfo.cache", "[MIME Cache]\ninode/directory=files.desktop;\n"}},
         false},
        {"a hidden entry",
         {{"system/applications/mimeinfo.cache", "[MIME Cache]\ninode/directory=files.desktop;\n"},
          {"system/applications/files.desktop", std::string(Entry) + "Hidden=true\n"}},
         false},
        {"its program removed",
         {{"system/applications/mimeinfo.cache", "[MIME Cache]\ninode/directory=files.desktop;\n"},
          {"system/applications/files.desktop",
           std::string(Entry) + "TryExec=/nonexistent/files\n"}},
         false},
        {"one gone, the next there",
         {{"system/applications/mimeinfo.cache",
           "[MIME Cache]\ninode/directory=gone.desktop;files.desktop;\n"},
          {"system/applications/files.desktop", std::string(Entry) + "TryExec=sh\n"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        // Every XDG variable points into the case's own folder, so no list or entry of the real
        // system counts. The desktop name set below is what lets the xfce-mimeapps.list case be
        // read.
        ScopedVariable config("XDG_CONFIG_HOME", (temp / "config").c_str());
        ScopedVariable configDirs("XDG_CONFIG_DIRS", (temp / "config-dirs").c_str());
        ScopedVariable data("XDG_DATA_HOME", (temp / "home").c_str());
        ScopedVariable dataDirs("XDG_DATA_DIRS", (temp / "system").c_str());
        ScopedVariable desktop("XDG_CURRENT_DESKTOP", "XFCE");
        // The files are written only after the variables are set, each below the case's own
        // folder.
        for (const File& file : c.Files)
            WriteFile(temp / file.Path, file.Text);
        EXPECT_EQ(platform::HasFileManager(), c.Found);
    }
}

} // namespace
} // namespace varnholt::test
