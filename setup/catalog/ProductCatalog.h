#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "setup/state/SetupState.h"

namespace schemagen {

class IniFile;

// The product code file (dbcodes.inf in setupDir), read once and queried many times.
//
// It is read with IniFile's conventions (see setup/platform/IniFile.h): lines end
// at LF, CR LF or CR; ";" and "#" lines are comments; section and key names
// match without regard to ASCII case; a section may appear more than once and
// the first entry of a key wins; a value in matching quotes loses them. Beyond
// those:
// - only section "dbcodes" is kept;
// - a value is cut to its first 255 characters (bytes), as the fixed buffer of
//   the original reader cut it, before anyone splits it into fields;
// - the file is taken only when it is a regular file (or a link to one), so a
//   folder, pipe or device under that name reads as no file instead of
//   blocking the program; any content is accepted, nothing is ever reported.
class ProductCodeFile {
public:
    static constexpr std::string_view kFileName = "dbcodes.inf";
    static constexpr std::string_view kSection = "dbcodes";
    static constexpr std::size_t kMaxValueLength = 255;

    // Finds <setupDir>/dbcodes.inf (case-insensitively when the exact name is missing) and
    // reads it; a missing or unreadable file gives an empty file (every value "").
    static ProductCodeFile Load(const std::string& setupDir);
    // The same from the text of a file.
    static ProductCodeFile Parse(std::string_view text);

    // The value of the key in section "dbcodes" (case-insensitive), at most 255 characters; "" when missing.
    std::string Value(std::string_view productCode) const;

    // The path the file was read from; empty when none was found or it could not be read.
    const std::string& Path() const { return path_; }

private:
    static ProductCodeFile FromIni(const IniFile& ini);

    std::unordered_map<std::string, std::string> values_;  // folded key -> cut value
    std::string path_;
};

struct ProductCodeFields {
    std::string displayName;  // field 1
    std::string baseProduct;  // field 2
};

// Field n (from 1) of a comma-separated text, without leading and trailing
// blanks (spaces only); "" when the text has fewer than n fields.
// An application entry ("HR-ENG"): the product code is its first two
// characters, the language code its last three.
std::string EntryProduct(std::string_view entry);
std::string EntryLanguage(std::string_view entry);

std::string CommaField(std::string_view text, int n);

// The fields of the code's entry, read without touching any state.
ProductCodeFields ProductCodeFieldsOf(const ProductCodeFile& codes, std::string_view code);
// The product line of an application: its base product, or the code itself
// when it has none or names itself.
std::string ProductLineOf(const ProductCodeFields& fields, std::string_view code);

// Sets productLine, productLineKind and splitDatabaseFlag; the caller decides where baseProduct goes.
ProductCodeFields LookupProductCode(SetupState& state, const ProductCodeFile& codes, std::string_view code);
// Field 1 of the code's entry, or the code itself when that is empty. A full
// lookup: sets productLine, productLineKind and splitDatabaseFlag, not baseProduct.
std::string ProductDisplayName(SetupState& state, const ProductCodeFile& codes, std::string_view code);
// "<display name> - <language name>" of an application entry such as "HR-ENG".
// Sets the same fields as ProductDisplayName.
std::string EntryCaption(SetupState& state, const ProductCodeFile& codes, std::string_view entry);

// The same, loading the product code file from state.setupDir for this one call.
ProductCodeFields LookupProductCode(SetupState& state, std::string_view code);
std::string ProductDisplayName(SetupState& state, std::string_view code);
std::string EntryCaption(SetupState& state, std::string_view entry);

// The name pattern of the data files of a kind of database: five characters of
// any kind, the first letter of the kind suffix, anything, ".db" ("?????D*.DB"
// for "dmo"), in upper case; matched without regard to case.
std::string CatalogSearchPattern(std::string_view dbKindSuffix);

struct CatalogScan {
    std::vector<std::string> entries;  // application entries ("HR-ENG"), sorted as lstProduct sorts
    bool addButtonsEnabled = false;    // catalogCount > 0
};

// Scans state.dataDir for the kind letter of state.dbKindSuffix; sets catalogCount, baseProduct,
// productLine, productLineKind, splitDatabaseFlag as the scan's lookups leave them.
//
// Only regular files (or links to them) count. Entries are sorted ordinally on
// their upper-case text, the order lstProduct keeps. A missing or unreadable
// folder gives no entries and a count of 0; nothing is ever reported.
CatalogScan BuildCatalog(SetupState& state, const ProductCodeFile& codes);
// The same, loading the product code file from state.setupDir.
CatalogScan BuildCatalog(SetupState& state);

}  // namespace schemagen
