// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the logon start: a desktop entry file <name>.desktop in the XDG autostart
// folder. Its command is the Exec key of the [Desktop Entry] group, whose value goes through
// two layers of escapes: the quoting of an argument that holds a blank or another character a
// shell would read, and under it the escapes of every string value of such a file.

#include "platform/autostart.h"

#include "platform/app_data.h"
#include "platform/replacing_file.h"
#include "platform/text_values.h"

#include <algorithm>
#include <string_view>

namespace varnholt::platform {
namespace {

constexpr std::string_view EntryGroup = "[Desktop Entry]";
// The characters for which an argument must be quoted.
constexpr std::string_view Reserved = " \t\n\"'\\><~|&;$*?#()`";
// The characters that take a backslash inside a quoted argument.
constexpr std::string_view EscapedInQuotes = "\"`$\\";

PathString EntryPath(const std::string& name) {
    return JoinPath(AutostartFolder(), name + ".desktop");
}

// The escapes of a string value: a backslash and the letter in EscapeLetters stand for the
// character in the same place of Escaped. A blank is written as itself; "\s" is read, which
// other writers use for a leading blank.
constexpr std::string_view Escaped = "\\\n\t\r ";
constexpr std::string_view EscapeLetters = "\\ntrs";
constexpr std::size_t WrittenEscapes = 4;

std::string EscapeString(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        std::size_t known = Escaped.find(c);
        if (known < WrittenEscapes) {
            escaped += '\\';
            c = EscapeLetters[known];
        }
        escaped += c;
    }
    return escaped;
}

// Undoes the escapes. Another backslash stays with the character after it, for the quoting
// below to read.
std::string UnescapeString(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        std::size_t known = c == '\\' && i + 1 < text.size() ? EscapeLetters.find(text[i + 1])
                                                             : std::string_view::npos;
        if (known != std::string_view::npos) {
            c = Escaped[known];
            ++i;
        }
        plain += c;
    }
    return plain;
}

// The program as the first argument of a command: a literal percent sign doubled, as a single
// one starts a field code, and quoted when the path holds a reserved character.
std::string ProgramArgument(std::string_view program) {
    bool quote = program.empty() || program.find_first_of(Reserved) != std::string_view::npos;
    std::string argument = quote ? "\"" : "";
    for (char c : program) {
        if (c == '%')
            argument += '%';
        else if (quote && EscapedInQuotes.find(c) != std::string_view::npos)
            argument += '\\';
        argument += c;
    }
    if (quote)
        argument += '"';
    return argument;
}

// The command with its first argument's quoting and doubled percent signs undone; the rest
// stays as it is.
std::string CommandOf(std::string_view exec) {
    std::string program;
    std::size_t i = 0;
    if (exec.starts_with('"')) {
        for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size() &&
                EscapedInQuotes.find(exec[i + 1]) != std::string_view::npos)
                ++i;
            program += exec[i];
        }
        if (i < exec.size())
            ++i; // the closing quote
    } else {
        i = std::min(exec.find(' '), exec.size());
        program = exec.substr(0, i);
    }
    std::string command;
    for (std::size_t p = 0; p < program.size(); ++p) {
        command += program[p];
        if (program[p] == '%' && p + 1 < program.size() && program[p + 1] == '%')
            ++p;
    }
    return command.append(exec.substr(i));
}

// The Exec value of the entry group, still escaped; empty when there is none. Blanks around
// the equals sign do not count; a localised key such as Exec[de] is another key.
std::string_view ExecValue(std::string_view text) {
    bool inEntryGroup = false;
    while (!text.empty()) {
        std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            inEntryGroup = line == EntryGroup;
            continue;
        }
        std::size_t equals = line.find('=');
        if (inEntryGroup && equals != std::string_view::npos &&
            WithoutBlanks(line.substr(0, equals)) == "Exec")
            return WithoutBlanks(line.substr(equals + 1));
    }
    return {};
}

} // namespace

PathString AutostartFolder() {
    return JoinPath(AppDataFolder(), "autostart");
}

std::error_code CreateAutostartFolder() {
    return CreateFolderPath(AutostartFolder());
}

std::error_code ReadAutostartValue(const std::string& name, std::string& value) {
    value.clear();
    if (std::error_code error = CreateAutostartFolder())
        return error;
    std::string content;
    std::error_code error = ReadWholeFile(EntryPath(name), content);
    if (error == std::errc::no_such_file_or_directory)
        return {};
    if (error)
        return error;
    value = CommandOf(UnescapeString(ExecValue(content)));
    return {};
}

std::error_code WriteAutostartValue(const std::string& name, const std::string& program,
                                    const std::string& arguments) {
    if (std::error_code error = CreateAutostartFolder())
        return error;
    std::string command = ProgramArgument(program);
    if (!arguments.empty())
        command += " " + arguments;
    std::string content(EntryGroup);
    content += "\nType=Application\nName=" + EscapeString(name) + "\n";
    content += "Comment=Back up folders to network storage\n";
    content += "Exec=" + EscapeString(command) + "\n";
    // A plain string value: no quoting and no field codes, only the escapes.
    content += "TryExec=" + EscapeString(program) + "\n";
    content += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    return ReplaceFileContent(EntryPath(name), content);
}

std::error_code RemoveAutostartValue(const std::string& name) {
    std::error_code error = DeleteFile(EntryPath(name));
    return KindOf(error) == FailureKind::NotFound ? std::error_code() : error;
}

} // namespace varnholt::platform
