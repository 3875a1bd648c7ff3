#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/SchemagenRun.h"
#include "tests/app/ScriptTexts.h"
#include "tests/support/TempDir.h"

namespace schemagen::testing {

namespace fs = std::filesystem;

// The first block of the README that opens with the fence after the heading;
// empty when there is none.
inline std::string ReadmeBlock(const std::string& heading, const std::string& fence) {
    const std::string readme = ReadFile(fs::path(SCHEMAGEN_SOURCE_DIR) / "README.md");
    const std::size_t section = readme.find(heading);
    const std::size_t start = section == std::string::npos ? section : readme.find(fence, section);
    if (start == std::string::npos) return "";
    const std::size_t end = readme.find("```", start + fence.size());
    return readme.substr(start + fence.size(), end - start - fence.size());
}

// A copy of the sample CD in a fresh folder, with its own output, temporary,
// data-home and config folders and registry file, and the built schemagen to
// run on it in the response-file mode. Nothing of the test machine's own
// environment (display, home, temporary folder) reaches the program.
class ResponseModeFixture {
public:
    ResponseModeFixture() {
        fs::copy(fs::path(SCHEMAGEN_SOURCE_DIR) / "examples/cd", Cd(), fs::copy_options::recursive);
        fs::create_directories(Out());
        fs::create_directories(Temp());
        env = {{"TEMP", Temp().string()},
               {"XDG_DATA_HOME", (root.path() / "xdg-data").string()},
               {"XDG_CONFIG_HOME", (root.path() / "xdg-config").string()},
               {"HOME", (root.path() / "home").string()},
               // No tool set is installed unless a test writes this file.
               {"SCHEMAGEN_REGISTRY", (root.path() / "user.reg").string()},
               // The response-file mode must not need a Qt platform plugin:
               // any QApplication would fail to start on this one.
               {"QT_QPA_PLATFORM", "no-such-platform"}};
    }

    fs::path Cd() const { return root.path() / "cd"; }
    fs::path Out() const { return root.path() / "out"; }
    fs::path Temp() const { return root.path() / "temp"; }
    std::string SetupFile() const { return (Cd() / "setup/setup.inf").string(); }

    // The stand-in merge program where the CD keeps its merge program.
    void PlaceMergeProgram() const {
        const fs::path program = Cd() / "bin/client/winx86/ztdfm.exe";
        fs::create_directories(program.parent_path());
        fs::copy_file(ZTDFM_PATH, program, fs::copy_options::overwrite_existing);
    }

    // The installed tool set's registry key with its DBType (and DBName).
    void InstallToolSet(const std::string& dbType, const std::string& dbName = "") const {
        std::string text =
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n";
        text += "\"DBType\"=\"" + dbType + "\"\n";
        if (!dbName.empty()) text += "\"DBName\"=\"" + dbName + "\"\n";
        root.Write("user.reg", text);
    }

    // Writes the response file; its path as the program is given it.
    std::string Response(const std::string& text) const { return root.Write("run.rsp", text).string(); }

    // schemagen "<setup file>" /S, then the options.
    ProgramResult RunOnCd(const std::vector<std::string>& options, const std::string& input = "") {
        std::vector<std::string> arguments{SetupFile()};
        if (secondArgument) arguments.push_back(*secondArgument);
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunWith(arguments, input);
    }
    ProgramResult RunResponse(const std::string& responseText, const std::vector<std::string>& more = {},
                              const std::string& input = "") {
        std::vector<std::string> options{"--response", Response(responseText)};
        options.insert(options.end(), more.begin(), more.end());
        return RunOnCd(options, input);
    }
    ProgramResult RunWith(const std::vector<std::string>& arguments, const std::string& input = "") {
        before_ = Snapshot();
        return RunSchemagen(arguments, env, input);
    }

    // Files the last run created or changed (paths relative to the fixture's
    // folder), other than its response file.
    std::vector<std::string> WrittenFiles() const {
        std::vector<std::string> written;
        for (const auto& [path, stamp] : Snapshot()) {
            const auto it = before_.find(path);
            if (it == before_.end() || it->second != stamp) written.push_back(path);
        }
        return written;
    }

    // The setup script with the fixture's folders as @DATA@, @TEMP@ and @OUT@
    // and the creation date and time as <date and time>.
    std::string Normalized(std::string text) const {
        const std::pair<std::string, std::string> folders[] = {
            {(Cd() / "data").string(), "@DATA@"}, {Temp().string(), "@TEMP@"}, {Out().string(), "@OUT@"}};
        for (const auto& [folder, token] : folders) text = ReplaceAll(std::move(text), folder, token);
        return WithoutDate(std::move(text));
    }

    // Compares a whole setup script with tests/data/app/<golden> (byte for
    // byte, CR LF line ends included), but for the folders and the date.
    // SCHEMAGEN_UPDATE_GOLDEN=1 writes the golden file instead, for review.
    void ExpectGolden(const fs::path& script, const std::string& golden) const {
        ASSERT_TRUE(fs::exists(script)) << script;
        const std::string actual = Normalized(ReadFile(script));
        const fs::path goldenPath = fs::path(SCHEMAGEN_SOURCE_DIR) / "tests/data/app" / golden;
        if (const char* update = std::getenv("SCHEMAGEN_UPDATE_GOLDEN");
            update && std::string(update) == "1") {
            std::ofstream(goldenPath, std::ios::binary) << actual;
            return;
        }
        EXPECT_EQ(actual, ReadFile(goldenPath)) << "setup script " << script << " against " << goldenPath;
    }

    // The line of a run whose response file gives no access password (nor
    // --password-stdin): which one the script gets, never the password.
    std::string PasswordNote(const std::string& from) const {
        return (root.path() / "run.rsp").string() +
               ": no AccessPassword and no --password-stdin: the setup script gets " + from + "\n";
    }

    // The summary as the response-file mode writes it to standard output.
    static std::string Summary(const std::string& outputDirText, const std::string& scriptName) {
        return "Loadwright Scripts Created: SCHEMAGEN created the following Loadwright script files in " +
               Upper(outputDirText) + "\n\n" + scriptName + "\n";
    }

    TempDir root;
    std::map<std::string, std::string> env;
    // Left out: start-up ends with the message of a malformed command line.
    std::optional<std::string> secondArgument = "/S";

private:
    using Stamp = std::pair<std::uintmax_t, fs::file_time_type>;
    std::map<std::string, Stamp> Snapshot() const {
        std::map<std::string, Stamp> files;
        for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), root.path()).string();
            if (relative == "run.rsp") continue;
            files[relative] = {entry.file_size(), entry.last_write_time()};
        }
        return files;
    }

    std::map<std::string, Stamp> before_;
};

}  // namespace schemagen::testing
