/*
 * Runs the start-up steps one after another on a single SetupState, with real files in a temporary
 * folder, to show that they fit together. The program settings are loaded first because the access
 * password from them is picked once ReadToolSettings knows the platform. The command line and
 * folders come in between, and the platform itself is read from a registry file in Wine's format.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/platform/RegistryFile.h"
#include "setup/startup/CommandLine.h"
#include "setup/startup/ProgramSettingsStep.h"
#include "setup/startup/ToolSettings.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// The start-up steps in the order the main window runs them, on this machine's
// own services: settings, command line, folders, tool-set settings.
TEST(StartupSequence, FillsTheStateFromArgvTheWinePrefixAndTheSettingsFile) {
    testing::TempDir dir;
    dir.Write("ZentrikCD/SETUP/SETUP.EXE", "");
    // WINEPREFIX below names this file's folder, and RegistryFilePath finds the file through it.
    dir.Write("wine/user.reg",
              "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
              "[Software\\\\Zentrik\\\\Framekit\\\\Release7\\\\ZTTOOLS] 1700000000\n"
              "\"DBType\"=\"DB2400\"\n\"DBName\"=\"ZTSYS\"\n");
    MapEnvironment env;
    env.Set("WINEPREFIX", (dir.path() / "wine").string());
    env.Set("SCHEMAGEN_CONFIG", dir.Write("sg.ini", "[AccessPasswords]\nDB2400=AS4PWD\n").string());
    // The folder does not exist yet; ParseCommandLine has to create it.
    env.Set("TMPDIR", (dir.path() / "Tmp/").string());

    SetupState state;
    NativeFileSystem fs;
    const PathStyle& style = PathStyle::Native();
    const std::string setupExe = (dir.path() / "ZentrikCD/SETUP/SETUP.EXE").string();
    const char* argv[] = {"schemagen", setupExe.c_str(), "/S"};

    const ProgramSettingsStepResult settings = LoadProgramSettingsInto(state, env);
    EXPECT_TRUE(settings.problems.empty());
    EXPECT_FALSE(settings.failure);
    ASSERT_FALSE(ParseCommandLine(state, CommandLineFromArgv(3, argv), env, fs, style));
    ASSERT_FALSE(DeriveFolders(state, fs, style));
    std::string title;
    const RegistryFile registry(RegistryFilePath(env));
    // There is no dialog to fall back on, so the result is Read only if DBType in the registry
    // names a known platform.
    ASSERT_EQ(
        ReadToolSettings(state, registry, env, style, nullptr, [&](const std::string& t) { title = t; }),
        ToolSettingsResult::Read);

    const std::string cd = (dir.path() / "ZentrikCD").string();
    EXPECT_EQ(state.startPath, setupExe);
    EXPECT_EQ(state.setupDir, cd + "/SETUP");
    EXPECT_EQ(state.sourceRoot, cd);
    EXPECT_EQ(state.scriptsDir, cd + "/scripts");
    EXPECT_EQ(state.dataDir, cd + "/data");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Tmp"));
    // ParseCommandLine stores the folder without its trailing slash, but ReadToolSettings then
    // sets it to the variable's value unchanged, which brings the slash back.
    EXPECT_EQ(state.tempDir, (dir.path() / "Tmp/").string());
    EXPECT_EQ(state.toolsDbType, "DB2400");
    EXPECT_EQ(state.toolsDbName, "ZTSYS");
    EXPECT_EQ(state.platformCode, "DB4");
    EXPECT_EQ(state.defaultAccessPassword, "AS4PWD");
    EXPECT_EQ(title, "Database Setup - DB2/400");
}
#endif

}  // namespace
}  // namespace schemagen
