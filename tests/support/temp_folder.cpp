// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_folder.h"

#include "platform/file_system.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnholt::test {

// Root comes first, then one separator, then the relative part with each '/' replaced. With Root
// "/tmp/x" and separator '/', "a/b" gives "/tmp/x/a/b".
std::string TempFolder::operator/(std::string_view relative) const {
    std::string path = Root + platform::PathSeparator;
    for (char c : relative)
        path += c == '/' ? platform::PathSeparator : c;
    return path;
}

void WriteFile(const std::string& path, std::string_view content) {
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream file(stdfs::path(path), std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // One check after the write covers both a failed open and a failed write.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(stdfs::path(path), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::set<std::string> TreeOf(const std::string& root) {
    std::set<std::string> tree;
    for (auto it = stdfs::recursive_directory_iterator(root);
         it != stdfs::recursive_directory_iterator(); ++it) {
        // generic_string gives '/' between levels on every OS.
        std::string relative = stdfs::relative(it->path(), root).generic_string();
        // A link to a folder is listed without a trailing '/', like a file, and is not descended
        // into.
        bool folder = it->is_directory() && !it->is_symlink();
        tree.insert(folder ? relative + "/" : relative);
        if (it->is_symlink())
            it.disable_recursion_pending();
    }
    return tree;
}

std::set<std::string> BackupTreeOf(const std::string& root) {
    std::set<std::string> tree = TreeOf(root);
    // A prefix of ".varnholt/" removes the folder's own entry as well as everything below it.
    std::erase_if(tree, [](const std::string& path) { return path.starts_with(".varnholt/"); });
    return tree;
}

} // namespace varnholt::test
