// SPDX-License-Identifier: GPL-3.0-or-later
// The logon start on Windows: a string value of the user's Run key. The tests redirect the
// user's hive of this process to a key of their own, so that the real Run key is never
// touched and the key can be missing at first.

#include "platform/autostart.h"
#include "platform/win32_text.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::test {
namespace {

using platform::Widen;

// Relative to HKEY_CURRENT_USER, so under the fixture every access lands below this process's
// Redirect key.
constexpr const wchar_t* RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class AutostartRegistryTest : public ::testing::Test {
protected:
    // The redirect key is made first and then stands in for HKEY_CURRENT_USER in this process.
    // Because it starts empty, the Run key is missing at the start of each test.
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, Redirect.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    // The real hive is restored before the tree is deleted, because Redirect lies under the real
    // HKEY_CURRENT_USER, not under the override.
    void TearDown() override {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, Redirect.c_str());
    }

    // The type and the raw text of a value of the Run key, read past the platform layer.
    static bool RawValue(const std::string& name, DWORD& type, std::wstring& data) {
        wchar_t buffer[1024] = {};
        DWORD bytes = sizeof buffer;
        // RRF_RT_ANY accepts every value type, so the caller sees the type that was stored, and
        // RRF_NOEXPAND keeps environment references unexpanded. On success, bytes holds the data
        // size in bytes.
        if (::RegGetValueW(HKEY_CURRENT_USER, RunKey, Widen(name).c_str(),
                           RRF_RT_ANY | RRF_NOEXPAND, &type, buffer, &bytes) != ERROR_SUCCESS)
            return false;
        // The byte count becomes a character count, and the terminating zeros of string data are
        // trimmed, so the text compares with plain wide literals.
        data.assign(buffer, bytes / sizeof(wchar_t));
        while (!data.empty() && data.back() == L'\0')
            data.pop_back();
        return true;
    }

    // Opens for reading only, so it tests for the key without making it.
    static bool RunKeyExists() {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(key);
        return true;
    }

    // The process ID in the name keeps test processes that run side by side from sharing one
    // redirect key.
    const std::wstring Redirect =
        L"Software\\VarnholtTest-" + std::to_wstring(::GetCurrentProcessId());
};

// The Run key starts missing. Reading sets the value to empty and leaves the key made.
TEST_F(AutostartRegistryTest, AMissingValueReadsAsEmptyTextAndTheKeyIsMade) {
    ASSERT_FALSE(RunKeyExists());
    std::string value = "not read";
    EXPECT_FALSE(platform::ReadAutostartValue("Varnholt", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(RunKeyExists());
}

// The program goes in unquoted even when it has blanks, as a REG_SZ. UTF-8 input is stored as the
// matching UTF-16 text, and reading gives back program, blank and arguments.
TEST_F(AutostartRegistryTest, TheValueIsAStringOfThePathAndTheArgumentsWithoutQuotes) {
    const struct {
        const char* Program;
        const char* Arguments;
        const wchar_t* Data;
    } cases[] = {
        {"C:\\Program Files\\Varnholt\\Varnholt.exe", "/autostart",
         L"C:\\Program Files\\Varnholt\\Varnholt.exe /autostart"},
        {"C:\\Tools\\Varnholt.exe", "", L"C:\\Tools\\Varnholt.exe"},
        {"D:\\B\xc3\xbc"
         "cher\\\xe2\x98\x83.exe",
         "/autostart", L"D:\\B\u00fccher\\\u2603.exe /autostart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        ASSERT_FALSE(platform::WriteAutostartValue("Varnholt", c.Program, c.Arguments));
        DWORD type = 0;
        std::wstring data;
        ASSERT_TRUE(RawValue("Varnholt", type, data));
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(data, c.Data);
        std::string value;
        EXPECT_FALSE(platform::ReadAutostartValue("Varnholt", value));
        // A blank is added only for non-empty arguments, so the second case reads back as its path
        // alone.
        EXPECT_EQ(value, std::string(c.Program) + (*c.Arguments ? " " : "") + c.Arguments);
    }
}

// Creating the Run key first lets a REG_DWORD be put under the same name. The read must then fail
// with an error while still leaving the value empty.
TEST_F(AutostartRegistryTest, AValueThatIsNotTextCannotBeRead) {
    ASSERT_EQ(platform::CreateAutostartFolder(), std::error_code());
    DWORD number = 1;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, L"Varnholt", REG_DWORD, &number,
                                sizeof number),
              ERROR_SUCCESS);
    std::string value = "not read";
    EXPECT_TRUE(platform::ReadAutostartValue("Varnholt", value));
    EXPECT_EQ(value, "");
}

TEST_F(AutostartRegistryTest, OtherValuesOfTheRunKeyStayAsTheyAre) {
    ASSERT_EQ(platform::CreateAutostartFolder(), std::error_code());
    const wchar_t other[] = L"C:\\Other\\other.exe";
    // sizeof other counts the terminating zero, as REG_SZ data carries one.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, L"Other", REG_SZ, other, sizeof other),
              ERROR_SUCCESS);
    // Two writes under one name replace that value and leave the other value of the key as it was.
    ASSERT_FALSE(platform::WriteAutostartValue("Varnholt", "C:\\V\\Varnholt.exe", "/autostart"));
    ASSERT_FALSE(platform::WriteAutostartValue("Varnholt", "C:\\W\\Varnholt.exe", "/autostart"));
    DWORD type = 0;
    std::wstring data;
    ASSERT_TRUE(RawValue("Other", type, data));
    EXPECT_EQ(data, other);
    ASSERT_TRUE(RawValue("Varnholt", type, data));
    EXPECT_EQ(data, L"C:\\W\\Varnholt.exe /autostart") << "written anew, not added to";
}

} // namespace
} // namespace varnholt::test
