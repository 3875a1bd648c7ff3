// The manual page as man shows it on 80 columns, against --help: the same
// options, and none of them broken at a line's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/schemagen/ProgramArguments.h"
#include "tests/support/ChildProgram.h"

namespace schemagen {
namespace {

using testing::ProgramResult;
using testing::ProgramRun;
using testing::RunProgram;

// The page rendered as plain text, 78 characters a line: what man-db formats
// for a terminal of 80 columns.
std::string RenderedPage(const std::string& page) {
    const ProgramRun run{
        .program = GROFF_PATH,
        .arguments = {"-man", "-Tutf8", "-rLL=78n", "-P-cbou", "-ww",
                      (std::filesystem::path(SCHEMAGEN_SOURCE_DIR) / "docs/man" / page).string()},
        .environment = {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}}};
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.status, 0) << result.startError;
    EXPECT_EQ(result.err, "") << "the page renders with warnings";
    return result.out;
}

bool IsOptionCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Every word that begins with two dashes, up to the first character no
// option name holds: a name cut by hyphenation shows as its first part.
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        if (at > 0 && IsOptionCharacter(text[at - 1])) {
            at = text.find_first_not_of('-', at);
            continue;
        }
        std::size_t end = at + 2;
        while (end < text.size() && IsOptionCharacter(text[end])) ++end;
        options.insert(text.substr(at, end - at));
        at = end;
    }
    return options;
}

// The lines from the heading up to the next one (a line that starts in the
// first column).
std::vector<std::string> Section(const std::string& rendered, const std::string& heading) {
    std::vector<std::string> lines;
    const std::size_t start = rendered.find("\n" + heading + "\n");
    if (start == std::string::npos) return lines;
    std::size_t at = start + heading.size() + 2;
    while (at < rendered.size()) {
        const std::size_t end = rendered.find('\n', at);
        const std::string line = rendered.substr(at, end == std::string::npos ? end : end - at);
        if (!line.empty() && line[0] != ' ') break;
        lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

TEST(ManualPageTest, NamesTheOptionsThatHelpListsAndNoOthers) {
    const std::set<std::string> helpOptions = OptionsIn(ProgramHelpText());
    ASSERT_TRUE(helpOptions.count("--response")) << "no options found in --help";
    EXPECT_EQ(OptionsIn(RenderedPage("schemagen.1")), helpOptions);
    // And the program takes each of them.
    for (const std::string& option : helpOptions) {
        const std::vector<std::string> arguments = {
            "/cd/setup/setup.inf", "/S", "--response", "a.rsp", option, "1"};
        const auto parsed = ParseProgramArguments(arguments);
        if (const auto* error = std::get_if<ArgumentError>(&parsed)) {
            EXPECT_EQ(error->message.find("unknown option"), std::string::npos) << error->message;
        }
    }
}

TEST(ManualPageTest, SynopsisBreaksNoWordAtALinesEnd) {
    for (const char* page : {"schemagen.1", "hashfix.1"}) {
        SCOPED_TRACE(page);
        const std::vector<std::string> synopsis = Section(RenderedPage(page), "SYNOPSIS");
        ASSERT_FALSE(synopsis.empty());
        for (const std::string& line : synopsis) {
            // groff marks a word it hyphenates with U+2010 at the line's end.
            EXPECT_FALSE(line.ends_with("\u2010") || line.ends_with("-")) << line;
        }
    }
}

}  // namespace
}  // namespace schemagen
