/*
 * Turns the platform code and the entered parameters into the SQL that follows the data load.
 * WriteCleanup first prepares the parameters as literal text, then writes statements in a fixed
 * order: updates shared by the platforms come first, blocks for single platform codes last. Longer
 * platform texts sit in constant tables, which WriteLines prints entry by entry. A new platform
 * code has to be checked against each comparison in WriteCleanup, because a code that none of them
 * names still gets the general statements.
 */
#include "setup/scripts/CleanupSql.h"

#include <string>

#include "setup/state/PlatformProfile.h"

namespace schemagen {
namespace {

// Each entry becomes one output line. These statements carry no semicolon, so the "/" entries are
// what closes each view and must stay last in their group.
constexpr std::string_view kOracleViews[] = {
    "create view syskeys",
    " (ixcreator, ixname, colname, colno,",
    "  colseq, ordering, function)",
    " as select",
    " a.ownerid, substr(b.index_name,1,18), substr(b.column_name,1,18),",
    " b.column_position, b.column_position, 'a', ' '",
    " from ztlock a, user_ind_columns b",
    "/",
    "create view sysindexes",
    " (tbcreator, name, tbname, creator,",
    "  uniquerule, colcount, ixtype, clusterrule, ixsize, percentfree)",
    " as select",
    " a.ownerid, substr(b.index_name,1,18), substr(b.table_name,1,18),",
    " a.ownerid, substr(b.uniqueness,1,1), 1, 'b', 'n', 1, b.pct_free",
    " from ztlock a, user_indexes b",
    "/",
};

// Each group is followed by an empty line; an empty line also comes first.
constexpr std::string_view kSybaseConnectFixes[] = {
    "",
    "Update zt_prcstypedefn",
    "set parmlist = 'DB2MDI/%%SERVER%%/'||substr(parmlist,5,236)",
    "where substr(parmlist,1,4) = 'DB2/'",
    "and dbtype='1';",
    "",
    "Update zt_prcstypedefn",
    "set parmlist = 'DB2MDI %%SERVER%%'||substr(parmlist,6,237)",
    "where substr(parmlist,1,5) = 'DB2 0'",
    "and dbtype='1';",
    "",
};

// The start position in substr is one past the matched prefix, and the length keeps the new text
// within 254 characters. For the first update, 'DB2/' has 4 characters, so copying starts at 5,
// and the 8 characters of 'DB2ODBC/' plus 246 make 254. Changing a prefix means recomputing both
// numbers.
constexpr std::string_view kOdbcFixes[] = {
    "",
    "Update zt_prcstypedefn",
    "set parmlist = 'DB2ODBC/'||substr(parmlist,5,246)",
    "where substr(parmlist,1,4) = 'DB2/'",
    "and dbtype='1';",
    "",
    "Update zt_prcstypedefn",
    "set parmlist = 'DB2ODBC 0'||substr(parmlist,6,245)",
    "where substr(parmlist,1,5) = 'DB2 0'",
    "and dbtype='1';",
    "",
    "Update zt_prcstypedefn",
    "set parmlist = '-CTDB2ODBC '||substr(parmlist,8,243)",
    "where substr(parmlist,1,7) = '-CTDB2'",
    "and dbtype='1';",
    "",
    "Update zt_prcstypedefn",
    "set parmlist = '-CX%%APPSERVER%% -CTDB2ODBC'||substr(parmlist,24,226)",
    "where substr(parmlist,1,23) = '-CX%%APPSERVER%% -CTDB2'",
    "and dbtype='1';",
    "",
};

// N is deduced from the array, so a table can gain or lose lines without a count to keep in step.
template <std::size_t N>
void WriteLines(std::ostream& out, const std::string_view (&lines)[N]) {
    for (std::string_view line : lines) WriteLine(out, line);
}

}  // namespace

void WriteCleanup(std::ostream& out, const CleanupValues& values, const ParameterValues& params) {
    const std::string_view code = values.platformCode;
    const bool mvs = IsDb2MvsFamily(code);
    // These hold only the inside of a literal; the statements below add the surrounding
    // apostrophes. Quoting a value a second time would double its apostrophes again and store a
    // different text.
    const std::string dbName = SqlQuoted(params.dbName);
    const std::string accessId = SqlQuoted(params.accessId);
    const std::string password = SqlQuoted(params.accessPassword);
    const std::string owner = SqlQuoted(params.tableOwner);

    WriteLine(out, "REM - Final Database cleanup for " + std::string(values.platformName) + " installations.");
    WriteLine(out, "/");
    if (code != "SBS" && code != "SYB" && code != "MSS") {
        // Removing the row for this database first lets the insert below leave one row for it when
        // the script is run again.
        if (code != "ORA") WriteLine(out, "delete from ZT.ZTDBOWNER where DBNAME='" + dbName + "';");
        if (mvs) {
            WriteLine(out, "insert into ZT.ZTDBOWNER values('" + dbName + "','" + owner + "','Y');");
        } else {
            WriteLine(out, "insert into ZT.ZTDBOWNER values('" + dbName + "','" + accessId + "');");
        }
    }
    // This is the same ID that the registration above uses: the table owner on the MVS family, the
    // access ID elsewhere. The Oracle views further down read ownerid from this table as their
    // creator columns.
    WriteLine(out, "update ZTLOCK set OWNERID = '" + (mvs ? owner : accessId) + "';");
    const std::string operatorPassword = IsDbFamily(code) ? "" : SqlQuoted(values.operatorPasswordValue);
    WriteLine(out, "update ZTOPRDEFN set ACCESSID = '" + accessId + "', ACCESSPSWD = '" + password +
                       "', OPERPSWD = '" + operatorPassword + "' where OPRTYPE = 0;");
    // The access ID and password must match those written to ZTOPRDEFN above. They go in as plain
    // text with ENCRYPTED = 0; the "encrypt_password *;" line from WriteGrants comes later in the
    // script.
    WriteLine(out, "update ZTACCESSPRFL set ACCESSID = '" + accessId + "', ACCESSPSWD = '" + password +
                       "', VERSION = 0, ENCRYPTED = 0;");
    if (code == "DB4") WriteLine(out, "update ZTOPTIONS set HIGHORDERSORT = '9F';");
    WriteLine(out, "update ZTOPTIONS set SPLITDATABASE = '" + SqlQuoted(values.splitDatabaseFlag) + "';");
    if (code == "INF" && !params.connectId.empty()) {
        const std::string connect = SqlQuoted(params.connectId);
        WriteLine(out, "grant select on ZTLOCK to '" + connect + "';");
        WriteLine(out, "grant select on ZTOPRDEFN to '" + connect + "';");
        WriteLine(out, "grant connect to '" + connect + "';");
    }
    if (code == "SBS") {
        WriteLine(out, "update statistics on database;");
        WriteLine(out, "create public synonym ztlock for sysadm.ztlock;");
    }
    // The code is a single value, so at most one of these tables is written. kSybaseConnectFixes
    // goes out for DBM, not for SYB or SBS.
    if (code == "ORA") WriteLines(out, kOracleViews);
    if (code == "DBM") WriteLines(out, kSybaseConnectFixes);
    if (code == "DBO") WriteLines(out, kOdbcFixes);
}

}  // namespace schemagen
