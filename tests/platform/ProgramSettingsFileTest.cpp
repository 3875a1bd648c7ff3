#include <gtest/gtest.h>

#include "setup/platform/ProgramSettingsFile.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

std::size_t Row(const char* dbType) { return PlatformIndex(*FindPlatformByDbType(dbType)); }

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(ProgramSettingsPath, PrefersTheExplicitFileThenXdgThenHome) {
    MapEnvironment env;
    env.Set("HOME", "/home/dba");
    EXPECT_EQ(ProgramSettingsPath(env), "/home/dba/.config/zentrik/schemagen.ini");
    env.Set("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(ProgramSettingsPath(env), "/xdg/zentrik/schemagen.ini");
    env.Set("SCHEMAGEN_CONFIG", "/etc/sg.ini");
    EXPECT_EQ(ProgramSettingsPath(env), "/etc/sg.ini");
    EXPECT_EQ(ProgramSettingsPath(MapEnvironment{}), "");
}
#endif

TEST(LoadProgramSettings, AMissingFileGivesTheBuiltInValues) {
    testing::TempDir dir;
    const LoadedSettings loaded = LoadProgramSettings(dir.path() / "none.ini");
    EXPECT_TRUE(loaded.problems.empty());
    EXPECT_EQ(loaded.settings.accessPasswords[Row("SQLBASE")], "SYSADM");
    EXPECT_EQ(loaded.settings.accessPasswords[Row("INFORMIX")], "sysadm");
    EXPECT_EQ(loaded.settings.accessPasswords[Row("MICROSFT")], "sa");
    EXPECT_EQ(loaded.settings.operatorPasswordValue, "7391739173917391");
}

TEST(LoadProgramSettings, APartialFileOverridesOnlyWhatItStates) {
    testing::TempDir dir;
    const auto path = dir.Write("sg.ini",
                                "[AccessPasswords]\r\n"
                                "ORACLE=orapw1\r\n"
                                "MICROSFT=xy\r\n"
                                "SYBASE=toolongvalue\r\n"
                                "[Operator]\r\n"
                                "PasswordValue=1234567812345678\r\n");
    const LoadedSettings loaded = LoadProgramSettings(path);
    EXPECT_EQ(loaded.settings.accessPasswords[Row("ORACLE")], "orapw1");
    EXPECT_EQ(loaded.settings.accessPasswords[Row("MICROSFT")], "xy");
    EXPECT_EQ(loaded.settings.accessPasswords[Row("SYBASE")], "sysadm");
    EXPECT_EQ(loaded.settings.accessPasswords[Row("DB2")], "SYSADM");
    EXPECT_EQ(loaded.settings.operatorPasswordValue, "1234567812345678");
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("AccessPasswords/SYBASE"), std::string::npos);
    // The refused value itself is never repeated.
    EXPECT_EQ(loaded.problems[0].find("toolongvalue"), std::string::npos);
}

TEST(LoadProgramSettings, AnUnreadableFileGivesTheBuiltInValuesAndSaysSo) {
    testing::TempDir dir;
    // A folder in place of the file cannot be read as one.
    std::filesystem::create_directory(dir.path() / "sg.ini");
    const LoadedSettings loaded = LoadProgramSettings(dir.path() / "sg.ini");
    EXPECT_EQ(loaded.settings.operatorPasswordValue, "7391739173917391");
    EXPECT_EQ(loaded.problems.size(), 1u);

    const LoadedSettings garbage = LoadProgramSettings(dir.Write("g.ini", std::string("\0\xff[\x01=\n=", 7)));
    EXPECT_EQ(garbage.settings.accessPasswords[Row("DB2")], "SYSADM");
}

}  // namespace
}  // namespace schemagen
