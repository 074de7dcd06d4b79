// SPDX-License-Identifier: GPL-3.0-or-later
// What the build puts into the program handed to Windows users, read from its file's headers.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace varnholt::test {
namespace {

// The headers of a program built for the same processor as this test program, whose layout
// IMAGE_NT_HEADERS is (32-bit or 64-bit).
IMAGE_NT_HEADERS ReadProgramHeaders(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS headers{};
    if (content.size() < sizeof dos)
        return headers;
    std::memcpy(&dos, content.data(), sizeof dos);
    auto at = static_cast<std::size_t>(dos.e_lfanew);
    if (dos.e_magic == IMAGE_DOS_SIGNATURE && at + sizeof headers <= content.size())
        std::memcpy(&headers, content.data() + at, sizeof headers);
    return headers;
}

TEST(ProgramFileWin32Test, TheCommandLineProgramCarriesItsMarksForWindows) {
    IMAGE_NT_HEADERS headers = ReadProgramHeaders(VARNHOLT_CLI_PATH);
    ASSERT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    ASSERT_EQ(headers.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR_MAGIC);
    const struct {
        const char* Name;
        WORD Flag;
    } cases[] = {
        {"made for terminal servers", IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE},
        {"data never runs as code", IMAGE_DLLCHARACTERISTICS_NX_COMPAT},
        {"loaded at a random address", IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE},
    };
    for (const auto& c : cases)
        EXPECT_NE(headers.OptionalHeader.DllCharacteristics & c.Flag, 0) << c.Name;
}

TEST(ProgramFileWin32Test, TheCommandLineProgramOfAReleaseBuildCarriesNoSymbols) {
    if (!VARNHOLT_CLI_STRIPPED)
        GTEST_SKIP() << "not a Release build: its programs keep their symbols";
    IMAGE_NT_HEADERS headers = ReadProgramHeaders(VARNHOLT_CLI_PATH);
    ASSERT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(headers.FileHeader.PointerToSymbolTable, 0u);
    EXPECT_EQ(headers.FileHeader.NumberOfSymbols, 0u);
}

} // namespace
} // namespace varnholt::test
