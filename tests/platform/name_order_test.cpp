// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/name_order.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace varnholt::test {
namespace {

// The keys a listing builds in bulk are the keys of each name on its own, whatever the locale
// and whatever the bytes of the name.
TEST(NameOrderTest, KeysBuiltInBulkAreTheKeysOfEachName) {
    const std::string names[] = {
        "report.txt",
        "Report.TXT",
        "MiXeD 2 ~ [x].bin",
        "\xc3\x84rger \xc3\xa4rger",              // A and a with diaeresis
        "caf\xc3\xa9-CAF\xc3\x89",                // e with acute, both cases
        "snow \xe2\x98\x83 man \xf0\x9f\x98\x80", // three- and four-byte characters
        "bad \xff\xfe bytes \xc3",                // no valid UTF-8
        "ABC\xc3\x84"
        "DEF", // ASCII around a character that is not
    };
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8", "en_US.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr)
            continue;
        SCOPED_TRACE(locale);
        const platform::NameSortKeyMaker keys;
        std::string key = "left over from another name";
        for (const std::string& name : names) {
            keys.Make(name, key);
            EXPECT_EQ(key, platform::MakeNameSortKey(name)) << name;
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
} // namespace varnholt::test
