// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the name order: the order of CompareStringW under the user's default locale
// ignoring case, through sort keys, and the file system's own rule for names that order the
// same.

#include "platform/name_order.h"

#include "platform/win32_text.h"

namespace varnholt::platform {
namespace {

// Maps the text under the locale; empty when the mapping fails, which it does only for
// arguments it cannot take.
std::wstring MapText(const wchar_t* locale, DWORD flags, const std::wstring& text) {
    if (text.empty())
        return {};
    int size = ::LCMapStringEx(locale, flags, text.data(), static_cast<int>(text.size()), nullptr,
                               0, nullptr, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring mapped(static_cast<std::size_t>(size), L'\0');
    size = ::LCMapStringEx(locale, flags, text.data(), static_cast<int>(text.size()), mapped.data(),
                           size, nullptr, nullptr, 0);
    mapped.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return mapped;
}

} // namespace

std::string MakeNameSortKey(const PathString& name) {
    // The key is built from the name in the file system's upper case (that of
    // CompareStringOrdinal, which the invariant locale's upper case is): names the file system
    // takes for one then always get one key, and so always match. Letter case plays no part
    // in the locale's order anyway.
    std::wstring upper = MapText(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, Widen(name));
    if (upper.empty())
        return name;
    const int length = static_cast<int>(upper.size());
    int size = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                               upper.data(), length, nullptr, 0, nullptr, nullptr, 0);
    if (size <= 0)
        return name;
    // A sort key is bytes (size counts them), handed back through the wide-text parameter.
    std::wstring bytes((static_cast<std::size_t>(size) + 1) / 2, L'\0');
    size = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, upper.data(),
                           length, bytes.data(), size, nullptr, nullptr, 0);
    std::string key(reinterpret_cast<const char*>(bytes.data()),
                    size > 0 ? static_cast<std::size_t>(size) : 0);
    while (!key.empty() && key.back() == '\0')
        key.pop_back(); // the final zero adds nothing to the order
    return key;
}

// The locale's work is all in LCMapStringEx, once per name whatever is asked up front.
NameSortKeyMaker::NameSortKeyMaker() : AsciiLower() {}

void NameSortKeyMaker::Make(const PathString& name, std::string& key) const {
    key = MakeNameSortKey(name);
}

int CompareTiedNames(const PathString& a, const PathString& b) {
    // The locale finds some different names equal (characters it ignores, such as a soft
    // hyphen), which NTFS holds as two files; case aside, it compares names code by code.
    std::wstring first = Widen(a);
    std::wstring second = Widen(b);
    int order = ::CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                       static_cast<int>(second.size()), TRUE);
    return order == 0 ? a.compare(b) : order - CSTR_EQUAL;
}

bool NamesIgnoreCase() {
    return true;
}

PathString FoldedNameText(const PathString& name) {
    return Narrow(FoldNameCase(name));
}

std::wstring FoldNameCase(const PathString& name) {
    std::wstring wide = Widen(name);
    std::wstring folded = MapText(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE, wide);
    return folded.empty() ? wide : folded;
}

} // namespace varnholt::platform
