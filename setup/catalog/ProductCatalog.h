#pragma once

#include <optional>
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
// - a value is cut to its first 255 characters (bytes), as a reader with a fixed
//   buffer of that size cuts it, before anyone splits it into fields.
class ProductCodeFile {
public:
    static constexpr std::string_view kFileName = "dbcodes.inf";
    static constexpr std::string_view kSection = "dbcodes";
    static constexpr std::size_t kMaxValueLength = 255;

    // Finds <setupDir>/dbcodes.inf (case-insensitively when the exact name is
    // missing) and reads it; a missing file (or setup folder) reads as an empty
    // file (every value ""). nullopt, with a sentence naming the file and the
    // reason in *problem, when something holds the name but cannot be read (no
    // permission, a folder or a FIFO in its place, larger than the INI limit,
    // an I/O error), or when a value breaks the rules of UnusableValue: a file
    // that cannot be had is never taken for one without entries.
    static std::optional<ProductCodeFile> Load(const std::string& setupDir, std::string* problem = nullptr);
    // The same from the text of a file, with no check of its values.
    static ProductCodeFile Parse(std::string_view text);

    // The value of the key in section "dbcodes" (case-insensitive), at most 255 characters; "" when missing.
    std::string Value(std::string_view productCode) const;

    // What is wrong with the first value (in key order) that the program
    // could not use safely, naming its key; nullopt when every value is
    // fine. Of the keys that are product codes (only those can be looked up):
    // the base product (field 2) is joined into file names, script lines and
    // application entries (which take their first two characters as the
    // code), so it must be empty or a product code; the display name (field
    // 1) is written into the scripts' comment lines and shown, so it must
    // hold no control character, as no typed value may.
    std::optional<std::string> UnusableValue() const;

    // The path the file was read from; empty when none was found.
    const std::string& Path() const { return path_; }

private:
    static ProductCodeFile FromIni(const IniFile& ini);

    std::unordered_map<std::string, std::string> values_;  // folded key -> cut value
    std::vector<std::string> keys_;                        // the keys as written, in file order
    std::string path_;
};

// Whether a text taken from the CD is a plain code: one or more ASCII letters
// and digits. Only such codes are joined into paths and script lines.
bool IsPlainCode(std::string_view text);
// Whether it is a product code as an application entry holds it: a plain code
// of two characters.
bool IsProductCode(std::string_view text);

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

// The name pattern of the data files of a kind of database: five characters of
// any kind, the first letter of the kind suffix, anything, ".db" ("?????D*.DB"
// for "dmo"), in upper case; matched without regard to case.
std::string CatalogSearchPattern(std::string_view dbKindSuffix);

struct CatalogScan {
    std::vector<std::string> entries;  // application entries ("HR-ENG"), sorted as lstProduct sorts
    bool addButtonsEnabled = false;    // catalogCount > 0
    // The data folder is there but could not be listed to its end: a sentence
    // naming it and the system's reason. The scan then offers nothing, as a
    // list cut short would pass for the CD's applications.
    std::optional<std::string> failure;
};

// Whether a data file name found by the catalog's pattern can name an
// application: its product code and language code (the first five bytes) are
// plain letters and digits. Any other name is no application's: its bytes
// would reach file names, unquoted script lines and the terminal.
bool IsApplicationFileName(std::string_view name);

// Scans state.dataDir for the kind letter of state.dbKindSuffix; sets catalogCount, baseProduct,
// productLine, productLineKind, splitDatabaseFlag as the scan's lookups leave them.
//
// Only regular files (or links to them) count, and only those whose names
// pass IsApplicationFileName; the others are passed over and not counted.
// Entries are sorted ordinally on their upper-case text, the order lstProduct
// keeps. A missing folder gives no entries and a count of 0, as an empty one
// does; a folder that is there but cannot be listed gives the same and the
// failure, which the callers report.
CatalogScan BuildCatalog(SetupState& state, const ProductCodeFile& codes);

}  // namespace schemagen
