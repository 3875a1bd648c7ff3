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
    // A missing file is normal and reported as no problem, unlike a file that exists but cannot be
    // read.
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

#ifndef _WIN32
// POSIX only: links, modes and FIFOs (the Win32 form: tests/platform/win32).
TEST(LoadProgramSettings, AFileThatIsThereButCannotBeReadIsNoMissingFile) {
    testing::TempDir dir;
    // A folder in place of the file cannot be read as one; its settings are
    // unknown, not the built-in ones.
    std::filesystem::create_directory(dir.path() / "sg.ini");
    const LoadedSettings loaded = LoadProgramSettings(dir.path() / "sg.ini");
    EXPECT_EQ(loaded.unreadable, "The settings file " + (dir.path() / "sg.ini").string() +
                                     " cannot be read: it is a folder, not a regular file.");
    EXPECT_TRUE(loaded.problems.empty());
    // Nothing there, or a link to nothing, is a missing file: the built-in values serve.
    std::filesystem::create_symlink(dir.path() / "gone.ini", dir.path() / "dangling.ini");
    for (const char* name : {"none.ini", "dangling.ini", "sg.ini/inner.ini"}) {
        const LoadedSettings missing = LoadProgramSettings(dir.path() / name);
        EXPECT_FALSE(missing.unreadable) << name;
        EXPECT_EQ(missing.settings.operatorPasswordValue, "7391739173917391") << name;
    }

    const LoadedSettings garbage = LoadProgramSettings(dir.Write("g.ini", std::string("\0\xff[\x01=\n=", 7)));
    EXPECT_EQ(garbage.settings.accessPasswords[Row("DB2")], "SYSADM");
}
#endif

}  // namespace
}  // namespace schemagen
