#include "support/temp_folder.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt::test {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/varnholt-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // Open to others, so that a test can hand part of it to an unprivileged user.
    ::chmod(pattern.c_str(), 0755);
    Root = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // Folders made read-only by a test must be opened again before they can be emptied.
    for (auto it = stdfs::recursive_directory_iterator(Root, error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(Root.c_str(), 0700);
    stdfs::remove_all(Root, error);
}

std::string TempFolder::operator/(std::string_view relative) const {
    return Root + "/" + std::string(relative);
}

void WriteFile(const std::string& path, std::string_view content) {
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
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
        std::string relative = stdfs::relative(it->path(), root).string();
        bool folder = it->is_directory() && !it->is_symlink();
        tree.insert(folder ? relative + "/" : relative);
        if (it->is_symlink())
            it.disable_recursion_pending();
    }
    return tree;
}

void SetModified(const std::string& path, std::int64_t seconds) {
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                {static_cast<time_t>(seconds), 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set time of " + path);
}

std::int64_t ModifiedNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

unsigned Permissions(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    return st.st_mode & 07777;
}

} // namespace varnholt::test
