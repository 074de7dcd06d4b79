// SPDX-License-Identifier: GPL-3.0-or-later
// The listing order must be a total order on any three names, or sorting a folder could
// misplace entries and the walk would pair a source entry with the wrong target entry.
// Input: a kind byte (bit i: the i-th entry is a folder), then three names split at '/', the
// one byte no name can hold.

#include "platform/name_order.h"
#include "sync/compare.h"
#include "sync/file_list.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using varnholt::CompareFileObj;
using varnholt::TZanFileObj;

[[noreturn]] void Fail(const char* what, const TZanFileObj& a, const TZanFileObj& b) {
    std::fprintf(stderr, "name_order_fuzz (%s): %s\n  %c \"%s\"\n  %c \"%s\"\n",
                 std::setlocale(LC_ALL, nullptr), what, static_cast<char>(a.ItemType),
                 a.Name.c_str(), static_cast<char>(b.ItemType), b.Name.c_str());
    std::abort();
}

TZanFileObj Entry(bool folder, std::string_view name) {
    TZanFileObj entry;
    entry.ItemType = folder ? u'D' : u'F';
    entry.Name = std::string(name);
    entry.SortKey = varnholt::platform::MakeNameSortKey(entry.Name);
    return entry;
}

std::string AsciiLower(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

void CheckPair(const TZanFileObj& a, const TZanFileObj& b) {
    int ab = CompareFileObj(a, b);
    if (ab != -CompareFileObj(b, a))
        Fail("not antisymmetric", a, b);
    bool same = a.ItemType == b.ItemType && a.Name == b.Name;
    if ((ab == 0) != same)
        Fail(same ? "equal entries compare unequal" : "different names compare equal", a, b);
    // Folders come before files whatever their names.
    if (a.IsFolder() != b.IsFolder() && (ab < 0) != a.IsFolder())
        Fail("a file sorts before a folder", a, b);
}

void CheckTriple(const TZanFileObj& a, const TZanFileObj& b, const TZanFileObj& c) {
    if (CompareFileObj(a, b) <= 0 && CompareFileObj(b, c) <= 0 && CompareFileObj(a, c) > 0)
        Fail("not transitive (with the middle entry below)", a, c);
}

} // namespace

// The locale comes from VARNHOLT_FUZZ_LOCALE (default C), so one build covers both the C
// order and the UTF-8 case folding.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* wanted = std::getenv("VARNHOLT_FUZZ_LOCALE");
    const char* locale = wanted != nullptr && *wanted ? wanted : "C";
    if (std::setlocale(LC_ALL, locale) == nullptr) {
        std::fprintf(stderr, "name_order_fuzz: locale %s is not available\n", locale);
        std::exit(1);
    }
    std::fprintf(stderr, "name_order_fuzz: locale %s\n", std::setlocale(LC_ALL, nullptr));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    unsigned kinds = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view names[3];
    for (int i = 0; i < 3; ++i) {
        std::size_t slash = i < 2 ? rest.find('/') : std::string_view::npos;
        names[i] = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    TZanFileObj entries[3] = {Entry(kinds & 1, names[0]), Entry(kinds & 2, names[1]),
                              Entry(kinds & 4, names[2])};

    for (const TZanFileObj& entry : entries) {
        if (CompareFileObj(entry, entry) != 0)
            Fail("an entry differs from itself", entry, entry);
        // The key is a function of the name alone.
        if (varnholt::platform::MakeNameSortKey(entry.Name) != entry.SortKey.View())
            Fail("the key of a name changes", entry, entry);
        // Names that differ only in letter case sort side by side: their keys are equal.
        TZanFileObj lower = Entry(entry.IsFolder(), AsciiLower(entry.Name));
        if (lower.SortKey.View() != entry.SortKey.View())
            Fail("letter case changes the key", entry, lower);
        CheckPair(entry, lower);
    }
    for (const TZanFileObj& a : entries)
        for (const TZanFileObj& b : entries)
            CheckPair(a, b);
    for (const TZanFileObj& a : entries)
        for (const TZanFileObj& b : entries)
            for (const TZanFileObj& c : entries)
                CheckTriple(a, b, c);
    return 0;
}
