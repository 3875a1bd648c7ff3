/*
 * Checks how a Filespec is taken apart, how names are held against a pattern and what a search in
 * a real folder returns. Tables hold the text checks, apart from the Shift-JIS one, and rows that
 * depend on a system's separators sit in suites built for that system only. The search tests make
 * a scratch folder and go through SearchIn, which opens a Folder before asking it to find; FindIn
 * also demands that the search reported no error. Tests that need links, a pipe or EBADF are not
 * built on Windows.
 */
#include "filter/FileSearch.h"
#include "filter/Folder.h"

#include "tests/filter/FilterTestSupport.h"
#include "tests/support/CaseName.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <cctype>

namespace hashfix {
namespace {

using testing::ScratchDir;
using testing::WriteFile;

struct SplitCase {
    std::string filespec;
    FileSpecParts parts;
};

// GoogleTest calls this to show the parameter in its messages. PrintToString puts the text in
// quotes and escapes it, so the row with the empty Filespec still shows as something.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.filespec);
}

class SplitFileSpec : public ::testing::TestWithParam<SplitCase> {};

// The Filespec with its signs spelt out.
std::string SplitCaseName(const ::testing::TestParamInfo<SplitCase>& info) {
    std::string name;
    for (const char c : info.param.filespec) {
        switch (c) {
            case '\\':
                name += "_bs_";
                break;
            case '/':
                name += "_sl_";
                break;
            case ':':
                name += "_colon_";
                break;
            case '.':
                name += "_dot_";
                break;
            case '*':
                name += "_star_";
                break;
            case '?':
                name += "_any_";
                break;
            default:
                // GoogleTest takes only letters, digits and underscores in these names. The cast
                // matters because isalnum is undefined for a negative value, which a char from
                // 0x80 up can be.
                name += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : "_";
        }
    }
    // The index keeps names apart when different signs are spelt alike. Row 0, "*.sqr", becomes
    // _star__dot_sqr_0; the empty Filespec goes without an index, so a suite can hold just one
    // such row.
    return name.empty() ? "empty" : name + "_" + std::to_string(info.index);
}

TEST_P(SplitFileSpec, IntoFolderNameAndExtension) {
    const FileSpecParts got = splitFileSpec(GetParam().filespec);
    const FileSpecParts& want = GetParam().parts;
    EXPECT_EQ(got.drive, want.drive);
    EXPECT_EQ(got.folder, want.folder);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.extension, want.extension);
}

// The separator stays with the folder and the dot with the extension, so the parts joined give the
// Filespec back. The last dot of the name decides: "rep/a.b.sqc" gives "a.b" and ".sqc", while the
// dot in "rep.d/name" belongs to the folder and leaves the extension empty.
INSTANTIATE_TEST_SUITE_P(Table, SplitFileSpec,
                         ::testing::Values(SplitCase{"*.sqr", {"", "", "*", ".sqr"}},
                                           SplitCase{"/src/rep/*.sq?", {"", "/src/rep/", "*", ".sq?"}},
                                           SplitCase{"rep/a.b.sqc", {"", "rep/", "a.b", ".sqc"}},
                                           SplitCase{"rep.d/name", {"", "rep.d/", "name", ""}},
                                           SplitCase{"rep/", {"", "rep/", "", ""}},
                                           SplitCase{".profile", {"", "", "", ".profile"}},
                                           SplitCase{"", {"", "", "", ""}}),
                         SplitCaseName);

#ifdef _WIN32
// Slash and backslash both separate here, even mixed in one Filespec, and the last of either ends
// the folder. A host and share are no drive: they go into the folder part.
INSTANTIATE_TEST_SUITE_P(Windows, SplitFileSpec,
                         ::testing::Values(SplitCase{"c:x.sqr", {"c:", "", "x", ".sqr"}},
                                           SplitCase{"D:\\SRC\\*.SQ?", {"D:", "\\SRC\\", "*", ".SQ?"}},
                                           SplitCase{"d:\\a/b\\c.d\\e", {"d:", "\\a/b\\c.d\\", "e", ""}},
                                           SplitCase{"\\\\host\\share\\x.sqc",
                                                     {"", "\\\\host\\share\\", "x", ".sqc"}}),
                         SplitCaseName);
#else
INSTANTIATE_TEST_SUITE_P(Posix, SplitFileSpec,
                         ::testing::Values(
                             // No drive on POSIX: the colon is part of the name.
                             SplitCase{"c:x.sqr", {"", "", "c:x", ".sqr"}},
                             // A backslash is a character of the name.
                             SplitCase{"a\\b.sqr", {"", "", "a\\b", ".sqr"}}),
                         SplitCaseName);
#endif

// The first bytes of Shift-JIS, the double-byte code page whose characters
// can end in a backslash: 0x95 0x5C is one character.
bool ShiftJisLeadByte(char c) {
    // Where char is signed, 0x95 is a negative number and would miss both ranges without the cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

TEST(SplitFileSpecInADoubleByteCodePage, StepsOverEachCharacterWhole) {
    // The second byte is a separator only on Windows, and never a dot: the
    // rule holds on both, and is seen at work on Windows.
    const FileSpecParts parts = splitFileSpec("rep\x95\\x/\x95\\*.sqr", ShiftJisLeadByte);
    // Taken byte by byte on Windows, the last 0x5C would end the folder and leave "*" as the name.
    // Stepping over pairs, the '/' is the last separator, and the pair behind it opens the name.
    EXPECT_EQ(parts.folder, "rep\x95\\x/");
    EXPECT_EQ(parts.name, "\x95\\*");
    EXPECT_EQ(parts.extension, ".sqr");
    // A lead byte at the very end has no second byte to take along.
    EXPECT_EQ(splitFileSpec("a/b\x95", ShiftJisLeadByte).name, "b\x95");
}

struct MatchCase {
    std::string pattern;
    std::string name;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.pattern << " " << c.name;
}

class MatchesWildcard : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchesWildcard, LikeTheWindowsSearch) {
    EXPECT_EQ(matchesWildcard(GetParam().pattern, GetParam().name), GetParam().matches)
        << GetParam().pattern << " against " << GetParam().name;
}

// A '?' stands for exactly one character, so "*.sq?" misses both "report.sq" and "report.sqrx". A
// closing ".*" asks for no dot: "*.*" matches "README" and "rep*.*" matches "report". In "a*b*c"
// the end counts too, so "aXbYbZ" misses for want of a final c.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchesWildcard,
    ::testing::Values(MatchCase{"*.sq?", "REPORT.SQR", true}, MatchCase{"*.sq?", "inc.sqc", true},
                      MatchCase{"*.sq?", "report.sq", false}, MatchCase{"*.sq?", "report.sqrx", false},
                      MatchCase{"*.SQR", "a.sqr", true}, MatchCase{"a?c", "ABC", true},
                      MatchCase{"a?c", "ac", false}, MatchCase{"*", "anything.at.all", true},
                      MatchCase{"*.*", "README", true}, MatchCase{"rep*.*", "report", true},
                      MatchCase{"*.*", "a.b", true}, MatchCase{"a*b*c", "aXbYbZc", true},
                      MatchCase{"a*b*c", "aXbYbZ", false}, MatchCase{"exact.sqr", "EXACT.SQR", true},
                      MatchCase{"exact.sqr", "exact.sqrr", false},
                      // Bytes from 0x80 up are compared as they are.
                      MatchCase{"\xC4*", "\xC4x", true}, MatchCase{"\xC4*", "\xE4x", false}),
    [](const auto& info) {
        return schemagen::testing::SpelledName(info.param.pattern) +
               (info.param.matches ? "_matches_" : "_misses_") +
               schemagen::testing::SpelledName(info.param.name);
    });

struct SameNameCase {
    std::string a;
    std::string b;
    bool same;
};

void PrintTo(const SameNameCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.a) << " " << ::testing::PrintToString(c.b);
}

class EqualsIgnoringCase : public ::testing::TestWithParam<SameNameCase> {};

TEST_P(EqualsIgnoringCase, FoldsLettersOnly) {
    // Asked both ways round, so that folding just one argument, or stopping at the end of the
    // shorter one, is noticed: "hashfix.lo" is the beginning of "hashfix.log" and must still
    // differ.
    EXPECT_EQ(equalsIgnoringCase(GetParam().a, GetParam().b), GetParam().same);
    EXPECT_EQ(equalsIgnoringCase(GetParam().b, GetParam().a), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Table, EqualsIgnoringCase,
                         ::testing::Values(SameNameCase{"hashfix.log", "HASHFIX.LOG", true},
                                           SameNameCase{"HashFix.Log", "hASHfIX.lOG", true},
                                           SameNameCase{"", "", true},
                                           SameNameCase{"hashfix.log", "hashfix.lo", false},
                                           SameNameCase{"hashfix.log", "hashfix.lgo", false},
                                           // Only A-Z fold; '@' and '[' lie 0x20 below '`' and '{'.
                                           SameNameCase{"@[", "`{", false},
                                           // Bytes from 0x80 up are compared as they are.
                                           SameNameCase{"\xC4", "\xE4", false}),
                         [](const auto& info) {
                             return schemagen::testing::SpelledName(info.param.a) +
                                    (info.param.same ? "_same_as_" : "_differs_from_") +
                                    schemagen::testing::SpelledName(info.param.b);
                         });

// The search in the folder at path; nothing is found in one that cannot be opened.
SearchResult SearchIn(const std::filesystem::path& folder, std::string_view pattern, bool forListing = true) {
    Folder open;
    // No outcome of the open is looked at here. A folder that did not open goes on to find all the
    // same, and the tests judge by the SearchResult alone.
    open.open(folder.string(), forListing);
    return open.find(pattern);
}

std::vector<FoundEntry> FindIn(const std::filesystem::path& folder, std::string_view pattern) {
    const SearchResult found = SearchIn(folder, pattern);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. After a
    // failure the entries are still returned, and the caller's own check runs as well.
    EXPECT_EQ(found.error, 0) << std::strerror(found.error);
    return found.entries;
}

#ifndef _WIN32
TEST(FindEntries, ListsMatchingNamesInOrderWithTheirKind) {
    ScratchDir dir;
    WriteFile(dir.path() / "b.sqc", "");
    WriteFile(dir.path() / "A.SQR", "");
    WriteFile(dir.path() / "c.txt", "");
    std::filesystem::create_directory(dir.path() / "Folder.sqr");
    std::filesystem::create_symlink("nowhere", dir.path() / "dangling.sqr");
    // A relative link target is resolved from the folder that holds the link, so this reaches the
    // Folder.sqr made above, whatever the working folder of the test.
    std::filesystem::create_directory_symlink("Folder.sqr", dir.path() / "linked.sqr");
    std::filesystem::create_symlink("A.SQR", dir.path() / "to-a.sqr");
    // The pipe is an entry that is neither folder nor regular file. Without it the expected list
    // below could not hold, so the test stops here if it cannot be made.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.sqr").c_str(), 0600), 0);

    // Holds just the fields under test. The defaulted comparison lets whole vectors be compared,
    // so a wrong order fails as well as a wrong kind.
    struct Kind {
        std::string name;
        bool isFolder;
        bool isPlainFile;
        bool operator==(const Kind&) const = default;
    };
    // The expected order ignores case: by byte value "Folder.sqr" would come before "b.sqc". Links
    // to folders count as folders, and "c.txt" is absent because the pattern does not match it.
    std::vector<Kind> got;
    for (const auto& entry : FindIn(dir.path(), "*.sq?"))
        got.push_back({entry.name, entry.isFolder, entry.isPlainFile});
    // Only a regular file's own entry is plain: a link to one may lead anywhere.
    EXPECT_EQ(got, (std::vector<Kind>{{"A.SQR", false, true},
                                      {"b.sqc", false, true},
                                      {"dangling.sqr", false, false},
                                      {"Folder.sqr", true, false},
                                      {"linked.sqr", true, false},
                                      {"pipe.sqr", false, false},
                                      {"to-a.sqr", false, false}}));
}
#endif

TEST(FindEntries, NeverFindsTheDotEntries) {
    ScratchDir dir;
    // "*" would match "." and ".." as well, and the scratch folder holds nothing else, so a single
    // entry here means one of them got through.
    EXPECT_TRUE(FindIn(dir.path(), "*").empty());
}

TEST(FindEntries, FindsNothingInAFolderThatIsNotThere) {
    ScratchDir dir;
    const SearchResult missing = SearchIn(dir.path() / "missing", "*");
    // A missing folder counts as a search without hits, not as a failed one, so the error has to
    // stay 0.
    EXPECT_EQ(missing.error, 0);
    EXPECT_TRUE(missing.entries.empty());
}

#ifndef _WIN32
// A folder that cannot be listed is a failed search, never an empty one.
TEST(FindEntries, SaysWhyAFolderCannotBeListed) {
    ScratchDir dir;
    // Gives the pattern something to match, so the empty list below comes from the failed search
    // and not from an empty folder.
    WriteFile(dir.path() / "a.sqr", "");
    // Opened only to name files in it, not to read it.
    const SearchResult unlisted = SearchIn(dir.path(), "*", false);
    // EBADF is the error for reading through a descriptor that is not open for reading. The caller
    // has to look at it, since the entries are empty here just as for a missing folder.
    EXPECT_EQ(unlisted.error, EBADF);
    EXPECT_TRUE(unlisted.entries.empty());
}
#endif

}  // namespace
}  // namespace hashfix
