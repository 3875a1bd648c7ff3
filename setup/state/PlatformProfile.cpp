/*
 * Holds the platform table and answers questions about it. SetPlatform finds a row by its DBType
 * value and copies it into the state, using the row's position to pick the password from the
 * settings. The trait functions look at the code alone and never consult the table, so a new row
 * also needs a check of each trait.
 */
#include "setup/state/PlatformProfile.h"

#include "setup/state/SetupState.h"

namespace schemagen {

const std::array<PlatformProfile, kPlatformCount>& PlatformTable() {
    // The row order is shared with accessPasswords, so moving a row changes which password slot
    // belongs to it. Static storage keeps pointers to the rows valid.
    static constexpr std::array<PlatformProfile, kPlatformCount> table{{
        {"SQLBASE", "SBS", "SQLBase", "SYSADM", 6},
        {"DB2", "DB2", "DB2/MVS", "SYSADM", 6},
        {"ORACLE", "ORA", "Oracle", "SYSADM", 6},
        {"INFORMIX", "INF", "Informix", "sysadm", 6},
        {"DB2UNIX", "DBX", "DB2/UNIX", "sysadm", 6},
        {"SYBASE", "SYB", "Sybase", "sysadm", 6},
        {"MICROSFT", "MSS", "Microsoft SQL Server", "sa", 2},
        {"DB2400", "DB4", "DB2/400", "SYSADM", 6},
        {"DB2MDI", "DBM", "DB2/MVS via Sybase Connect (MDI)", "SYSADM", 6},
        {"DB2ODBC", "DBO", "DB2/MVS via DDCS (ODBC)", "SYSADM", 6},
    }};
    return table;
}

const PlatformProfile* FindPlatformByDbType(std::string_view dbTypeValue) {
    for (const PlatformProfile& row : PlatformTable()) {
        if (row.dbTypeValue == dbTypeValue) return &row;
    }
    return nullptr;
}

std::string DbTypeValueList() {
    std::string list;
    for (const PlatformProfile& row : PlatformTable()) {
        if (!list.empty()) list += ", ";
        list += row.dbTypeValue;
    }
    return list;
}

std::size_t PlatformIndex(const PlatformProfile& profile) {
    // Pointer subtraction works only for a reference into the table itself, not for a copied row.
    // The DB2400 row gives 7.
    return static_cast<std::size_t>(&profile - PlatformTable().data());
}

bool IsDbFamily(std::string_view code) { return code.starts_with("DB"); }

bool IsDb2MvsFamily(std::string_view code) {
    return IsDbFamily(code) && code != "DB4" && code != "DBX";
}

bool UpperCaseIds(std::string_view code) {
    // True for exactly the codes whose rows have an upper-case default access ID; DBX, with
    // sysadm, is left out.
    return code == "SBS" || code == "ORA" || (IsDbFamily(code) && code != "DBX");
}

bool UsesConnectId(std::string_view code) { return code == "INF" || IsDbFamily(code); }

bool UsesOwnerAndStorageGroups(std::string_view code) { return IsDb2MvsFamily(code); }

void SetPlatform(SetupState& state, std::string_view dbTypeValue, const WindowTitleSink& setTitle) {
    if (const PlatformProfile* row = FindPlatformByDbType(dbTypeValue)) {
        state.platformCode = row->code;
        state.platformName = row->displayName;
        state.defaultAccessId = row->defaultAccessId;
        // The password is copied at this moment, so settings loaded later do not reach the state
        // until the platform is set again.
        state.defaultAccessPassword = state.settings.accessPasswords[PlatformIndex(*row)];
    }
    // Without a match this repeats the earlier platform's name, or ends after the dash if none was
    // set.
    if (setTitle) setTitle("Database Setup - " + state.platformName);
}

}  // namespace schemagen
