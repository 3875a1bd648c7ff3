/*
 * Pins the database platform table and the functions that read it. kRows holds the expected values
 * for three tests: one compares the table with it row by row, one asks the trait functions about
 * each code, and one selects each row through SetPlatform and reads the result back from a fresh
 * SetupState. The other tests cover a default password taken from the settings, values that match
 * no row, and the DB2 value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/state/PlatformProfile.h"
#include "setup/state/SetupState.h"

namespace schemagen {
namespace {

struct PlatformRow {
    const char* dbType;
    const char* code;
    const char* name;
    const char* accessId;
    bool upperCaseIds;
    bool usesConnectId;
    bool usesOwnerAndStorageGroups;
};

const PlatformRow kRows[] = {
    {"SQLBASE", "SBS", "SQLBase", "SYSADM", true, false, false},
    {"DB2", "DB2", "DB2/MVS", "SYSADM", true, true, true},
    {"ORACLE", "ORA", "Oracle", "SYSADM", true, false, false},
    {"INFORMIX", "INF", "Informix", "sysadm", false, true, false},
    {"DB2UNIX", "DBX", "DB2/UNIX", "sysadm", false, true, false},
    {"SYBASE", "SYB", "Sybase", "sysadm", false, false, false},
    {"MICROSFT", "MSS", "Microsoft SQL Server", "sa", false, false, false},
    {"DB2400", "DB4", "DB2/400", "SYSADM", true, true, false},
    {"DB2MDI", "DBM", "DB2/MVS via Sybase Connect (MDI)", "SYSADM", true, true, true},
    {"DB2ODBC", "DBO", "DB2/MVS via DDCS (ODBC)", "SYSADM", true, true, true},
};

TEST(PlatformTable, HoldsTheTenRowsInDialogOrder) {
    // Stops the test on a size mismatch, since the loop below indexes the table with the positions
    // of kRows.
    ASSERT_EQ(PlatformTable().size(), std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].dbType);
        const PlatformProfile& row = PlatformTable()[i];
        EXPECT_EQ(row.dbTypeValue, kRows[i].dbType);
        EXPECT_EQ(row.code, kRows[i].code);
        EXPECT_EQ(row.displayName, kRows[i].name);
        EXPECT_EQ(row.defaultAccessId, kRows[i].accessId);
        // The expected length is that of the row's access ID: 2 for "sa", 6 for "SYSADM" and
        // "sysadm".
        EXPECT_EQ(row.accessPasswordLength, std::string(kRows[i].code) == "MSS" ? 2u : 6u);
    }
}

TEST(PlatformTraits, FollowFromTheCodeAlone) {
    std::vector<PlatformRow> cases(std::begin(kRows), std::end(kRows));
    cases.push_back({"", "", "", "", false, false, false});  // no platform known yet
    for (const PlatformRow& c : cases) {
        SCOPED_TRACE(std::string("code '") + c.code + "'");
        EXPECT_EQ(UpperCaseIds(c.code), c.upperCaseIds);
        EXPECT_EQ(UsesConnectId(c.code), c.usesConnectId);
        EXPECT_EQ(UsesOwnerAndStorageGroups(c.code), c.usesOwnerAndStorageGroups);
    }
}

TEST(SetPlatform, CopiesEveryRowAndSetsTheTitle) {
    for (const PlatformRow& c : kRows) {
        SCOPED_TRACE(c.dbType);
        SetupState state;
        std::string title;
        SetPlatform(state, c.dbType, [&](const std::string& t) { title = t; });
        EXPECT_EQ(state.platformCode, c.code);
        EXPECT_EQ(state.platformName, c.name);
        EXPECT_EQ(state.defaultAccessId, c.accessId);
        // The built-in default password is the row's access ID.
        EXPECT_EQ(state.defaultAccessPassword, c.accessId);
        EXPECT_EQ(title, std::string("Database Setup - ") + c.name);
    }
}

TEST(SetPlatform, TakesTheDefaultPasswordFromTheSettings) {
    SetupState state;
    // The password slot is found through the row's index, and it must be filled before SetPlatform
    // runs, which copies it into the state.
    state.settings.accessPasswords[PlatformIndex(*FindPlatformByDbType("MICROSFT"))] = "pw";
    SetPlatform(state, "MICROSFT", nullptr);
    EXPECT_EQ(state.defaultAccessPassword, "pw");
}

// A value must match a DBType exactly, so a different case or a trailing space misses. The title
// is still rebuilt from the name already in the state: after "SYBASE", the value "NOSUCH" leaves
// the code SYB and gives "Database Setup - Sybase", and with no earlier platform the name part is
// empty.
TEST(SetPlatform, ValuesOutsideTheTableKeepThePlatformAndRefreshTheTitle) {
    struct Case {
        const char* previous;  // DBType set first, or "" for none
        const char* value;
        const char* expectedCode;
        const char* expectedTitle;
    };
    const Case cases[] = {
        {"", "MICROSOFT", "", "Database Setup - "},
        {"", "", "", "Database Setup - "},
        {"", "oracle", "", "Database Setup - "},
        {"ORACLE", "ORACLE ", "ORA", "Database Setup - Oracle"},
        {"SYBASE", "NOSUCH", "SYB", "Database Setup - Sybase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.previous + "' then '" + c.value + "'");
        SetupState state;
        std::string title;
        // No title callback is passed here, so a title seen below can only come from the second
        // call.
        if (*c.previous) SetPlatform(state, c.previous, nullptr);
        SetPlatform(state, c.value, [&](const std::string& t) { title = t; });
        EXPECT_EQ(state.platformCode, c.expectedCode);
        EXPECT_EQ(title, c.expectedTitle);
    }
}

// Several DBType values begin with "DB2", so this fails if the lookup ever matches by prefix and
// lands on another row.
TEST(SetPlatform, Db2SelectsTheMvsRow) {
    SetupState state;
    SetPlatform(state, "DB2", nullptr);
    EXPECT_EQ(state.platformCode, "DB2");
    EXPECT_EQ(state.platformName, "DB2/MVS");
}

}  // namespace
}  // namespace schemagen
