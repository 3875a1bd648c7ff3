#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/platform/FileSearch.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;

// The files of a case in the folder; a trailing "/" makes a folder. (Its
// tests are POSIX only so far.)
[[maybe_unused]] void MakeEntries(const testing::TempDir& dir, const std::vector<const char*>& names) {
    for (const std::string name : names) {
        if (name.ends_with('/')) {
            fs::create_directories(dir.path() / name);
        } else {
            dir.Write(name, "[dbcodes]\n");
        }
    }
}

TEST(WildcardMatch, MatchesStarAndQuestionMarkOverWholeNames) {
    struct Case {
        const char* pattern;
        const char* name;
        bool ignoreCase;
        bool matches;
    };
    const Case cases[] = {
        {"?????D*.DB", "HRENGD1.DB", true, true},
        {"?????D*.DB", "hrengd1.db", true, true},
        {"?????D*.DB", "hrengd1.db", false, false},
        {"?????D*.DB", "HRENGD.DB", true, true},    // "*" takes nothing
        {"?????D*.DB", "HREND.DB", true, false},    // too short for five and the letter
        {"?????D*.DB", "HRENGS1.DB", true, false},  // another letter in sixth place
        {"?????D*.DB", "HRENGD1.DB.BAK", true, false},
        {"?????D*.DB", "HRENGD1.X.DB", true, true},
        {"?????D*.DB", "HRENGD1.DBX", true, false},
        {"*", "", false, true},
        {"?", "", false, false},
        {"", "", false, true},
        {"", "a", false, false},
        {"a*b*c", "aXbYbZc", false, true},
        {"a*b*c", "aXbYbZ", false, false},
        {"*.*", "noext", false, false},
        {"**x", "abx", false, true},
        {"*a", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false, false},
        {"[a]", "[A]", true, true},       // no character classes
        {"\xC4*", "\xE4x", true, false},  // case folding is ASCII only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name, c.ignoreCase), c.matches)
            << c.pattern << " / " << c.name << (c.ignoreCase ? " (ignoring case)" : "");
    }
}

[[maybe_unused]] std::vector<std::string> Names(std::vector<FileSearchEntry> found) {
    std::vector<std::string> names;
    for (const FileSearchEntry& entry : found) {
        names.push_back(entry.name + (entry.isFolder ? "/" : "") + (entry.isFile ? "" : "!"));
    }
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(SearchFolder, ReportsMatchingNamesAndTellsFoldersFromFiles) {
    testing::TempDir dir;
    dir.Write("data/HRENGD1.DB", "x");
    dir.Write("data/hrengd2.db", "x");
    dir.Write("data/HRENGS1.DB", "x");
    dir.Write("data/AAFRAD1.DB/inside.txt", "x");  // a folder named like a data file
    fs::create_symlink(dir.path() / "data/HRENGD1.DB", dir.path() / "data/LNENGD1.DB");
    fs::create_symlink(dir.path() / "data/AAFRAD1.DB", dir.path() / "data/LFENGD1.DB");
    fs::create_symlink(dir.path() / "data/absent", dir.path() / "data/BRENGD1.DB");
    const std::string data = (dir.path() / "data").string();

    EXPECT_EQ(Names(SearchFolder(data, "?????D*.DB")),
              (std::vector<std::string>{"AAFRAD1.DB/!", "BRENGD1.DB!", "HRENGD1.DB", "LFENGD1.DB/!",
                                        "LNENGD1.DB", "hrengd2.db"}));
    EXPECT_EQ(Names(SearchFolder(data, "?????D*.DB", {.ignoreCase = false})),
              (std::vector<std::string>{"AAFRAD1.DB/!", "BRENGD1.DB!", "HRENGD1.DB", "LFENGD1.DB/!",
                                        "LNENGD1.DB"}));
    EXPECT_EQ(Names(SearchFolder(data, "*.txt")), std::vector<std::string>{});  // one folder only
}
#endif

TEST(SearchFolder, GivesNothingForAFolderItCannotList) {
    testing::TempDir dir;
    const std::string file = dir.Write("plain.db", "x").string();
    EXPECT_TRUE(SearchFolder((dir.path() / "absent").string(), "*").empty());
    EXPECT_TRUE(SearchFolder(file, "*").empty());
    EXPECT_TRUE(SearchFolder("", "*").empty());

#ifndef _WIN32
    if (geteuid() != 0) {  // root may list any folder
        dir.Write("locked/HRENGD1.DB", "x");
        const fs::path locked = dir.path() / "locked";
        fs::permissions(locked, fs::perms::none);
        EXPECT_TRUE(SearchFolder(locked.string(), "*").empty());
        fs::permissions(locked, fs::perms::owner_all);
    }
#endif
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// The folder listed once chooses as the look-up of each name does.
TEST(FindFileCaseInsensitive, TakesTheExactNameFirstThenAnyCaseAsDoesTheFolderListedOnce) {
    struct Case {
        std::vector<const char*> files;  // under the folder; a trailing "/" makes a folder
        const char* name;
        std::optional<const char*> found;  // file name in the folder
    };
    const Case cases[] = {
        {{"dbcodes.inf", "DBCODES.INF"}, "dbcodes.inf", "dbcodes.inf"},
        {{"DBCODES.INF"}, "dbcodes.inf", "DBCODES.INF"},
        {{"DbCodes.Inf", "DBCODES.INF", "dbCodes.inf"}, "dbcodes.inf", "DBCODES.INF"},  // ordinal first
        {{"dbcodes.inf/", "DBCODES.INF"}, "dbcodes.inf", "DBCODES.INF"},                // a folder is no file
        {{"DBCODES.INF/"}, "dbcodes.inf", std::nullopt},
        {{"dbcodes.ini", "xdbcodes.inf"}, "dbcodes.inf", std::nullopt},
        {{}, "dbcodes.inf", std::nullopt},
        {{"a"}, "", std::nullopt},
        {{"sub/a"}, "sub/a", std::nullopt},  // a plain name only
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        MakeEntries(dir, c.files);
        const std::string folder = dir.path().string();
        const std::optional<std::string> expected =
            c.found ? std::optional<std::string>(folder + "/" + *c.found) : std::nullopt;
        EXPECT_EQ(FindFileCaseInsensitive(folder, c.name), expected) << c.name << " among " << c.files.size();
        EXPECT_EQ(CaseBlindFolder(folder).Find(c.name),
                  c.found ? std::optional<std::string>(*c.found) : std::nullopt)
            << c.name << " among " << c.files.size();
    }
    EXPECT_EQ(FindFileCaseInsensitive("/nonexistent-folder-of-schemagen", "x"), std::nullopt);
    EXPECT_EQ(CaseBlindFolder("/nonexistent-folder-of-schemagen").Find("x"), std::nullopt);
    EXPECT_EQ(CaseBlindFolder("").Find("x"), std::nullopt);
    EXPECT_EQ(FindFileCaseInsensitive("", "dbcodes.inf"), std::nullopt);
}
#endif

#ifndef _WIN32
// POSIX only: links and "/" paths (the Win32 form: tests/platform/win32).
// Whatever holds the name is read, so that the caller can say why it cannot
// be; only a name that nothing holds, in any case, is missing.
TEST(ReadFileCaseInsensitive, ReadsWhatHoldsTheNameAndTellsMissingFromUnreadable) {
    struct Case {
        const char* what;
        std::vector<const char*> files;  // under the folder; a trailing "/" makes a folder
        const char* readAs;              // "" when missing
        const char* reason;              // "" when read
    };
    const Case cases[] = {
        {"the exact name", {"dbcodes.inf", "DBCODES.INF"}, "dbcodes.inf", ""},
        {"another case", {"DBCODES.INF"}, "DBCODES.INF", ""},
        {"a folder under the exact name",
         {"dbcodes.inf/", "DBCODES.INF"},
         "dbcodes.inf",
         "it is a folder, not a regular file"},
        {"a file before a folder under other cases", {"DBCODES.INF/", "DbCodes.inf"}, "DbCodes.inf", ""},
        {"only a folder under another case",
         {"DBCODES.INF/"},
         "DBCODES.INF",
         "it is a folder, not a regular file"},
        {"nothing of the name", {"dbcodes.ini"}, "", ""},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        MakeEntries(dir, c.files);
        const NamedFileRead read = ReadFileCaseInsensitive(dir.path().string(), "dbcodes.inf", 1024);
        const std::string readAs = c.readAs;
        EXPECT_EQ(read.missing, readAs.empty()) << c.what;
        EXPECT_EQ(read.path, readAs.empty() ? "" : (dir.path() / readAs).string()) << c.what;
        EXPECT_EQ(read.reason, c.reason) << c.what;
        EXPECT_EQ(read.bytes.has_value(), !readAs.empty() && std::string(c.reason).empty()) << c.what;
    }
    testing::TempDir dir;
    fs::create_symlink(dir.path() / "gone", dir.path() / "dbcodes.inf");
    EXPECT_TRUE(ReadFileCaseInsensitive(dir.path().string(), "dbcodes.inf", 1024).missing)
        << "a link to nothing";
    const std::string file = dir.Write("plain", "x").string();
    for (const std::string& folder : {(dir.path() / "absent").string(), file, std::string()}) {
        EXPECT_TRUE(ReadFileCaseInsensitive(folder, "dbcodes.inf", 1024).missing) << folder;
    }
    dir.Write("big.inf", std::string(1025, 'x'));
    EXPECT_EQ(ReadFileCaseInsensitive(dir.path().string(), "BIG.INF", 1024).reason,
              "it is larger than 1 KiB");
}
#endif

}  // namespace
}  // namespace schemagen
