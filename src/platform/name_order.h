// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The order of names in a listing: the user's locale order, ignoring letter case.

#include "platform/file_system.h"

#include <string>

namespace varnholt::platform {

// A key whose plain byte comparison gives the locale's case-insensitive order of names.
// Building it costs the locale's work once per name; comparing keys costs a memcmp.
std::string MakeNameSortKey(const PathString& name);

// Builds the keys of many names under the locale as it was when the maker was made: what the
// locale says of every name (its collation, the lower case of the ASCII letters) is asked once,
// not once per name. Each key equals MakeNameSortKey's.
class NameSortKeyMaker {
public:
    NameSortKeyMaker();
    // Puts the key of the name into `key`, whose storage is reused.
    void Make(const PathString& name, std::string& key) const;

private:
    static constexpr wchar_t NotAsked = -1; // no character's lower case
    bool Plain = false;                     // the collation orders by code point
    // The lower case of each ASCII character, asked at its first use: a small folder meets few.
    mutable wchar_t AsciiLower[128];
};

// Orders two names whose sort keys are equal: 0 only when the file system takes them for one
// name. A POSIX file system tells every two different names apart; a Windows one takes names
// that differ only in letter case for the same name.
int CompareTiedNames(const PathString& a, const PathString& b);

// The name in lower case under the user's locale, a character an element (a UTF-16 unit on
// Windows), for comparing names as a file system that ignores letter case does. On POSIX a
// byte that starts no valid character stands for itself.
std::wstring FoldNameCase(const PathString& name);

// True where the file systems of this OS take names that differ only in letter case for one
// name (Windows); on POSIX the case counts.
bool NamesIgnoreCase();
// The name in FoldNameCase's lower case, as path text.
PathString FoldedNameText(const PathString& name);

} // namespace varnholt::platform
