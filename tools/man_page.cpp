// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a program's --help text into its manual page, so that the two never drift: the text is
// read from standard input and the page (roff for man) written to standard output.
//
//     man_page NAME VERSION SUMMARY [SEE-ALSO...]
//
// The layout of a help text: "Usage: NAME ARGUMENTS" first, then paragraphs apart by blank
// lines. A line "Heading:" alone starts a section, and so does a paragraph that starts with a
// heading of one or two words ("Exit status: ..."); other paragraphs are the description, or
// go on the section they stand in. A line indented by two blanks starts an item: its term ends
// at two blanks in a row, its description follows there or on the lines indented further.

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

std::string Escaped(std::string_view text) {
    std::string roff;
    for (char c : text) {
        if (c == '\\')
            roff += "\\e";
        else if (c == '-')
            roff += "\\-"; // a minus sign, which copies and searches as typed
        else
            roff += c;
    }
    // A line that starts with a dot or an apostrophe would be taken for a request.
    if (roff.starts_with('.') || roff.starts_with('\''))
        roff.insert(0, "\\&");
    return roff;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::size_t WordCount(std::string_view text) {
    std::size_t words = 1;
    for (char c : text)
        words += c == ' ';
    return words;
}

// The heading a paragraph starts with ("Exit status" of "Exit status: 0 success"), or empty.
std::string_view HeadingOf(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos ||
        (colon + 1 < text.size() && text[colon + 1] != ' '))
        return {};
    std::string_view heading = text.substr(0, colon);
    return WordCount(heading) <= 2 ? heading : std::string_view();
}

class PageWriter {
public:
    explicit PageWriter(std::ostream& out) : Out(out) {}

    void Line(const std::string& line) {
        std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) {
            ParagraphStart = true;
            return;
        }
        std::string_view text = std::string_view(line).substr(indent);
        bool starts = ParagraphStart;
        ParagraphStart = false;
        if (indent == 2)
            Item(text);
        else if (indent > 0 || !starts)
            Out << Escaped(text) << '\n';
        else
            Paragraph(text);
    }

private:
    void Section(std::string_view heading) {
        Out << ".SH " << Upper(heading) << '\n';
        InSection = true;
    }

    void Paragraph(std::string_view text) {
        if (text.starts_with("Usage: ")) {
            text.remove_prefix(7);
            std::size_t blank = std::min(text.find(' '), text.size());
            Section("Synopsis");
            Out << "\\fB" << Escaped(text.substr(0, blank)) << "\\fR" << Escaped(text.substr(blank))
                << '\n';
            InSection = false; // the next paragraph is the description
            return;
        }
        std::string_view heading = HeadingOf(text);
        if (!heading.empty()) {
            Section(heading);
            text.remove_prefix(std::min(heading.size() + 2, text.size()));
            if (!text.empty())
                Out << Escaped(text) << '\n';
            return;
        }
        if (InSection) {
            Out << ".PP\n";
        } else {
            Section("Description");
        }
        Out << Escaped(text) << '\n';
    }

    void Item(std::string_view text) {
        std::size_t gap = text.find("  ");
        Out << ".TP\n\\fB" << Escaped(text.substr(0, gap)) << "\\fR\n";
        if (gap != std::string_view::npos) {
            std::string_view rest = text.substr(gap);
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            Out << Escaped(rest) << '\n';
        }
    }

    std::ostream& Out;
    bool ParagraphStart = true;
    bool InSection = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: man_page NAME VERSION SUMMARY [SEE-ALSO...] < HELP-TEXT > PAGE\n",
                   stderr);
        return 2;
    }
    const std::string name = argv[1];
    std::cout << ".TH " << Upper(name) << " 1 \"\" \"Varnholt " << argv[2]
              << "\" \"User Commands\"\n"
              << ".nh\n" // no hyphens added: paths and options copy as printed
              << ".SH NAME\n"
              << Escaped(name) << " \\- " << Escaped(argv[3]) << '\n';
    PageWriter writer(std::cout);
    for (std::string line; std::getline(std::cin, line);)
        writer.Line(line);
    if (argc > 4) {
        std::cout << ".SH SEE ALSO\n";
        for (int i = 4; i < argc; ++i)
            std::cout << ".BR " << Escaped(argv[i]) << " (1)" << (i + 1 < argc ? "," : "") << '\n';
    }
    return std::cout.flush() ? 0 : 1;
}
