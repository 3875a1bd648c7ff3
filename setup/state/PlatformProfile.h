#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace schemagen {

struct SetupState;

// One row of the platform table.
struct PlatformProfile {
    std::string_view dbTypeValue;
    std::string_view code;
    std::string_view displayName;
    std::string_view defaultAccessId;
    // The default access password is a program setting; its built-in value is
    // the row's default access ID, which has the length the setting requires.
    std::size_t accessPasswordLength;
};

inline constexpr std::size_t kPlatformCount = 10;

// The ten supported platforms, in the order of the platform choice dialog.
const std::array<PlatformProfile, kPlatformCount>& PlatformTable();

// The row whose DBType value matches exactly (case matters), or nullptr.
const PlatformProfile* FindPlatformByDbType(std::string_view dbTypeValue);
// The DBType values of the table, in its order, joined by ", ".
std::string DbTypeValueList();

// Position of a row in PlatformTable(); the index into per-platform settings.
std::size_t PlatformIndex(const PlatformProfile& profile);

// Platform traits: they follow from the code alone; the empty code has none.
bool UpperCaseIds(std::string_view code);
bool UsesConnectId(std::string_view code);
bool UsesOwnerAndStorageGroups(std::string_view code);

// Codes that begin with "DB": DB2, DBX, DB4, DBM and DBO.
bool IsDbFamily(std::string_view code);
// The DB family less DB4 and DBX: the three ways to reach DB2/MVS.
bool IsDb2MvsFamily(std::string_view code);

// Receives the main window's new title.
using WindowTitleSink = std::function<void(const std::string& title)>;

// Copies the matching row into the platform fields of the state (the default
// access password from the program settings); without a match the fields keep
// their values. In both cases the title "Database Setup - " + platformName is
// handed to setTitle (when it is set).
void SetPlatform(SetupState& state, std::string_view dbTypeValue, const WindowTitleSink& setTitle);

}  // namespace schemagen
