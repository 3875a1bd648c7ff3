/*
 * Checks how the text of a response file becomes settings or a refusal, down to the exact wording
 * and line number. Parsing and reading both give a variant with either the settings or an error,
 * so a test has to know which one it holds before it calls std::get. Good unwraps the settings and
 * Refusal the error message, both from text in memory, where "r.ini" is just the name that
 * messages begin with. The tests of reading use real files in a folder of their own. A repeated
 * application passes the parser and is caught by a separate check on the parsed settings.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <optional>
#include <string>

#include "setup/response/ResponseDriver.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/response/ResponseFile.h"
#include "tests/support/TempDir.h"
#ifndef _WIN32
#include "tests/support/WithinSeconds.h"
#endif

namespace schemagen {
namespace {

// For text that must parse. ADD_FAILURE records the parser's message but does not leave the
// function; the std::get after it then throws on the error, so a caller never gets settings from
// refused text.
ResponseSettings Good(std::string_view text) {
    ResponseFileResult result = ParseResponseFile("r.ini", text);
    if (auto* error = std::get_if<ResponseFileError>(&result)) ADD_FAILURE() << error->message;
    return std::get<ResponseSettings>(std::move(result));
}

// Keys and the value of Kind match in any case, and application names come out in capitals without
// the blanks around them. Platform gets no such freedom: the next test refuses "oracle".
TEST(ResponseFile, ReadsEveryKeyWithCommentsAndAnyCase) {
    const ResponseSettings settings = Good(
        "; a whole-line comment\r\n"
        "[Setup]\r\n"
        "Platform=ORACLE          ; DBType value\r\n"
        "kind=system\r\n"
        "Applications= hr-eng , AA-FRA\r\n"
        "MergeDbFiles=0\r\n"
        "OutputDir=/some/folder\r\n"
        "LogDir=/tmp\r\n"
        "[Parameters]             ; after the adds\r\n"
        "DatabaseName=HRSYS\r\n"
        "AccessPassword=se;cret\r\n"
        "TableOwner=\r\n");
    ASSERT_TRUE(settings.platform);
    EXPECT_EQ(settings.platform->value, "ORACLE");
    // Lines count from 1 and include comments and section headers: the comment is 1, [Setup] is 2,
    // Platform is 3.
    EXPECT_EQ(settings.platform->line, 3);
    ASSERT_TRUE(settings.system);
    EXPECT_TRUE(settings.system->value);
    ASSERT_EQ(settings.applications.size(), 2u);
    EXPECT_EQ(settings.applications[0].value, "HR-ENG");
    EXPECT_EQ(settings.applications[1].value, "AA-FRA");
    EXPECT_FALSE(settings.addAll);
    EXPECT_FALSE(settings.mergeDbFiles->value);
    EXPECT_EQ(settings.outputDir->value, "/some/folder");
    // The parameters are an array indexed by the enumerator's number. An entry is unset when its
    // key is not in the file, but set and empty for "TableOwner=", and the two mean different
    // things.
    const auto param = [&](ResponseParameter p) { return settings.parameters[static_cast<int>(p)]; };
    EXPECT_EQ(param(ResponseParameter::DatabaseName)->value, "HRSYS");
    EXPECT_EQ(param(ResponseParameter::AccessPassword)->value, "se;cret");
    ASSERT_TRUE(param(ResponseParameter::TableOwner));
    EXPECT_EQ(param(ResponseParameter::TableOwner)->value, "");  // an empty value deletes the text
    EXPECT_FALSE(param(ResponseParameter::AccessId));
    EXPECT_TRUE(Good("[Setup]\nApplications=*\n").addAll);
}

// Messages are compared whole, so a change of wording in the parser has to be made here too.
TEST(ResponseFile, RefusesWhatIsWrongNamingTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A near miss such as Platfrom gets a suggestion, while Colour is close to no key and gets
    // none. The repeated Kind is found although its case differs, and is reported at the second
    // line with the usual spelling. A key before the first section is refused like plain words.
    const Case cases[] = {
        {"[Setup]\nPlatfrom=ORACLE\n", "r.ini:2: unknown key Platfrom in [Setup]; did you mean Platform?"},
        {"[Parameters]\nDatabseName=X\n", "r.ini:2: unknown key DatabseName in [Parameters]; did you mean DatabaseName?"},
        {"[Setup]\nColour=red\n", "r.ini:2: unknown key Colour in [Setup]"},
        {"[Setpu]\nKind=Demo\n", "r.ini:1: unknown section [Setpu]; did you mean Setup?"},
        {"[Setup]\nPlatform=oracle\n",
         "r.ini:2: Platform oracle is not a DBType value; use one of SQLBASE, DB2, ORACLE, INFORMIX, DB2UNIX, "
         "SYBASE, MICROSFT, DB2400, DB2MDI, DB2ODBC"},
        {"[Setup]\nKind=Test\n", "r.ini:2: Kind Test is neither Demo nor System"},
        {"[Setup]\nMergeDbFiles=yes\n", "r.ini:2: MergeDbFiles yes is neither 0 nor 1"},
        {"[Setup]\nApplications=HR-ENG,,AA-FRA\n",
         "r.ini:2: Applications: '' is not an application entry such as HR-ENG (or * for all)"},
        {"[Setup]\nApplications=HRENG\n",
         "r.ini:2: Applications: 'HRENG' is not an application entry such as HR-ENG (or * for all)"},
        {"[Setup]\nKind=Demo\nkind=System\n", "r.ini:3: Kind is given twice"},
        {"[Setup]\njust words\n", "r.ini:2: this line is neither a [section] nor a key=value entry of a section"},
        {"Kind=Demo\n", "r.ini:1: this line is neither a [section] nor a key=value entry of a section"},
    };
    for (const Case& c : cases) {
        const ResponseFileResult result = ParseResponseFile("r.ini", c.text);
        // Ends the whole test at the first text that is accepted, because std::get below would
        // throw. A wrong message only fails its own case and the loop goes on.
        ASSERT_TRUE(std::holds_alternative<ResponseFileError>(result)) << c.text;
        EXPECT_EQ(std::get<ResponseFileError>(result).message, c.message);
    }
}

// A semicolon starts a comment only after a blank and outside quotes: "ab;cd" and ";ab" stay
// whole, while " ;a comment" leaves an empty value. Quotes count only when the value begins with
// one, so a"b keeps its quote; inside them blanks and semicolons are kept.
TEST(ResponseFile, CommentSignsInsideValues) {
    struct Case {
        const char* line;
        const char* value;
    };
    const Case cases[] = {
        {"AccessPassword=ab;cd", "ab;cd"},
        {"AccessPassword=;ab", ";ab"},
        {"AccessPassword= ;a comment", ""},
        {"AccessPassword=\"ab ;cd\"   ; a comment", "ab ;cd"},
        {"AccessPassword=\" padded \"", " padded "},
        {"AccessPassword=a\"b", "a\"b"},
    };
    for (const Case& c : cases) {
        const ResponseSettings settings = Good(std::string("[Parameters]\n") + c.line + "\n");
        const auto& password = settings.parameters[static_cast<int>(ResponseParameter::AccessPassword)];
        ASSERT_TRUE(password) << c.line;
        EXPECT_EQ(password->value, c.value) << c.line;
    }
    // An opening quote without its end is refused, not taken as part of the value.
    const ResponseFileResult open = ParseResponseFile("r.ini", "[Parameters]\nAccessPassword=\"ab\n");
    ASSERT_TRUE(std::holds_alternative<ResponseFileError>(open));
    EXPECT_EQ(std::get<ResponseFileError>(open).message,
              "r.ini:2: AccessPassword: a value in double quotes must end in a double quote, followed by nothing "
              "but a comment");
}

// Unlike Good it does not throw on either outcome, so a failed comparison shows the message or
// "accepted".
std::string Refusal(std::string_view text) {
    const ResponseFileResult result = ParseResponseFile("r.ini", text);
    if (const auto* error = std::get_if<ResponseFileError>(&result)) return error->message;
    return "accepted";
}

// Right for ASCII only: each character becomes itself and a zero byte, in the order asked for.
std::string Utf16(std::string_view ascii, bool littleEndian, bool withMark) {
    std::string out = withMark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char c : ascii) {
        // The braces build a string of exactly two characters. A literal with the zero byte in it
        // would end there when converted to std::string.
        out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

TEST(ResponseFile, TakesUtf8WithAByteOrderMarkAndRefusesUtf16) {
    const ResponseSettings marked = Good("\xEF\xBB\xBF[Setup]\r\nKind=System\r\n");
    ASSERT_TRUE(marked.system);
    EXPECT_EQ(marked.system->line, 2);
    const std::string text = "[Setup]\r\nKind=System\r\n";
    for (const bool littleEndian : {true, false}) {
        for (const bool withMark : {true, false}) {
            EXPECT_EQ(Refusal(Utf16(text, littleEndian, withMark)),
                      "r.ini: the response file is UTF-16 text; save it as UTF-8")
                << littleEndian << withMark;
        }
    }
    // Without a mark and without a section header, the text is still recognised as UTF-16.
    EXPECT_EQ(Refusal(Utf16("; x", true, false)), "r.ini: the response file is UTF-16 text; save it as UTF-8");
}

// The line of the first sequence that is no UTF-8, never its bytes (the line
// may hold the access password), whichever line ending the file uses.
TEST(ResponseFile, RefusesTextThatIsNotUtf8NamingTheLineOnly) {
    // The last two sequences are cut short: by the letter W inside the password, and by the end of
    // the text in the check after the inner loop.
    const std::string sequences[] = {
        "\xC0\x89",          "\xC0\x88",         "\xC1\x9B",  "\xE0\x80\x89", "\xF0\x80\x80\x89",
        "\xED\xA0\x80",      "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",     "\xFF", "\x80",
        "\xE2\x82",          "\xC3",
    };
    for (const std::string& bad : sequences) {
        for (const std::string_view end : {"\n", "\r\n", "\r"}) {
            const std::string head = "[Setup]" + std::string(end) + "Kind=Demo" + std::string(end);
            const std::string message = Refusal(head + "[Parameters]" + std::string(end) + "AccessPassword=Qz" + bad +
                                                "Wv" + std::string(end));
            EXPECT_EQ(message, "r.ini:4: this line is not valid UTF-8; save the response file as UTF-8");
            // Qz is the start of the password in the bad line.
            EXPECT_EQ(message.find("Qz"), std::string::npos);
        }
        // At the very end, cut short or not.
        EXPECT_EQ(Refusal("[Setup]\nKind=Demo" + bad), "r.ini:2: this line is not valid UTF-8; save the response file as UTF-8");
    }
    // Well-formed characters beyond ASCII are accepted.
    EXPECT_EQ(Refusal("[Parameters]\nDatabaseName=\xC3\xA9t\xC3\xA9\n"), "accepted");
}

#ifndef _WIN32
// A response file is read only as a regular file of bounded size, without
// waiting on a FIFO or reading a device without end.
TEST(ResponseFile, RefusesAFifoADeviceAFolderAndAFileTooLarge) {
    testing::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "fifo.rsp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path large = dir.Write("large.rsp", "[Setup]\n");
    // One byte over the limit; the file that fits, below, has exactly the limit.
    std::filesystem::resize_file(large, kMaxResponseFileSize + 1);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {"/dev/zero", "it is a character device, not a regular file"},
        {dir.path(), "it is a folder, not a regular file"},
        {large, "it is larger than 1 MiB"},
    };
    // The lambda names path again in its capture because C++17 cannot capture a structured binding
    // directly.
    for (const auto& [path, reason] : cases) {
        // A read that waits on the FIFO fails the case instead of stalling the suite.
        const std::optional<std::string> message = testing::WithinSeconds(30, [&path = path] {
            const ResponseFileResult result = ReadResponseFile(path);
            const auto* error = std::get_if<ResponseFileError>(&result);
            return error ? error->message : "read as a response file";
        });
        // An empty optional equals no text, so a read that yields no message fails here.
        EXPECT_EQ(message, path.string() + ": cannot read the response file: " + reason);
    }
    std::string full = "[Parameters]\nDatabaseName=";
    // The two fixed pieces are 13 characters each and the line end is 1, so the value gets the
    // limit less 27 and the file is exactly as large as allowed.
    full += std::string(kMaxResponseFileSize - full.size() - 1, 'x') + "\n";
    const ResponseFileResult fits = ReadResponseFile(dir.Write("fits.rsp", full));
    ASSERT_TRUE(std::holds_alternative<ResponseSettings>(fits));
    EXPECT_EQ(std::get<ResponseSettings>(fits).parameters[0]->value.size(), kMaxResponseFileSize - 27);
}
#endif

// Also built on Windows, so the reason must read the same there.
TEST(ResponseFile, AMissingFileSaysWhy) {
    testing::TempDir dir;
    const ResponseFileResult result = ReadResponseFile(dir.path() / "none.ini");
    ASSERT_TRUE(std::holds_alternative<ResponseFileError>(result));
    EXPECT_EQ(std::get<ResponseFileError>(result).message,
              Utf8FromPath(dir.path() / "none.ini") + ": cannot read the response file: No such file or directory");
}

// Entries HR-A00, HR-A01, ...: n different applications.
std::string ApplicationsLine(int n, const std::string& last = "") {
    std::string line = "[Setup]\nKind=Demo\nApplications=";
    for (int i = 0; i < n; ++i) {
        // Entry 598 gives F, 9, 8 and entry 600 gives G, 0, 0. The letter runs past Z from 2600
        // on.
        const char digits[] = {static_cast<char>('A' + i / 100), static_cast<char>('0' + i / 10 % 10),
                               static_cast<char>('0' + i % 10), '\0'};
        line += (i == 0 ? "HR-" : ",HR-") + std::string(digits);
    }
    return line + last + "\n";
}

// The scripts-to-create list holds at most the parameter store's 601
// records, so a longer list could never be added.
TEST(ResponseFile, NamesAtMostTheApplicationsOneScriptCanHold) {
    // Entries are numbered from 0, so the 601st is HR-G00.
    const ResponseFileResult full = ParseResponseFile("r.ini", ApplicationsLine(601));
    ASSERT_TRUE(std::holds_alternative<ResponseSettings>(full));
    EXPECT_EQ(std::get<ResponseSettings>(full).applications.size(), 601u);
    EXPECT_EQ(std::get<ResponseSettings>(full).applications.back().value, "HR-G00");
    const ResponseFileResult more = ParseResponseFile("r.ini", ApplicationsLine(602));
    ASSERT_TRUE(std::holds_alternative<ResponseFileError>(more));
    EXPECT_EQ(
        std::get<ResponseFileError>(more).message,
        "r.ini:3: Applications names more than 601 applications; one setup script can hold at most 601");
}

TEST(CheckResponseSettings, NamesTheFirstApplicationGivenASecondTime) {
    // The 599 generated entries run from HR-A00 to HR-F98. The first case repeats the first of
    // them; the second adds the new HR-G00 and then repeats the last, which makes 601 in all and
    // stays within the parser's limit.
    const std::pair<std::string, std::string> cases[] = {
        {",HR-A00", "r.ini:3: Applications names HR-A00 twice"},
        {",HR-G00,HR-F98", "r.ini:3: Applications names HR-F98 twice"},
    };
    for (const auto& [last, message] : cases) {
        const ResponseFileResult read = ParseResponseFile("r.ini", ApplicationsLine(599, last));
        ASSERT_TRUE(std::holds_alternative<ResponseSettings>(read)) << last;
        EXPECT_EQ(CheckResponseSettings(std::get<ResponseSettings>(read), false), message) << last;
    }
    // A full list without repeats gives no message.
    const ResponseFileResult distinct = ParseResponseFile("r.ini", ApplicationsLine(601));
    EXPECT_EQ(CheckResponseSettings(std::get<ResponseSettings>(distinct), false), std::nullopt);
}

}  // namespace
}  // namespace schemagen
