/*
 * Drives the catalog functions from small to large: cutting a value into comma fields, looking up
 * a two-character product code, building captions, and scanning a data folder for entries such as
 * HR-ENG. The codes come from a ProductCodeFile, parsed from text or loaded from a folder, and a
 * lookup writes part of its result into a SetupState besides returning the fields. BuildCatalog
 * takes its input from that state too, so dataDir and dbKindSuffix have to be set before the call.
 * Table rows share one loop, so the checks add the row's text to their failure message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/catalog/ProductCatalog.h"
#include "setup/platform/TextRules.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

// Fields count from 1. A number past the last field, or 0, gives an empty string, so a caller
// cannot tell a missing field from a blank one.
TEST(CommaField, CutsTrimmedFieldsByNumber) {
    struct Case {
        const char* text;
        int n;
        const char* field;
    };
    // Two commas in a row still enclose a field: in "a,,c" field 2 is empty and "c" stays number
    // 3.
    const Case cases[] = {
        {"Human Resources,HR,x", 1, "Human Resources"},
        {"Human Resources,HR,x", 2, "HR"},
        {"Human Resources,HR,x", 3, "x"},
        {"Human Resources,HR,x", 4, ""},
        {"  padded  ,  HR  ", 1, "padded"},
        {"  padded  ,  HR  ", 2, "HR"},
        {"no comma", 1, "no comma"},
        {"no comma", 2, ""},
        {",HR", 1, ""},
        {",HR", 2, "HR"},
        {"Name,   ", 2, ""},
        {"Name,", 2, ""},
        {"Name,", 3, ""},
        {"a,,c", 2, ""},
        {"a,,c", 3, "c"},
        {"\ttab\t,x", 1, "\ttab\t"},  // only blanks are removed
        {"", 1, ""},
        {"a,b", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommaField(c.text, c.n), c.field) << c.text << " #" << c.n;
}

// The product line is the base field, or the code itself when that field is blank. The kind is 2
// when the line differs from the code and 1 when they are equal, while the split flag depends on a
// base field being there at all. So HR with base FS gives FS, 2, Y; FS with base FS gives FS, 1,
// Y; AA without a base gives AA, 1, N.
TEST(LookupProductCode, SetsTheProductLineFromTheBaseField) {
    const ProductCodeFile codes = ProductCodeFile::Parse(
        "[dbcodes]\n"
        "HR=Human Resources,FS,ignored\n"
        "FS=Financials,FS\n"
        "AA=Assets\n"
        "EM=,FS\n"
        "BL=Blank Base,   \n"
        "LC=Lower Base,lc\n"
        "CO=  ,  \n");
    struct Case {
        const char* code;
        // The fields as cut from the value, without the fallback: for AA baseProduct stays empty
        // although the product line becomes AA.
        ProductCodeFields fields;
        const char* productLine;
        int productLineKind;
        const char* splitDatabaseFlag;
    };
    const Case cases[] = {
        {"HR", {"Human Resources", "FS"}, "FS", 2, "Y"},
        {"hr", {"Human Resources", "FS"}, "FS", 2, "Y"},  // the key is found in any case
        {"FS", {"Financials", "FS"}, "FS", 1, "Y"},       // its own base: split, yet its own line
        {"AA", {"Assets", ""}, "AA", 1, "N"},
        {"EM", {"", "FS"}, "FS", 2, "Y"},
        {"BL", {"Blank Base", ""}, "BL", 1, "N"},
        {"LC", {"Lower Base", "lc"}, "lc", 2, "Y"},  // the base compares with case
        {"CO", {"", ""}, "CO", 1, "N"},
        {"XX", {"", ""}, "XX", 1, "N"},  // no entry
    };
    for (const Case& c : cases) {
        SetupState state;
        // A marker that has to survive: the lookup hands the base product back in its result and
        // leaves the state's own field alone. Storing it there is left to the caller, as
        // BuildCatalog does.
        state.baseProduct = "untouched";
        const ProductCodeFields fields = LookupProductCode(state, codes, c.code);
        EXPECT_EQ(fields.displayName, c.fields.displayName) << c.code;
        EXPECT_EQ(fields.baseProduct, c.fields.baseProduct) << c.code;
        EXPECT_EQ(state.productLine, c.productLine) << c.code;
        EXPECT_EQ(state.productLineKind, c.productLineKind) << c.code;
        EXPECT_EQ(state.splitDatabaseFlag, c.splitDatabaseFlag) << c.code;
        EXPECT_EQ(state.baseProduct, "untouched") << c.code;
    }
}

TEST(LookupProductCode, ReadsOnlyTheFirst255CharactersOfAValue) {
    // The limit applies to the whole value before it is split at commas. HR has 252 + 1 + 3 = 256
    // characters, so the base loses its last letter; EM has a name one shorter, 251 + 1 + 3 = 255,
    // and keeps it. Parse takes the three-letter base FSX, which Load would refuse.
    const std::string name252(252, 'n');
    const ProductCodeFile codes =
        ProductCodeFile::Parse("[dbcodes]\nHR=" + name252 + ",FSX\nEM=" + name252.substr(1) + ",FSX\n");
    SetupState state;
    EXPECT_EQ(LookupProductCode(state, codes, "HR").baseProduct, "FS");   // the 256th character is cut off
    EXPECT_EQ(LookupProductCode(state, codes, "EM").baseProduct, "FSX");  // 255 characters are kept
}

// The name is the first field, or the code when that field is empty or the code has no entry. The
// caption adds the language name after " - ", and both functions set the product line fields as a
// side effect of the lookup.
TEST(ProductDisplayName, FallsBackToTheCodeAndCaptionsEntries) {
    const ProductCodeFile codes = ProductCodeFile::Parse(
        "[dbcodes]\n"
        "HR=Human Resources,FS\n"
        "EM=,EM\n"
        "AA=Assets\n");
    struct Case {
        const char* entry;
        const char* displayName;
        const char* caption;
        const char* productLine;
        const char* splitDatabaseFlag;
    };
    const Case cases[] = {
        {"HR-ENG", "Human Resources", "Human Resources - US English", "FS", "Y"},
        {"EM-FRA", "EM", "EM - French", "EM", "Y"},       // empty first field
        {"AA-XYZ", "Assets", "Assets - XYZ", "AA", "N"},  // unknown language: the code
        {"ZZ-GER", "ZZ", "ZZ - German", "ZZ", "N"},       // no entry
    };
    for (const Case& c : cases) {
        SetupState state;
        state.baseProduct = "untouched";
        // An entry is the code, a hyphen and the language, so the first two characters of "HR-ENG"
        // are the key to look up.
        const std::string code = std::string(c.entry).substr(0, 2);
        EXPECT_EQ(ProductDisplayName(state, codes, code), c.displayName) << c.entry;
        // Wipes what the call above has set, so that the product line checked below must come from
        // EntryCaption's own lookup.
        state.productLine.clear();
        EXPECT_EQ(EntryCaption(state, codes, c.entry), c.caption) << c.entry;
        EXPECT_EQ(state.productLine, c.productLine) << c.entry;
        EXPECT_EQ(state.splitDatabaseFlag, c.splitDatabaseFlag) << c.entry;
        EXPECT_EQ(state.baseProduct, "untouched") << c.entry;
    }
}

TEST(ProductDisplayName, LooksUpTheFileLoadedFromTheSetupFolder) {
    testing::TempDir dir;
    // The folder's file differs from the usual spelling in name, section and line ends at once;
    // all three must still be accepted for the lookups below to find HR.
    dir.Write("setup/DBCODES.INF", "[DBCODES]\r\nHR=Human Resources,FS\r\n");
    SetupState state;
    const ProductCodeFile codes = ProductCodeFile::Load((dir.path() / "setup").string()).value();
    EXPECT_EQ(EntryCaption(state, codes, "HR-ENG"), "Human Resources - US English");
    EXPECT_EQ(ProductDisplayName(state, codes, "HR"), "Human Resources");
    EXPECT_EQ(LookupProductCode(state, codes, "HR").baseProduct, "FS");
    EXPECT_EQ(state.productLine, "FS");
    // A folder that does not exist yields a code file without entries, not a failed load, so
    // value() succeeds and the caption falls back to the code.
    const ProductCodeFile none = ProductCodeFile::Load((dir.path() / "nowhere").string()).value();
    EXPECT_EQ(EntryCaption(state, none, "HR-ENG"), "HR - US English");
}

// The five question marks stand for the two characters of the code and the three of the language.
// The first letter of the kind follows in upper case, so "dmo" gives D and "sys" gives S.
TEST(CatalogSearchPattern, TakesTheKindLetter) {
    EXPECT_EQ(CatalogSearchPattern("dmo"), "?????D*.DB");
    EXPECT_EQ(CatalogSearchPattern("sys"), "?????S*.DB");
}

// Shared by the scan cases. FS names itself as base, which makes it the one code here that is
// counted but not listed; LC names "lc", which differs by case and so does not count as itself.
constexpr const char* kCodes =
    "[dbcodes]\n"
    "HR=Human Resources,FS\n"
    "FS=Financials,FS\n"
    "AA=Assets\n"
    "EM=,FS\n"
    "BL=Blank Base,  \n"
    "LC=Lower Base,lc\n";

struct CatalogCase {
    const char* what;
    std::vector<std::string> data;  // names in the data folder; a trailing "/" makes a folder
    Entries entries;
    // Distinct pairs of code and language, including those left out of the list. It can therefore
    // exceed the number of entries.
    int catalogCount;
    // This member and those after it have defaults, so a row can stop after the count. A row that
    // changes a later one must spell out those before it, as the System kind row does to reach
    // kind.
    std::optional<std::string> codes = kCodes;  // the product code file; nullopt: none
    std::string codesName = "dbcodes.inf";
    std::string kind = "dmo";
    // When false, the data folder is not created, and the scan has to report the same empty list
    // and zero count as for an empty folder.
    bool dataFolder = true;
};

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(BuildCatalog, ListsOneEntryPerApplicationAndLanguage) {
    // An entry is built from the first five characters of the name in upper case, so "HrEngD2.Db"
    // and "HRENGD10.DB" both give HR-ENG and count once. In the row with self-based codes, FS-ENG,
    // FS-FRA and HR-ENG make the count 3, but just HR-ENG is listed. The star in the pattern may
    // match nothing, which lets "HRENGD.DB" in, while "AAENGD1.DBX" fails on its extension.
    const CatalogCase cases[] = {
        {"part files", {"HRENGD1.DB", "HRENGD2.DB", "HRENGD10.DB"}, {"HR-ENG"}, 1},
        {"case-only differences", {"hrengd1.db", "HRENGD1.DB", "HrEngD2.Db"}, {"HR-ENG"}, 1},
        {"languages apart", {"HRENGD1.DB", "HRFRAD1.DB", "hrgerd.db"}, {"HR-ENG", "HR-FRA", "HR-GER"}, 3},
        {"self-based codes counted, not listed",
         {"FSENGD1.DB", "FSENGD2.DB", "FSFRAD1.DB", "HRENGD1.DB"},
         {"HR-ENG"},
         3},
        {"only self-based codes: empty list, Add enabled", {"FSENGD1.DB"}, {}, 1},
        {"value without comma", {"AAENGD1.DB"}, {"AA-ENG"}, 1},
        {"empty first field", {"EMENGD1.DB"}, {"EM-ENG"}, 1},
        {"blank second field", {"BLENGD1.DB"}, {"BL-ENG"}, 1},
        {"base differing only in case is another code", {"LCENGD1.DB"}, {"LC-ENG"}, 1},
        {"code without entry", {"ZZENGD1.DB"}, {"ZZ-ENG"}, 1},
        {"six-character names match, shorter do not",
         {"HRENGD.DB", "AAENG.DB", "AAEND.DB", "AAENGD", "AAENGD1.DBX", "AAENGD1.TXT"},
         {"HR-ENG"},
         1},
        {"wrong kind letter", {"HRENGS1.DB", "HRENGX.DB"}, {}, 0},
        {"System kind",
         {"HRENGS1.DB", "HRFRAD1.DB", "AAENGs.db"},
         {"AA-ENG", "HR-ENG"},
         2,
         kCodes,
         "dbcodes.inf",
         "sys"},
        {"a folder matching the pattern", {"AAENGD1.DB/", "HRFRAD1.DB"}, {"HR-FRA"}, 1},
        {"sorted ordinally on the upper-case text",
         {"zzengd.db", "01ENGD.DB", "AAFRAD.DB", "aaengd.db", "ABENGD.DB", "a1engd.db"},
         {"01-ENG", "A1-ENG", "AA-ENG", "AA-FRA", "AB-ENG", "ZZ-ENG"},
         6},
        // Their bytes would reach file names, unquoted script lines and the
        // terminal: they name no application, and are not counted.
        {"names whose code or language is not letters and digits",
         {"HR;ENGD1.DB", "HR'ENGD.DB", "HR\nENGD.DB", "\x1BRENGD.DB", "HR EN D.DB", "HRE\rGD.DB", "_AENGD.DB",
          "A_ENGD.DB", "\xE4zengd.db", "..ENGD.DB", "HR-ENGD.DB", "HRE\x7FGD.DB", "PYENGD1.DB"},
         {"PY-ENG"},
         1},
        {"only names that are no application's", {"HR;ENGD1.DB", "\x1BRENGD.DB"}, {}, 0},
        {"empty data folder", {}, {}, 0},
        {"missing data folder", {}, {}, 0, kCodes, "dbcodes.inf", "dmo", false},
        {"missing product code file: listed under its own code",
         {"FSENGD1.DB", "HRENGD1.DB"},
         {"FS-ENG", "HR-ENG"},
         2,
         std::nullopt},
        {"product code file under another case",
         {"FSENGD1.DB", "HRENGD1.DB"},
         {"HR-ENG"},
         2,
         "[DBCODES]\r\nfs=Financials,FS\r\n",
         "DBCODES.INF"},
    };
    for (const CatalogCase& c : cases) {
        testing::TempDir dir;
        fs::create_directories(dir.path() / "setup");
        if (c.codes) dir.Write("setup/" + c.codesName, *c.codes);
        if (c.dataFolder) fs::create_directories(dir.path() / "data");
        for (const std::string& name : c.data) {
            if (name.ends_with('/')) {
                fs::create_directories(dir.path() / "data" / name);
            } else {
                dir.Write("data/" + name, "data");
            }
        }
        SetupState state;
        state.setupDir = (dir.path() / "setup").string();
        state.dataDir = (dir.path() / "data").string();
        state.dbKindSuffix = c.kind;
        // A wrong count to start from, so that a scan that finds nothing must write the 0 itself.
        state.catalogCount = 99;

        const CatalogScan scan = BuildCatalog(state, ProductCodeFile::Load(state.setupDir).value());
        EXPECT_EQ(scan.entries, c.entries) << c.what;
        EXPECT_EQ(state.catalogCount, c.catalogCount) << c.what;
        // The buttons follow the count and not the list: FSENGD1.DB alone leaves the list empty
        // and still enables them.
        EXPECT_EQ(scan.addButtonsEnabled, c.catalogCount > 0) << c.what;
    }
}
#endif

// Unlike a plain lookup, the scan stores the base product in the state, and the fields of its last
// lookup stay there afterwards. Both files share the prefix FSENG, so the outcome does not depend
// on the order in which the folder is read.
TEST(BuildCatalog, LeavesTheFieldsOfItsLastLookup) {
    testing::TempDir dir;
    dir.Write("data/FSENGD1.DB", "");
    dir.Write("data/FSENGD2.DB", "");
    SetupState state;
    state.dataDir = (dir.path() / "data").string();
    state.dbKindSuffix = "dmo";
    const ProductCodeFile codes = ProductCodeFile::Parse("[dbcodes]\nFS=Financials,FS\n");

    const CatalogScan scan = BuildCatalog(state, codes);
    EXPECT_TRUE(scan.entries.empty());
    EXPECT_TRUE(scan.addButtonsEnabled);
    EXPECT_EQ(state.catalogCount, 1);
    EXPECT_EQ(state.baseProduct, "FS");
    EXPECT_EQ(state.productLine, "FS");
    EXPECT_EQ(state.productLineKind, 1);
    EXPECT_EQ(state.splitDatabaseFlag, "Y");

    // A scan that finds nothing looks nothing up.
    state.dataDir = (dir.path() / "absent").string();
    // The count is reset to 0, but the base product from the scan before stays.
    EXPECT_FALSE(BuildCatalog(state, codes).addButtonsEnabled);
    EXPECT_EQ(state.catalogCount, 0);
    EXPECT_EQ(state.baseProduct, "FS");
}

// Enough prefixes that the record of seen ones has to grow, in two cases each.
TEST(BuildCatalog, CountsEachOfManyPrefixesOnce) {
    testing::TempDir dir;
    Entries expected;
    // The loops run in the order the scan sorts by, ENG before FRA within a code, so the expected
    // list needs no sorting.
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            for (const char* language : {"ENG", "FRA"}) {
                const std::string code{a, b};
                expected.push_back(code + "-" + language);
                dir.Write("data/" + code + language + "D1.DB", "");
                // A second file for the same prefix in lower case: 2704 files must give 1352
                // entries.
                dir.Write("data/" + AsciiLower(code + language) + "D2.DB", "");
            }
        }
    }
    SetupState state;
    state.dataDir = (dir.path() / "data").string();
    state.dbKindSuffix = "dmo";
    // A code file without entries gives no code a base, so no prefix is held back as self-based.
    EXPECT_EQ(BuildCatalog(state, ProductCodeFile()).entries, expected);
    EXPECT_EQ(state.catalogCount, 26 * 26 * 2);
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(BuildCatalog, SkipsNamesThatAreNoFiles) {
    testing::TempDir dir;
    dir.Write("data/HRENGD1.DB", "");
    fs::create_directories(dir.path() / "data/folder");
    // Links are followed before deciding: this one leads to a file and gives AA-ENG, while the
    // next two lead to a folder and to nothing and give no entry.
    fs::create_symlink(dir.path() / "data/HRENGD1.DB", dir.path() / "data/AAENGD1.DB");
    fs::create_symlink(dir.path() / "data/folder", dir.path() / "data/AAFRAD1.DB");
    fs::create_symlink(dir.path() / "data/absent", dir.path() / "data/AAGERD1.DB");
    SetupState state;
    state.dataDir = (dir.path() / "data").string();
    state.dbKindSuffix = "dmo";
    EXPECT_EQ(BuildCatalog(state, ProductCodeFile()).entries, (Entries{"AA-ENG", "HR-ENG"}));
    EXPECT_EQ(state.catalogCount, 2);
}

// A folder that is there but cannot be listed is no empty folder: the scan
// says why, offers nothing and enables no Add button. (A link that leads to
// itself fails the listing for root too.)
TEST(BuildCatalog, SaysWhyTheDataFolderCannotBeListed) {
    testing::TempDir dir;
    dir.Write("data/HRENGD1.DB", "");
    SetupState state;
    state.dataDir = (dir.path() / "data").string();
    state.dbKindSuffix = "dmo";
    // A scan that works first, leaving a count of 1, so that the 0 at the end is shown to come
    // from the failing scan.
    ASSERT_EQ(BuildCatalog(state, ProductCodeFile()).failure, std::nullopt);
    ASSERT_EQ(state.catalogCount, 1);

    fs::remove_all(dir.path() / "data");
    // A relative target is resolved from the folder holding the link, so "data" points back at
    // itself. The real folder had to go first to free the name.
    fs::create_symlink("data", dir.path() / "data");
    const CatalogScan scan = BuildCatalog(state, ProductCodeFile());
    EXPECT_EQ(scan.failure,
              "The data folder " + state.dataDir + " cannot be listed: Too many levels of symbolic links.");
    EXPECT_TRUE(scan.entries.empty());
    EXPECT_FALSE(scan.addButtonsEnabled);
    EXPECT_EQ(state.catalogCount, 0);
}
#endif

}  // namespace
}  // namespace schemagen
