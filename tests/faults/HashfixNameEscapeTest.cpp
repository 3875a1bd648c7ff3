// File names are text from the file system, which anyone who may write the
// report folder chooses: on the screen and in the log a name is one line
// that names one real file, and no byte of it reaches the terminal as a
// control character.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/faults/HashfixFaults.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// What the screen must not hold, one entry a byte: control characters but
// the line ends of its lines (C0, DEL, and C1 as UTF-8 writes them), and
// bytes that are no UTF-8 text (a lone 0x9B is a C1 control to a terminal
// that reads 8-bit text).
std::string ControlBytesIn(const std::string& text) {
    std::string found;
    const auto flag = [&found](unsigned char byte) { found += "byte " + std::to_string(byte) + "; "; };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80                   ? 1
                             : byte >= 0xC2 && byte < 0xE0 ? 2
                             : byte >= 0xE0 && byte < 0xF0 ? 3
                             : byte >= 0xF0 && byte < 0xF5 ? 4
                                                           : 0;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
        }
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c1 || (byte < 0x20 && byte != '\n') || byte == 0x7F) {
            flag(byte);
            ++i;
        } else {
            i += length;
        }
    }
    return found;
}

struct NameCase {
    std::string name;
    std::string fileName;  // as it lies in the folder
    std::string shown;     // as the screen and the log show it
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixNames : public HashfixFaults, public ::testing::WithParamInterface<NameCase> {
protected:
    // The report folder others may write, as the planter found it.
    void OpenTheReportFolder() const { fs::permissions(in(), fs::perms::all); }

    // The planter's step, made as the ordinary user: a file of theirs in the
    // report folder.
    void PlantAsOrdinaryUser(const fs::path& path, const std::string& content) const {
        const std::optional<Account> planter = OrdinaryAccount();
        ASSERT_TRUE(planter) << "there is no user 'nobody' to plant the file as";
        const ProgramResult planted =
            RunProgram({.program = "/bin/sh",
                        .arguments = {"-c", "printf %s \"$1\" >\"$2\"", "sh", content, path.string()},
                        .account = planter});
        ASSERT_EQ(planted.status, 0) << planted;
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << "no file planted at " << path;
        ASSERT_EQ(info.st_uid, planter->uid);
    }
};

// Sound: a changed file whose name holds control characters (or bytes that
// are no UTF-8 text) is one log line, with each of them escaped (\n, \r, \t,
// else \xHH), and a backslash of the name is doubled so that it never looks
// like an escape; the screen shows the same and holds no control character
// but its line ends. A name of plain UTF-8 letters is shown as it is.
TEST_P(HashfixNames, AreOneLineEachOnTheScreenAndInTheLog) {
    const NameCase& c = GetParam();
    OpenTheReportFolder();
    WriteFile(in() / "PAYROLL.SQR", "let #pay = 1\r\n");  // unchanged by the filter: never logged
    PlantAsOrdinaryUser(in() / c.fileName, "ACCOUNT#\r\n");

    const ProgramResult result = Hashfix({inPath("*"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_THAT(LogLines(), ElementsAre(StartsWith("Opened Log File : "), HasSubstr("Processing"), c.shown));
    EXPECT_EQ(ReadFile(out() / c.fileName), "ACCOUNTN\r\n");
    EXPECT_EQ(ControlBytesIn(result.out), "");
    EXPECT_THAT(result.out, HasSubstr("Completed. Processed 2 files, changed 1 files"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HashfixNames,
    ::testing::Values(
        // The log would list PAYROLL.SQR as changed.
        NameCase{"LineFeedsForgeAnotherName", "x.sqr\nPAYROLL.SQR\ny.sqr", "x.sqr\\nPAYROLL.SQR\\ny.sqr"},
        NameCase{"CarriageReturnsForgeAnotherName", "x.sqr\r\nPAYROLL.SQR\r\ny.sqr",
                 "x.sqr\\r\\nPAYROLL.SQR\\r\\ny.sqr"},
        NameCase{"Tab", "a\tb.sqr", "a\\tb.sqr"},
        // Would clear the screen and colour what follows.
        NameCase{"TerminalEscapes", "\x1b[2J\x1b[31mred.sqr", "\\x1b[2J\\x1b[31mred.sqr"},
        NameCase{"BellAndBackspace", "a\x07\x08z.sqr", "a\\x07\\x08z.sqr"},
        NameCase{"Delete", "a\x7f.sqr", "a\\x7f.sqr"},
        // U+009B, the one-character escape sequence introducer.
        NameCase{"C1ControlInUtf8",
                 "a\xc2\x9b"
                 "31m.sqr",
                 "a\\xc2\\x9b31m.sqr"},
        // A lone 0x9B is that introducer to a terminal that reads 8-bit text.
        NameCase{"BytesThatAreNoUtf8", "caf\xe9\x9b.sqr", "caf\\xe9\\x9b.sqr"},
        NameCase{"LiteralBackslashEscape", "x.sqr\\nPAYROLL.SQR", "x.sqr\\\\nPAYROLL.SQR"},
        NameCase{"Utf8Letters", "caf\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.sqr",
                 "caf\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.sqr"}),
    [](const auto& info) { return info.param.name; });

// Sound: the paths in the processing line and in an error message are
// escaped by the same rule: here a folder with a line feed and an input that
// cannot be opened, whose name holds terminal escapes.
TEST_F(HashfixNames, PathsInMessagesAreEscapedToo) {
    const fs::path folder = in() / "re\nports";
    fs::create_directory(folder);
    WriteFile(folder / "a.sqr", "ACCOUNT#\r\n");
    ASSERT_EQ(::mkfifo((folder / "m\x1b[8m.sqr").c_str(), 0644), 0);

    const ProgramResult result =
        Hashfix({(folder / "*.sqr").string(), out().string()}, {.hangLimit = std::chrono::seconds(60)});

    const std::string shownFolder = in().string() + "/re\\nports/";
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, "working...\nProcessing *.sqr in " + shownFolder + " to " + out().string() +
                              "\nError opening " + shownFolder + "m\\x1b[8m.sqr\nNot a regular file\n" +
                              kUsage);
    EXPECT_THAT(LogLines(),
                ElementsAre(StartsWith("Opened Log File : "),
                            "Processing *.sqr in " + shownFolder + " to " + out().string(), "a.sqr"));
}

}  // namespace
}  // namespace schemagen::faults
