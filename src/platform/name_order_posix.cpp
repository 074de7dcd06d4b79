// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the name order: names are UTF-8; case is folded with towlower and the locale
// order comes from wcsxfrm, both under the process's locale (set from the environment at
// start). Under the C or POSIX collation the order is that of the folded code points.

#include "platform/name_order.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string_view>
#include <vector>

namespace varnholt::platform {
namespace {

// Decodes UTF-8 and hands on each character in lower case, as `lower` gives it; a byte that
// starts no valid sequence stands for itself, so every name has a key and equal names have
// equal keys.
template <typename Lower, typename Consumer>
void ForEachFolded(std::string_view name, Lower lower, Consumer consume) {
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const unsigned char* end = p + name.size();
    while (p < end) {
        unsigned char lead = *p;
        if (lead < 0x80) {
            consume(lower(lead));
            ++p;
            continue;
        }
        int length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t code = lead;
        bool valid = length > 0 && p + length <= end;
        if (valid) {
            code = lead & (0x7F >> length);
            for (int i = 1; i < length; ++i) {
                if ((p[i] & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                code = (code << 6) | (p[i] & 0x3F);
            }
        }
        if (!valid) {
            code = lead;
            length = 1;
        }
        consume(lower(code));
        p += length;
    }
}

wchar_t LowerOf(char32_t code) {
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(code)));
}

// Appends a value of 0x80 or more so that byte order of the result follows the order of the
// values, and no encoding is the prefix of another (the scheme of UTF-8, stretched to 31 bits).
void AppendOrderedWide(std::string& key, std::uint32_t value) {
    int length = value < 0x800       ? 2
                 : value < 0x10000   ? 3
                 : value < 0x200000  ? 4
                 : value < 0x4000000 ? 5
                                     : 6;
    static constexpr unsigned char Leads[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    char bytes[6];
    for (int i = length - 1; i > 0; --i) {
        bytes[i] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    bytes[0] = static_cast<char>(Leads[length] | value);
    key.append(bytes, static_cast<std::size_t>(length));
}

// A value below 0x80 is its own byte.
inline void AppendOrdered(std::string& key, std::uint32_t value) {
    if (value < 0x80)
        key.push_back(static_cast<char>(value));
    else
        AppendOrderedWide(key, value);
}

bool PlainCollation() {
    const char* name = std::setlocale(LC_COLLATE, nullptr);
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

template <typename Lower>
void MakeKey(const PathString& name, bool plain, Lower lower, std::string& key) {
    key.clear();
    if (plain) {
        // Most names are ASCII whose lower case is ASCII too: their key is those bytes.
        key.resize(name.size());
        std::size_t done = 0;
        for (; done < name.size(); ++done) {
            const auto c = static_cast<unsigned char>(name[done]);
            const wchar_t folded = c < 0x80 ? lower(c) : 0x80;
            if (static_cast<std::uint32_t>(folded) >= 0x80)
                break;
            key[done] = static_cast<char>(folded);
        }
        key.resize(done);
        ForEachFolded(std::string_view(name).substr(done), lower,
                      [&key](wchar_t c) { AppendOrdered(key, static_cast<std::uint32_t>(c)); });
        return;
    }
    std::vector<wchar_t> folded;
    folded.reserve(name.size() + 1);
    ForEachFolded(name, lower, [&folded](wchar_t c) { folded.push_back(c); });
    folded.push_back(L'\0');
    std::vector<wchar_t> weights(folded.size() * 4 + 8);
    std::size_t length = std::wcsxfrm(weights.data(), folded.data(), weights.size());
    if (length >= weights.size()) {
        weights.resize(length + 1);
        length = std::wcsxfrm(weights.data(), folded.data(), weights.size());
    }
    key.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        AppendOrdered(key, static_cast<std::uint32_t>(weights[i]));
}

} // namespace

std::string MakeNameSortKey(const PathString& name) {
    std::string key;
    MakeKey(name, PlainCollation(), LowerOf, key);
    return key;
}

NameSortKeyMaker::NameSortKeyMaker() : Plain(PlainCollation()) {
    std::fill(std::begin(AsciiLower), std::end(AsciiLower), NotAsked);
}

void NameSortKeyMaker::Make(const PathString& name, std::string& key) const {
    auto lower = [this](char32_t c) {
        if (c >= 128)
            return LowerOf(c);
        if (AsciiLower[c] == NotAsked)
            AsciiLower[c] = LowerOf(c);
        return AsciiLower[c];
    };
    MakeKey(name, Plain, lower, key);
}

int CompareTiedNames(const PathString& a, const PathString& b) {
    return a.compare(b);
}

bool NamesIgnoreCase() {
    return false;
}

PathString FoldedNameText(const PathString& name) {
    // Wide characters back to UTF-8; a byte that started no character stands for itself.
    PathString text;
    text.reserve(name.size());
    for (wchar_t c : FoldNameCase(name)) {
        const auto code = static_cast<char32_t>(c);
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

std::wstring FoldNameCase(const PathString& name) {
    std::wstring folded;
    folded.reserve(name.size());
    ForEachFolded(name, LowerOf, [&folded](wchar_t c) { folded.push_back(c); });
    return folded;
}

} // namespace varnholt::platform
