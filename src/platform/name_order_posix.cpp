// POSIX body of the name order: names are UTF-8; case is folded with towlower and the locale
// order comes from wcsxfrm, both under the process's locale (set from the environment at
// start). Under the C or POSIX collation the order is that of the folded code points.

#include "platform/name_order.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace varnholt::platform {
namespace {

// Decodes UTF-8 and hands on each character in lower case; a byte that starts no valid
// sequence stands for itself, so every name has a key and equal names have equal keys.
template <typename Consumer> void ForEachFolded(const PathString& name, Consumer consume) {
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const unsigned char* end = p + name.size();
    while (p < end) {
        unsigned char lead = *p;
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        char32_t code = lead;
        bool valid = length > 0 && p + length <= end;
        if (valid && length > 1) {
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
        consume(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(code))));
        p += length;
    }
}

// Appends a value so that byte order of the result follows the order of the values, and no
// encoding is the prefix of another (the scheme of UTF-8, stretched to 31 bits).
void AppendOrdered(std::string& key, std::uint32_t value) {
    if (value < 0x80) {
        key.push_back(static_cast<char>(value));
        return;
    }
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

bool PlainCollation() {
    const char* name = std::setlocale(LC_COLLATE, nullptr);
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

} // namespace

std::string MakeNameSortKey(const PathString& name) {
    std::string key;
    if (PlainCollation()) {
        key.reserve(name.size());
        ForEachFolded(name,
                      [&key](wchar_t c) { AppendOrdered(key, static_cast<std::uint32_t>(c)); });
        return key;
    }
    std::vector<wchar_t> folded;
    folded.reserve(name.size() + 1);
    ForEachFolded(name, [&folded](wchar_t c) { folded.push_back(c); });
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
    return key;
}

int CompareTiedNames(const PathString& a, const PathString& b) {
    return a.compare(b);
}

std::wstring FoldNameCase(const PathString& name) {
    std::wstring folded;
    folded.reserve(name.size());
    ForEachFolded(name, [&folded](wchar_t c) { folded.push_back(c); });
    return folded;
}

} // namespace varnholt::platform
