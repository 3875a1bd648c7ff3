/*
 * Checks how ReadToolSettings settles the database platform: from DBType in a registry key or,
 * when that gives no known platform, by asking through a dialog. The fixture writes the registry
 * text to a file, answers the dialog with a stub that counts its showings, and collects the window
 * titles, whose sequence tells which way was taken. Further tests cover a cancelled dialog, the
 * temporary folder, and the default password, which comes from settings loaded into the same state
 * beforehand.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "setup/platform/RegistryFile.h"
#include "setup/startup/ProgramSettingsStep.h"
#include "setup/startup/ToolSettings.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

// Builds an export as the Windows registry editor writes it. The caller supplies the value lines
// with their own CR LF and with backslashes and quotes escaped.
std::string Export(const std::string& values) {
    return "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\r\n" +
           values;
}

// The same key as Wine stores it: the path is relative to the user's root, its backslashes are
// doubled, and a number and a #time line follow that the reader has to pass over.
std::string Wine(const std::string& values) {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
           "[Software\\\\Zentrik\\\\Framekit\\\\Release7\\\\ZTTOOLS] 1700000000\n#time=1d9a0b0c0d0e0f0\n" +
           values;
}

// Answers the platform choice dialog and counts its showings.
struct ChoiceDialog {
    // An empty optional stands for Cancel.
    std::optional<std::string> answer = "ORACLE";
    int shown = 0;

    PlatformChoiceDialog Seam() {
        // The function keeps a pointer to this object, so the dialog must outlive it. Counting
        // through that pointer is what lets the test see the showings.
        return [this]() -> std::optional<std::string> {
            ++shown;
            return answer;
        };
    }
};

class ToolSettings : public ::testing::Test {
protected:
    ToolSettingsResult Read(const std::string& registryText, const PathStyle& style = PathStyle::Posix()) {
        // An empty text stands for no registry at all: the path then names a file that is never
        // written.
        const RegistryFile registry(registryText.empty() ? dir.path() / "none.reg"
                                                         : dir.Write("user.reg", registryText));
        // State, dialog count and titles carry over from one call to the next, so tests that
        // compare rows have to reset them.
        return ReadToolSettings(state, registry, env, style, dialog.Seam(),
                                [this](const std::string& title) { titles.push_back(title); });
    }

    testing::TempDir dir;
    SetupState state;
    MapEnvironment env;
    ChoiceDialog dialog;
    std::vector<std::string> titles;
};

TEST_F(ToolSettings, TakesThePlatformFromTheKeyOrAsksForIt) {
    struct Case {
        const char* what;
        std::string registry;  // empty: no registry file
        int dialogShown;
        const char* toolsDbType;
        const char* toolsDbName;
        const char* platformCode;
        std::vector<std::string> titles;
    };
    const std::vector<std::string> informix{"Database Setup - Informix"};
    // An opened key sets a title even if its DBType is unusable, with nothing after the dash while
    // no platform is set. The dialog's answer then sets the second title. Without a key only that
    // second one appears.
    const std::vector<std::string> askedAfterKey{"Database Setup - ", "Database Setup - Oracle"};
    const std::vector<std::string> askedWithoutKey{"Database Setup - Oracle"};
    // The names of values match in any letter case, but the text of DBType must match exactly, so
    // informix leads to the dialog. An expandable string is not taken: as DBType it leads to the
    // dialog, as DBName it leaves the name empty. A readable DBName is kept even when the platform
    // has to be asked for.
    const Case cases[] = {
        {"INFORMIX with DBName", Export("\"DBType\"=\"INFORMIX\"\r\n\"DBName\"=\"ZTDB\"\r\n"), 0, "INFORMIX",
         "ZTDB", "INF", informix},
        {"lower-case informix", Export("\"DBType\"=\"informix\"\r\n\"DBName\"=\"ZTDB\"\r\n"), 1, "ORACLE",
         "ZTDB", "ORA", askedAfterKey},
        {"DBType not in the table", Export("\"DBType\"=\"MICROSOFT\"\r\n"), 1, "ORACLE", "", "ORA",
         askedAfterKey},
        {"key without DBType", Export("\"DBName\"=\"ZTDB\"\r\n"), 1, "ORACLE", "ZTDB", "ORA", askedAfterKey},
        {"no key",
         "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7]\r\n\"DBType\"="
         "\"INFORMIX\"\r\n",
         1, "ORACLE", "", "ORA", askedWithoutKey},
        {"no registry file", "", 1, "ORACLE", "", "ORA", askedWithoutKey},
        {"expandable DBType",
         Export("\"DBType\"=hex(2):49,00,4e,00,46,00,4f,00,52,00,4d,00,49,00,58,00,00,00\r\n"
                "\"DBName\"=\"ZTDB\"\r\n"),
         1, "ORACLE", "ZTDB", "ORA", askedAfterKey},
        {"expandable DBName", Export("\"DBType\"=\"INFORMIX\"\r\n\"DBName\"=hex(2):5a,00,00,00\r\n"), 0,
         "INFORMIX", "", "INF", informix},
        {"names in another case", Export("\"dbtype\"=\"INFORMIX\"\r\n\"DBNAME\"=\"ZTDB\"\r\n"), 0, "INFORMIX",
         "ZTDB", "INF", informix},
        {"escaped quotes and backslashes",
         Export("\"DBType\"=\"INFORMIX\"\r\n\"DBName\"=\"C:\\\\db\\\\\\\"x\\\"\"\r\n"), 0, "INFORMIX",
         "C:\\db\\\"x\"", "INF", informix},
        {"Wine's format", Wine("\"DBType\"=\"INFORMIX\"\n\"DBName\"=\"C:\\\\db\\\\\\\"x\\\"\"\n"), 0,
         "INFORMIX", "C:\\db\\\"x\"", "INF", informix},
        {"Wine's expandable string", Wine("\"DBType\"=str(2):\"INFORMIX\"\n\"DBName\"=\"ZTDB\"\n"), 1,
         "ORACLE", "ZTDB", "ORA", askedAfterKey},
        // A damaged key cannot be opened at all: nothing is taken from it.
        {"damaged key", Export("\"DBType\"=\"INFORMIX\"\r\n\"DBName\"=\"ZTDB\r\n"), 1, "ORACLE", "", "ORA",
         askedWithoutKey},
    };
    for (const Case& c : cases) {
        state = SetupState{};
        dialog = ChoiceDialog{};
        titles.clear();
        // The result is Read even when the answer came from the dialog; only the count tells the
        // two apart.
        EXPECT_EQ(Read(c.registry), ToolSettingsResult::Read) << c.what;
        EXPECT_EQ(dialog.shown, c.dialogShown) << c.what;
        EXPECT_EQ(state.toolsDbType, c.toolsDbType) << c.what;
        EXPECT_EQ(state.toolsDbName, c.toolsDbName) << c.what;
        EXPECT_EQ(state.platformCode, c.platformCode) << c.what;
        EXPECT_EQ(titles, c.titles) << c.what;
    }
}

TEST_F(ToolSettings, CancelInTheDialogEndsTheProgram) {
    dialog.answer = std::nullopt;
    EXPECT_EQ(Read(Export("\"DBType\"=\"informix\"\r\n")), ToolSettingsResult::Cancelled);
    EXPECT_EQ(dialog.shown, 1);
    // After a cancel no platform is set, not even in part.
    EXPECT_EQ(state.platformCode, "");

    // Without a dialog to ask, there is no platform to go on with.
    const RegistryFile none(dir.path() / "none.reg");
    EXPECT_EQ(ReadToolSettings(state, none, env, PathStyle::Posix(), nullptr, nullptr),
              ToolSettingsResult::Cancelled);
}

TEST_F(ToolSettings, AsksAgainWhateverPlatformWasSetBefore) {
    SetPlatform(state, "SYBASE", nullptr);
    state.toolsDbType = "SYBASE";
    Read(Export("\"DBType\"=\"informix\"\r\n"));
    EXPECT_EQ(dialog.shown, 1);
    // The title that follows the key shows the platform already in the state, here Sybase, and the
    // dialog's answer replaces it afterwards.
    EXPECT_EQ(titles.front(), "Database Setup - Sybase");
    EXPECT_EQ(state.platformName, "Oracle");
}

TEST_F(ToolSettings, SettlesTheTemporaryFolderUnchanged) {
    env.Set("TEMP", "C:\\TEMP\\");
    state.tempDir = "C:\\TEMP";
    Read(Export("\"DBType\"=\"ORACLE\"\r\n"), PathStyle::Windows());
    // The stored folder without a backslash gives way to the variable's value exactly as it was
    // set.
    EXPECT_EQ(state.tempDir, "C:\\TEMP\\");

    // With no variable set, the path style decides the folder, and the one left from the call
    // before is overwritten.
    env = MapEnvironment{};
    Read(Export("\"DBType\"=\"ORACLE\"\r\n"), PathStyle::Windows());
    EXPECT_EQ(state.tempDir, "c:\\temp");
    Read(Export("\"DBType\"=\"ORACLE\"\r\n"), PathStyle::Posix());
    EXPECT_EQ(state.tempDir, "/tmp");
}

TEST_F(ToolSettings, ThePlatformsPasswordComesFromTheLoadedSettings) {
    env.Set("SCHEMAGEN_CONFIG",
            dir.Write("sg.ini", "[AccessPasswords]\nINFORMIX=inf123\nORACLE=toolong1\n").string());
    // A refused entry is reported by section and key but does not spoil the rest of the file: the
    // password for INFORMIX is still taken.
    const std::vector<std::string> problems = LoadProgramSettingsInto(state, env).problems;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("AccessPasswords/ORACLE"), std::string::npos);

    // The password reaches the state only when the platform is set, so the settings have to be
    // loaded before this call.
    Read(Export("\"DBType\"=\"INFORMIX\"\r\n"));
    EXPECT_EQ(state.defaultAccessId, "sysadm");
    EXPECT_EQ(state.defaultAccessPassword, "inf123");

    // A missing settings file is no problem: the built-in values hold.
    SetupState fresh;
    MapEnvironment missing;
    missing.Set("SCHEMAGEN_CONFIG", (dir.path() / "no-such.ini").string());
    const ProgramSettingsStepResult none = LoadProgramSettingsInto(fresh, missing);
    EXPECT_TRUE(none.problems.empty());
    EXPECT_FALSE(none.failure);
    EXPECT_EQ(fresh.settings.accessPasswords[PlatformIndex(*FindPlatformByDbType("INFORMIX"))], "sysadm");
}

}  // namespace
}  // namespace schemagen
