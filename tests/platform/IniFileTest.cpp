/*
 * Feeds INI text to IniFile::Parse and files to IniFile::Load, then checks lookups, recorded
 * entries, line numbers and error texts. Broken input must still give a usable object, with bad
 * lines skipped.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "setup/platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

TEST(IniFile, ReadsValuesBySectionAndKeyWithoutRegardToCase) {
    const IniFile ini = IniFile::Parse(
        "; a comment\r\n"
        "stray=before any section\r\n"
        "[DBCodes]\r\n"
        "  HR = Base , HR \r\n"
        "# another comment\n"
        "aa=Sample,HR\r"
        "quoted=\"  kept  \"\n"
        "hr=second wins not\n"
        "no equals sign\n"
        "[other]\n"
        "HR=elsewhere\n"
        "[dbcodes]\n"
        "FS=Financials\n");
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"HR", "Base , HR"}, {"hr", "Base , HR"}, {"AA", "Sample,HR"},
        {"quoted", "  kept  "}, {"FS", "Financials"}, {"stray", std::nullopt}, {"XX", std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(ini.Get("dbcodes", key), expected) << key;
    }
    EXPECT_EQ(ini.Get("OTHER", "hr"), "elsewhere");
    EXPECT_EQ(ini.Get("missing", "HR"), std::nullopt);
    EXPECT_EQ(ini.UnreadableLines(), (std::vector<int>{2, 9}));
    // Six entries, because the repeated hr is recorded too, although Get answers with the first
    // one.
    ASSERT_EQ(ini.Entries().size(), 6u);
    EXPECT_EQ(ini.Entries()[0].line, 4);
}

TEST(IniFile, SurvivesGarbageHugeLinesAndMissingLineEnds) {
    // The fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    (void)IniFile::Parse(garbage);

    const std::string hugeValue(10 * 1024 * 1024, 'x');
    const IniFile huge = IniFile::Parse("[s]\nk=" + hugeValue);
    EXPECT_EQ(huge.Get("s", "k")->size(), hugeValue.size());

    // Text behind the closing bracket is not read as an entry.
    EXPECT_EQ(IniFile::Parse("[s]k=v").Get("s", "k"), std::nullopt);
    EXPECT_EQ(IniFile::Parse("[s").Sections().size(), 0u);
    EXPECT_EQ(IniFile::Parse("").Entries().size(), 0u);
}

TEST(IniFile, LoadReportsAFileThatCannotBeRead) {
    testing::TempDir dir;
    std::string error;
    EXPECT_FALSE(IniFile::Load(dir.path() / "absent.ini", &error));
    EXPECT_EQ(error, "No such file or directory");
    const auto loaded = IniFile::Load(dir.Write("a.ini", "[s]\r\nk=v\r\n"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Get("S", "K"), "v");
}

}  // namespace
}  // namespace schemagen
