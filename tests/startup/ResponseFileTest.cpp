/*
 * Checks the parser of the response file, an INI text with a [Setup] and a [Parameters] section
 * that gives the choices of a run in advance. Parsing returns either the settings or a single
 * error whose message begins with the file name and, for a fault in the text, the line number. The
 * accepted texts go through a helper that unpacks the settings, while the refused ones are
 * compared with their full messages, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/startup/ResponseFile.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

// Unpacks a text that must parse. ADD_FAILURE records the parser's message without stopping;
// std::get then throws on the error alternative and ends the test, so the reason is already in the
// log.
ResponseSettings Good(std::string_view text) {
    ResponseFileResult result = ParseResponseFile("r.ini", text);
    if (auto* error = std::get_if<ResponseFileError>(&result)) ADD_FAILURE() << error->message;
    return std::get<ResponseSettings>(std::move(result));
}

TEST(ResponseFile, ReadsEveryKeyWithCommentsAndAnyCase) {
    // Key names match in any case, blanks around a value are dropped, and a semicolon after a
    // blank starts a comment, while the one inside "se;cret" belongs to the value.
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
    EXPECT_EQ(settings.platform->line, 3);
    ASSERT_TRUE(settings.system);
    EXPECT_TRUE(settings.system->value);
    ASSERT_EQ(settings.applications.size(), 2u);
    // Entries are trimmed and turned to upper case: " hr-eng " becomes "HR-ENG".
    EXPECT_EQ(settings.applications[0].value, "HR-ENG");
    EXPECT_EQ(settings.applications[1].value, "AA-FRA");
    EXPECT_FALSE(settings.addAll);
    EXPECT_FALSE(settings.mergeDbFiles->value);
    EXPECT_EQ(settings.outputDir->value, "/some/folder");
    // The parameters are stored in an array indexed by the enum's value, each one optional.
    const auto param = [&](ResponseParameter p) { return settings.parameters[static_cast<int>(p)]; };
    EXPECT_EQ(param(ResponseParameter::DatabaseName)->value, "HRSYS");
    EXPECT_EQ(param(ResponseParameter::AccessPassword)->value, "se;cret");
    ASSERT_TRUE(param(ResponseParameter::TableOwner));
    EXPECT_EQ(param(ResponseParameter::TableOwner)->value, "");  // an empty value deletes the text
    // A key that is not given stays unset, unlike TableOwner above, which is given with an empty
    // value.
    EXPECT_FALSE(param(ResponseParameter::AccessId));
    EXPECT_TRUE(Good("[Setup]\nApplications=*\n").addAll);
}

TEST(ResponseFile, RefusesWhatIsWrongNamingTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A suggestion appears only when a known name is close: "Platfrom" leads to Platform, "Colour"
    // to none. Unlike key names, the Platform value must match in case, so "oracle" is refused.
    // "Kind" and "kind" are the same key, and the error names the line of the second one.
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
        ASSERT_TRUE(std::holds_alternative<ResponseFileError>(result)) << c.text;
        EXPECT_EQ(std::get<ResponseFileError>(result).message, c.message);
    }
}

TEST(ResponseFile, CommentSignsInsideValues) {
    struct Case {
        const char* line;
        const char* value;
    };
    // Outside quotes a semicolon starts a comment only when a blank stands before it: "=;ab" keeps
    // ";ab", while "= ;a comment" leaves an empty value. Quotes around the whole value are removed
    // and protect both blanks and semicolons; a quote in the middle is an ordinary character.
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
    // A value that begins with a quote must also end with one; it is refused rather than taken
    // literally.
    const ResponseFileResult open = ParseResponseFile("r.ini", "[Parameters]\nAccessPassword=\"ab\n");
    ASSERT_TRUE(std::holds_alternative<ResponseFileError>(open));
    EXPECT_EQ(std::get<ResponseFileError>(open).message,
              "r.ini:2: AccessPassword: a value in double quotes must end in a double quote, followed by nothing "
              "but a comment");
}

TEST(ResponseFile, AMissingFileSaysWhy) {
    testing::TempDir dir;
    // Reading reports failure through the same result type as parsing, but the message has no line
    // number, only the path and the system's reason.
    const ResponseFileResult result = ReadResponseFile(dir.path() / "none.ini");
    ASSERT_TRUE(std::holds_alternative<ResponseFileError>(result));
    EXPECT_EQ(std::get<ResponseFileError>(result).message,
              (dir.path() / "none.ini").string() + ": cannot read the response file: No such file or directory");
}

}  // namespace
}  // namespace schemagen
