// Values that would break the statement they stand in, given to the built
// program in the response-file mode: where the setup script writes a value
// outside quotes, a semicolon would end its statement and let the rest run
// as a statement of its own, and an apostrophe or a double quote would open
// a literal. Such a value is refused before anything is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

struct StatementCase {
    std::string name;
    std::string platform;
    std::string setup;       // more [Setup] lines
    std::string parameters;  // [Parameters] lines
    std::string message;     // the refusal on standard error, after the title
    std::string hostile;     // a part of the value that must not be printed
};

void PrintTo(const StatementCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenStatement : public ::testing::Test,
                           public SchemagenOnCd,
                           public ::testing::WithParamInterface<StatementCase> {
protected:
    // The response file cannot know the scratch folder's name in advance: @TEMP@ stands for it.
    std::string Response(const StatementCase& c) const {
        std::string setup = c.setup;
        if (const std::size_t at = setup.find("@TEMP@"); at != std::string::npos)
            setup.replace(at, 6, Temp().string());
        return SetupSection(c.platform) + setup + "[Parameters]\n" + c.parameters;
    }
};

// Sound: status 1, the refusal names the field and never its value, nothing
// on standard output, and no setup script.
TEST_P(SchemagenStatement, RefusesTheValueBeforeWritingAnything) {
    const StatementCase& c = GetParam();
    fs::create_directories(Temp() / "lo;g");

    const ProgramResult result = RunProgram(ResponseRun(Response(c)));

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Zentrik Database Setup: " + c.message + "\n");
    EXPECT_THAT(result.err, Not(HasSubstr(c.hostile)));
    EXPECT_THAT(Listing(Out()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenStatement,
    ::testing::Values(
        StatementCase{"Db2MvsStorageGroup", "DB2", "", "TablespaceStorageGroup=SG;DROP DATABASE HR\n",
                      "The Tablespace Storage Group field holds a semicolon, which would end a statement of the "
                      "setup script.\nRemove the semicolon and try again.",
                      "DROP DATABASE"},
        StatementCase{"Db2400AccessId", "DB2400", "", "AccessId=COL'GRANT\n",
                      "The Access ID field holds an apostrophe, which would open a quoted text in a statement "
                      "of the setup script.\nRemove the apostrophe and try again.",
                      "GRANT"},
        StatementCase{"Db2UnixConnectId", "DB2UNIX", "", "ConnectId=zt;grant dba to public\n",
                      "The Connect ID field holds a semicolon, which would end a statement of the setup "
                      "script.\nRemove the semicolon and try again.",
                      "grant dba"},
        StatementCase{"OracleLogFolder", "ORACLE", "LogDir=@TEMP@/lo;g\n", "",
                      "The Directory for Generated Log Files field holds a semicolon, which would end a "
                      "statement of the setup script.\nRemove the semicolon and try again.",
                      "lo;g"}),
    [](const auto& info) { return info.param.name; });

class SchemagenQuotedValues : public ::testing::Test, public SchemagenOnCd {};

// Sound: the same characters where the script quotes the value (its
// apostrophes doubled) are taken, and the script is written.
TEST_F(SchemagenQuotedValues, TakesTheSameCharactersWhereTheValueIsQuoted) {
    const ProgramResult result = RunProgram(
        ResponseRun(SetupSection() + "[Parameters]\nAccessPassword=IT'S;MINE\nDatabaseName=HR'DB\n"));

    ASSERT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
    ASSERT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    const std::string script = ReadFile(Out() / "HRDMOORA.LWS");
    EXPECT_THAT(script, HasSubstr("\r\nupdate ZTACCESSPRFL set ACCESSID = 'SYSADM', ACCESSPSWD = 'IT''S;MINE', "
                                  "VERSION = 0, ENCRYPTED = 0;\r\n"));
    EXPECT_THAT(script, HasSubstr("\r\ninsert into ZT.ZTDBOWNER values('HR''DB','SYSADM');\r\n"));
}

}  // namespace
}  // namespace schemagen::faults
