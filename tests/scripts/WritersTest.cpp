/*
 * Compares the text of the setup script writers, line by line, with what each platform code should
 * produce: script names, header and banner, DDL settings, final cleanup SQL and grants. Most tests
 * start from the values in Params(), change one or two of them, let a writer fill a string stream,
 * and split the result with LinesOf, which also checks the line ends. Many checks address lines by
 * fixed index, so adding, dropping or moving a statement in a writer shifts the indexes that
 * follow it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "setup/scripts/CleanupSql.h"
#include "setup/scripts/GrantSection.h"
#include "setup/scripts/PlatformDdl.h"
#include "setup/scripts/ScriptHeader.h"

namespace schemagen {
namespace {

// The lines an output holds, with a check that every one ended in CR LF.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stepping past each CR LF leaves no empty element at the end: "a\r\nb\r\n" has 6 characters,
    // start goes 0, 3, 6 and the loop stops with two lines. A blank line inside the text is kept
    // as an empty string.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line without CR LF: " << text.substr(start);
        // The failed check above does not end the function, so without this break start would be
        // computed from npos.
        if (end == std::string::npos) break;
        EXPECT_EQ(text.substr(start, end - start).find('\n'), std::string::npos);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Returns a fresh copy, so a test can change a field without affecting the others. Access id and
// table owner differ on purpose of the cases below: that difference decides whether the DB2
// settings open with the sqlid line.
ParameterValues Params() {
    return {.dbName = "HRDMO",
            .accessId = "SYSADM",
            .accessPassword = "SECRET",
            .connectId = "ZTUSER",
            .tableStorageGroup = "ZTSGSPC",
            .indexStorageGroup = "ZTSGIDX",
            .tableOwner = "TABLEOWNER"};
}

TEST(ScriptNames, FollowTheProductLineKindAndPlatform) {
    // Product line, kind and language come out in upper case whatever the caller passes. The setup
    // name holds the whole kind and the platform, while the input name holds the language and just
    // the kind's first letter, so dmo becomes D.
    EXPECT_EQ(SetupScriptName("HR", "dmo", "ORA"), "HRDMOORA.LWS");
    EXPECT_EQ(SetupScriptName("fs", "sys", "INF"), "FSSYSINF.LWS");
    EXPECT_EQ(InputScriptName("HR", "ENG", "dmo"), "HRENGD.LWS");
    EXPECT_EQ(InputScriptName("aa", "fra", "sys"), "AAFRAS.LWS");
}

TEST(ScriptHeader, WritesTheVersionWithATwoDigitMinor) {
    EXPECT_EQ(FormatVersion(kProgramVersion), "7.00.17");
    // Two digits are a minimum for the middle number: 0 becomes 00 and 12 stays 12, while the last
    // number is not padded, so 3 stays 3.
    EXPECT_EQ(FormatVersion({7, 12, 3}), "7.12.3");
    std::ostringstream out;
    WriteHeader(out, "HRDMOORA.LWS", kProgramVersion, "12/20/97 11:32:05 AM");
    EXPECT_EQ(out.str(),
              "REM - HRDMOORA.LWS\r\nREM - Created by SCHEMAGEN 7.00.17   12/20/97 11:32:05 AM\r\n/\r\n");
    // The text depends on the machine's locale and time zone, so only its presence can be checked.
    EXPECT_FALSE(LocaleDateTime(0).empty());
}

TEST(ScriptHeader, BannerNamesTheProductKindAndLanguage) {
    std::ostringstream out;
    WriteEntryBanner(out, "Base", "HR", "dmo", "US English");
    WriteEntryBanner(out, "HR", "HR", "sys", "XYZ");
    EXPECT_EQ(LinesOf(out.str()), (std::vector<std::string>{"REM - Base  HRDMO US English Database import", "/",
                                                             "REM - HR  HRSYS XYZ Database import", "/"}));
}

TEST(PlatformDdl, PassSettingsPerPlatform) {
    // Spacing is compared exactly, including the padding before "input". Owner values carry a
    // trailing dot, and the sqlid statement has to come first.
    const std::vector<std::string> mvsBlock = {
        "set execute_sql set current sqlid = 'TABLEOWNER';",
        "set ddl table space  * input stogroup as ZTSGSPC;",
        "set ddl index        * input stogroup as ZTSGIDX;",
        "set ddl unique index * input stogroup as ZTSGIDX;",
        "set ddl record       * input dbname   as HRDMO;",
        "set ddl record       * input owner    as TABLEOWNER.;",
        "set ddl index        * input owner    as TABLEOWNER.;",
        "set ddl unique index * input owner    as TABLEOWNER.;",
        "set ddl index        * input owner2   as TABLEOWNER.;",
        "set ddl unique index * input owner2   as TABLEOWNER.;",
    };
    // The space names here are not taken from Params(), whose storage groups are ZTSGSPC and
    // ZTSGIDX.
    const std::vector<std::string> informixBlock = {
        "set space * as ZTTABLE1;",
        "set ddl index * input INDEXSPC as ZTINDEX1;",
        "set ddl unique index * input INDEXSPC as ZTINDEX1;",
    };
    for (const char* code : {"SBS", "ORA", "SYB", "MSS", "DBX", "DB4", ""}) {
        std::ostringstream out;
        WritePassSettings(out, code, Params());
        EXPECT_EQ(out.str(), "") << code;
    }
    for (const char* code : {"DB2", "DBM", "DBO"}) {
        std::ostringstream out;
        WritePassSettings(out, code, Params());
        EXPECT_EQ(LinesOf(out.str()), mvsBlock) << code;
    }
    std::ostringstream informix;
    WritePassSettings(informix, "INF", Params());
    EXPECT_EQ(LinesOf(informix.str()), informixBlock);
}

TEST(PlatformDdl, SqlIdLineOnlyWhenAccessIdAndOwnerDiffer) {
    struct Case {
        const char* accessId;
        const char* owner;
        bool sqlIdLine;
    };
    // The comparison is case-sensitive: sysadm and SYSADM count as different, so the line is
    // written and the block has 10 lines instead of 9.
    for (const Case& c : {Case{"SYSADM", "SYSADM", false}, Case{"sysadm", "SYSADM", true},
                          Case{"SYSADM", "TABLEOWNER", true}}) {
        ParameterValues params = Params();
        params.accessId = c.accessId;
        params.tableOwner = c.owner;
        std::ostringstream out;
        WritePassSettings(out, "DB2", params);
        const auto lines = LinesOf(out.str());
        EXPECT_EQ(lines.size(), c.sqlIdLine ? 10u : 9u) << c.accessId << "/" << c.owner;
        EXPECT_EQ(lines.front().starts_with("set execute_sql"), c.sqlIdLine);
    }
}

TEST(PlatformDdl, EmptyStorageGroupStillWritesItsLine) {
    ParameterValues params = Params();
    params.tableStorageGroup.clear();
    std::ostringstream out;
    WritePassSettings(out, "DBO", params);
    // Index 1, because the differing access id and owner put the sqlid line at index 0.
    EXPECT_EQ(LinesOf(out.str())[1], "set ddl table space  * input stogroup as ;");
}

TEST(PlatformDdl, CollectionLineOnlyOnDb4AndOnlyOnceWhileChained) {
    struct Case {
        const char* code;
        bool first;
        bool chain;
        bool written;
    };
    // While chained, only the first call writes the line; unchained, a later call writes it again.
    // The collection is named after the access id, not the table owner.
    for (const Case& c : {Case{"DB4", true, true, true}, Case{"DB4", false, true, false},
                          Case{"DB4", false, false, true}, Case{"DB2", true, true, false}}) {
        std::ostringstream out;
        WriteCollectionLine(out, c.code, c.first, c.chain, Params());
        EXPECT_EQ(out.str(), c.written ? "CREATE COLLECTION SYSADM;\r\n" : "")
            << c.code << " first=" << c.first << " chain=" << c.chain;
    }
}

std::vector<std::string> Cleanup(const char* code, const char* name, ParameterValues params = Params()) {
    std::ostringstream out;
    // "Y" ends up in SPLITDATABASE and in the DB2 owner row; the long digit string goes into
    // OPERPSWD on the platforms that do not blank it.
    WriteCleanup(out, {code, name, "Y", "7391739173917391"}, params);
    return LinesOf(out.str());
}

TEST(CleanupSql, StatementsPerPlatform) {
    // Expected for DB2, DBX and DB4, where OPERPSWD is set to an empty string; the other rows of
    // the table expect oprOther.
    const std::string oprDb = "update ZTOPRDEFN set ACCESSID = 'SYSADM', ACCESSPSWD = 'SECRET', OPERPSWD = '' where OPRTYPE = 0;";
    const std::string oprOther =
        "update ZTOPRDEFN set ACCESSID = 'SYSADM', ACCESSPSWD = 'SECRET', OPERPSWD = '7391739173917391' where "
        "OPRTYPE = 0;";
    const std::string profile = "update ZTACCESSPRFL set ACCESSID = 'SYSADM', ACCESSPSWD = 'SECRET', VERSION = 0, ENCRYPTED = 0;";
    const std::string split = "update ZTOPTIONS set SPLITDATABASE = 'Y';";
    const std::string del = "delete from ZT.ZTDBOWNER where DBNAME='HRDMO';";
    // DB2 stores the table owner plus the split flag, three values in all. INF, DBX and DB4 store
    // two values with the access id, and SBS, SYB and MSS write no owner row.
    const std::string insOwner = "insert into ZT.ZTDBOWNER values('HRDMO','TABLEOWNER','Y');";
    const std::string insAccess = "insert into ZT.ZTDBOWNER values('HRDMO','SYSADM');";
    const std::string lockOwner = "update ZTLOCK set OWNERID = 'TABLEOWNER';";
    const std::string lockAccess = "update ZTLOCK set OWNERID = 'SYSADM';";
    struct Case {
        const char* code;
        const char* name;
        std::vector<std::string> body;  // after the banner and "/", up to the platform's own statements
    };
    const Case cases[] = {
        {"SBS", "SQLBase", {lockAccess, oprOther, profile, split, "update statistics on database;",
                             "create public synonym ztlock for sysadm.ztlock;"}},
        {"DB2", "DB2/MVS", {del, insOwner, lockOwner, oprDb, profile, split}},
        {"INF", "Informix", {del, insAccess, lockAccess, oprOther, profile, split,
                              "grant select on ZTLOCK to 'ZTUSER';", "grant select on ZTOPRDEFN to 'ZTUSER';",
                              "grant connect to 'ZTUSER';"}},
        {"DBX", "DB2/UNIX", {del, insAccess, lockAccess, oprDb, profile, split}},
        {"SYB", "Sybase", {lockAccess, oprOther, profile, split}},
        {"MSS", "Microsoft SQL Server", {lockAccess, oprOther, profile, split}},
        {"DB4", "DB2/400", {del, insAccess, lockAccess, oprDb, profile, "update ZTOPTIONS set HIGHORDERSORT = '9F';",
                             split}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = {std::string("REM - Final Database cleanup for ") + c.name +
                                                 " installations.",
                                             "/"};
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(Cleanup(c.code, c.name), expected) << c.code;
    }
}

TEST(CleanupSql, OracleInsertsWithoutDeleteAndAddsTheViews) {
    const auto lines = Cleanup("ORA", "Oracle");
    EXPECT_EQ(lines[2], "insert into ZT.ZTDBOWNER values('HRDMO','SYSADM');");
    // Seven common lines, one fewer than DB2 for want of the delete, then two views of eight lines
    // each at 7 to 14 and 15 to 22, both closed by "/".
    ASSERT_EQ(lines.size(), 7u + 16u);
    EXPECT_EQ(lines[7], "create view syskeys");
    EXPECT_EQ(lines[12], " b.column_position, b.column_position, 'a', ' '");
    EXPECT_EQ(lines[14], "/");
    EXPECT_EQ(lines[15], "create view sysindexes");
    EXPECT_EQ(lines[16], " (tbcreator, name, tbname, creator,");
    EXPECT_EQ(lines[22], "/");
}

TEST(CleanupSql, ProcessTypeFixesOfTheTwoGatewayPlatforms) {
    const auto mdi = Cleanup("DBM", "DB2/MVS via Sybase Connect (MDI)");
    // The first 8 lines are the banner, "/" and six statements; the process type updates follow as
    // 11 lines, with a blank one at each end.
    ASSERT_EQ(mdi.size(), 8u + 11u);
    EXPECT_EQ(mdi[8], "");
    EXPECT_EQ(mdi[10], "set parmlist = 'DB2MDI/%%SERVER%%/'||substr(parmlist,5,236)");
    EXPECT_EQ(mdi[14], "Update zt_prcstypedefn");
    EXPECT_EQ(mdi[18], "");

    const auto odbc = Cleanup("DBO", "DB2/MVS via DDCS (ODBC)");
    ASSERT_EQ(odbc.size(), 8u + 21u);
    EXPECT_EQ(odbc[25], "set parmlist = '-CX%%APPSERVER%% -CTDB2ODBC'||substr(parmlist,24,226)");
    // The prefix compared here is 23 characters long, so substr from 24 in the line before keeps
    // just what follows it, and the update in effect inserts ODBC after -CTDB2.
    EXPECT_EQ(odbc[26], "where substr(parmlist,1,23) = '-CX%%APPSERVER%% -CTDB2'");
    EXPECT_EQ(odbc.back(), "");
}

TEST(CleanupSql, InformixWithoutConnectIdGrantsNothing) {
    ParameterValues params = Params();
    params.connectId.clear();
    // Eight lines remain without the three grants. With a connect id they take indexes 8 to 10,
    // and the id keeps its case inside the quotes.
    EXPECT_EQ(Cleanup("INF", "Informix", params).size(), 8u);
    params.connectId = "ztuser";
    EXPECT_EQ(Cleanup("INF", "Informix", params)[10], "grant connect to 'ztuser';");
}

TEST(CleanupSql, ApostrophesInValuesAreDoubled) {
    ParameterValues params = Params();
    params.accessPassword = "ab'c";
    // The apostrophe would end the SQL literal early if it were not doubled; the rest of the value
    // must stay inside the quotes.
    params.dbName = "X');drop";
    const auto lines = Cleanup("DBX", "DB2/UNIX", params);
    EXPECT_EQ(lines[2], "delete from ZT.ZTDBOWNER where DBNAME='X'');drop';");
    EXPECT_EQ(lines[5],
              "update ZTOPRDEFN set ACCESSID = 'SYSADM', ACCESSPSWD = 'ab''c', OPERPSWD = '' where OPRTYPE = 0;");
    params.accessPassword.clear();
    // An empty password still writes its assignment, as an empty literal.
    EXPECT_EQ(Cleanup("SYB", "Sybase", params)[4],
              "update ZTACCESSPRFL set ACCESSID = 'SYSADM', ACCESSPSWD = '', VERSION = 0, ENCRYPTED = 0;");
}

TEST(GrantSection, GrantsPerPlatformAndConnectId) {
    struct Case {
        const char* code;
        const char* connectId;
        const char* lastProduct;
        const char* productLine;
        std::vector<std::string> expected;  // after the set log line
    };
    const std::vector<std::string> connectGrants = {"grant select on ZTLOCK to ZTUSER;",
                                                    "grant select on ZTOPRDEFN to ZTUSER;",
                                                    "grant select on ZT.ZTDBOWNER to ZTUSER;"};
    // Takes head by value, so appending to it leaves the shared plain list unchanged for the later
    // rows.
    const auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<std::string> plain = {"grant_user *;", "encrypt_password *;"};
    const std::vector<std::string> accessGrants = {"grant select on ZTLOCK to SYSADM;",
                                                   "grant select on ZTOPRDEFN to SYSADM;"};
    // On DB4 a connect id drops the grant_user line; without one, grant_user names an owner chosen
    // by product, such as VP1 for GL in FS, or falls back to * for XX, and the access id receives
    // the table grants. DB2 and DBX add the connect grants only when an id is set, while ORA and
    // INF ignore it.
    const Case cases[] = {
        {"ORA", "ZTUSER", "HR", "HR", plain},
        {"INF", "ztuser", "HR", "HR", plain},
        {"SBS", "", "HR", "HR", plain},
        {"DB2", "", "HR", "HR", plain},
        {"DB2", "ZTUSER", "HR", "HR", with(plain, connectGrants)},
        {"DBX", "ZTUSER", "AA", "HR", with(plain, connectGrants)},
        {"DB4", "ZTUSER", "HR", "HR", with({"encrypt_password *;"}, connectGrants)},
        {"DB4", "", "FK", "FK", with({"grant_user FKDMO;", "encrypt_password *;"}, accessGrants)},
        {"DB4", "", "AA", "HR", with({"grant_user ZT;", "encrypt_password *;"}, accessGrants)},
        {"DB4", "", "GL", "FS", with({"grant_user VP1;", "encrypt_password *;"}, accessGrants)},
        {"DB4", "", "XX", "XX", with(plain, accessGrants)},
    };
    for (const Case& c : cases) {
        ParameterValues params = Params();
        params.connectId = c.connectId;
        std::ostringstream out;
        WriteGrants(out, {"c:\\temp\\", c.code, c.lastProduct, c.productLine}, params);
        EXPECT_EQ(LinesOf(out.str()), with({"set log c:\\temp\\grant.log;"}, c.expected))
            << c.code << " connect='" << c.connectId << "' last=" << c.lastProduct;
    }
}

}  // namespace
}  // namespace schemagen
