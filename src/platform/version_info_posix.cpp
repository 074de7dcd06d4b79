// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the version of an executable: a search for our version record through the
// file, block by block, as an executable may run to tens of megabytes.

#include "platform/version_info.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace varnholt::platform {
namespace {

// The mark, back to front: were it here as it is, the reader would carry a record mark of its
// own into every program it is linked into and might find that instead of the real record.
// Volatile, so that no optimiser turns the reversal back into the mark as one constant.
const volatile char ReversedMark[] = {'\x01', 'o', 'f', 'n', 'I', 'r', 'e', 'V',
                                      't',    'l', 'o', 'h', 'n', 'r', 'a', 'V'};
constexpr std::size_t MarkSize = sizeof ReversedMark;
constexpr std::size_t RecordSize = MarkSize + 2 * 4 * 2;
constexpr std::size_t ProductVersionOffset = MarkSize + 4 * 2;
constexpr std::size_t BlockSize = 64 * 1024;

std::string RecordMark() {
    std::string mark;
    for (std::size_t i = MarkSize; i > 0; --i)
        mark += ReversedMark[i - 1];
    return mark;
}

std::uint16_t LittleEndian16(const char* bytes) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                      static_cast<unsigned char>(bytes[1]) << 8);
}

} // namespace

bool ReadProductVersion(const PathString& file, std::array<std::uint16_t, 4>& version) {
    File input;
    if (input.OpenForReading(file))
        return false;
    const std::string mark = RecordMark();
    const std::boyer_moore_horspool_searcher search(mark.begin(), mark.end());
    // The unsearched bytes, kept across blocks so that a record the block boundary cuts
    // through is found whole once the next block is there.
    std::vector<char> window;
    std::vector<char> block(BlockSize);
    for (;;) {
        std::size_t got = 0;
        if (input.Read(block.data(), block.size(), got) || got == 0)
            return false;
        window.insert(window.end(), block.begin(), block.begin() + static_cast<long>(got));
        auto found = std::search(window.begin(), window.end(), search);
        if (found == window.end()) {
            // Only a start of the mark can still be completed by the next block.
            std::size_t keep = std::min(window.size(), MarkSize - 1);
            window.erase(window.begin(), window.end() - static_cast<long>(keep));
            continue;
        }
        window.erase(window.begin(), found);
        if (window.size() < RecordSize)
            continue;
        for (std::size_t i = 0; i < version.size(); ++i)
            version[i] = LittleEndian16(window.data() + ProductVersionOffset + 2 * i);
        return true;
    }
}

} // namespace varnholt::platform
