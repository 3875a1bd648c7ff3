// schemagen.exe's response-file mode under Windows (Wine in the build): a
// copy of the sample CD named by Windows paths, the platform from the tool
// set's key in the real registry, which the tests write and remove.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app/SchemagenRun.h"
#include "tests/app/ScriptTexts.h"
#include "tests/app/win32/WindowsCdFixture.h"
#include "tests/support/win32/TestConsole.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::Lower;
using testing::ProgramResult;
using testing::ReadFile;

// The run-time library writes standard output in text mode: CR LF.
std::string InTextMode(const std::string& text) {
    return testing::ReplaceAll(text, "\n", "\r\n");
}

class WindowsResponseMode : public ::testing::Test, public testing::WindowsCdFixture {
protected:
    // schemagen.exe "<cd>\setup\setup.inf" /S --response <file>, then the options.
    testing::ProgramRun ResponseRun(const std::string& response, const std::vector<std::string>& more = {},
                                    const std::string& input = "") {
        std::vector<std::string> arguments{(Cd() / "setup" / "setup.inf").string(), "/S", "--response",
                                           root.Write("run.rsp", response).string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return testing::SchemagenRun(arguments, env, input);
    }
    ProgramResult RunResponse(const std::string& response, const std::vector<std::string>& more = {},
                              const std::string& input = "") {
        return testing::RunSchemagen(ResponseRun(response, more, input));
    }

    // The sample's response file without its platform: the key gives it.
    std::string SampleWithoutPlatform() const {
        std::string text = ReadFile(Cd() / "setup" / "oracle-demo.rsp");
        const std::size_t line = text.find("Platform=");
        text.erase(line, text.find('\n', line) + 1 - line);
        return text;
    }

    // The setup script in the form of the POSIX build's golden files: the
    // CD's data folder and the temporary folder as @DATA@ and @TEMP@ (in the
    // lower case the window turns folders to), their backslashes as slashes,
    // the date line as <date and time>.
    std::string AsGolden(std::string script) const {
        for (const auto& [folder, token] :
             {std::pair{Lower((Cd() / "data").string()) + "\\", std::string("@DATA@/")},
              std::pair{Lower(Temp().string()) + "\\", std::string("@TEMP@/")}}) {
            script = testing::ReplaceAll(std::move(script), folder, token);
        }
        return testing::WithoutDate(std::move(script));
    }
};

TEST_F(WindowsResponseMode, WritesTheSampleScriptOfThePosixBuildWithThePlatformFromTheRegistry) {
    ASSERT_TRUE(InstallToolSet({{L"DBType", {REG_SZ, L"ORACLE"}}, {L"DBName", {REG_SZ, L"HRDEMO"}}}));
    const ProgramResult run = RunResponse(SampleWithoutPlatform(), {"--password-stdin"}, "Demo-Pass\n");

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              InTextMode("Loadwright Scripts Created: SCHEMAGEN created the following Loadwright script "
                         "files in " +
                         testing::Upper((Cd() / "scripts").string()) + "\n\nHRDMOORA.LWS\n"));
    const std::string script = ReadFile(Cd() / "scripts" / "HRDMOORA.LWS");
    // The POSIX build names each data file in the case the CD holds it, which
    // only a file system that tells case apart needs; this one names it as
    // the script forms it.
    std::string golden = ReadFile(fs::path(SCHEMAGEN_SOURCE_DIR) / "tests/data/app/sample-oracle-demo.LWS");
    constexpr std::string_view kInput = "set input @DATA@/";
    for (std::size_t at = golden.find(kInput); at != std::string::npos; at = golden.find(kInput, at)) {
        at += kInput.size();
        const std::size_t end = golden.find(';', at);
        golden.replace(at, end - at, Lower(golden.substr(at, end - at)));
    }
    EXPECT_EQ(AsGolden(script), golden);
    EXPECT_EQ(script.find("Demo-Pass"), std::string::npos) << "typed into the Oracle field, it is upper case";
}

// Without the key, or with a value that is no plain string, the platform
// dialog asks, and a response file without Platform= cannot answer it.
TEST_F(WindowsResponseMode, AKeyWithoutAPlainStringGivesNoPlatform) {
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "an expandable string" : "no key");
        if (installed) {
            ASSERT_TRUE(InstallToolSet({{L"DBType", {REG_EXPAND_SZ, L"ORACLE"}}}));
        }
        const ProgramResult run = RunResponse(SampleWithoutPlatform(), {"--password-stdin"}, "Demo-Pass\n");
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_THAT(run.err, HasSubstr("Platform"));
        EXPECT_FALSE(fs::exists(Cd() / "scripts" / "HRDMOORA.LWS"));
    }
}

// The script is text in the ANSI code page (1252 under Wine): a character it
// holds is written as its byte there; one it has not is refused, naming the
// field, and nothing is written.
TEST_F(WindowsResponseMode, WritesTheCodePagesBytesAndRefusesWhatItCannotHold) {
    ASSERT_EQ(::GetACP(), 1252U) << "the test's characters are chosen for code page 1252";
    ASSERT_TRUE(InstallToolSet({{L"DBType", {REG_SZ, L"INFORMIX"}}}));
    const std::string setup =
        "[Setup]\nApplications=PY-ENG\nMergeDbFiles=0\n[Parameters]\nAccessPassword=x\n";

    ProgramResult run = RunResponse(setup + "ConnectId=Jos\xC3\xA9\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string script = ReadFile(Cd() / "scripts" / "HRDMOINF.LWS");
    EXPECT_THAT(script, HasSubstr("Jos\xE9"));
    EXPECT_EQ(script.find("Jos\xC3\xA9"), std::string::npos) << "not UTF-8";

    fs::remove(Cd() / "scripts" / "HRDMOINF.LWS");
    run = RunResponse(setup + "ConnectId=\xCE\xA9mega\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("The Connect ID field holds a character that the system's code page"));
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(Cd() / "scripts" / "HRDMOINF.LWS"));
}

// A start path with a blank is replaced by its short form, so that no folder
// the script names holds one.
TEST_F(WindowsResponseMode, TakesTheShortFormOfAStartPathWithABlank) {
    const std::string response = SampleWithoutPlatform();
    const fs::path spaced = root.path() / "product cd";
    fs::rename(Cd(), spaced);
    ASSERT_TRUE(InstallToolSet({{L"DBType", {REG_SZ, L"ORACLE"}}}));
    const std::vector<std::string> arguments{(spaced / "setup" / "setup.inf").string(), "/S", "--response",
                                             root.Write("run.rsp", response).string(), "--password-stdin"};
    const ProgramResult run = testing::RunSchemagen(arguments, env, "Demo-Pass\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string script = ReadFile(spaced / "scripts" / "HRDMOORA.LWS");
    for (std::size_t at = script.find("set input "); at != std::string::npos;
         at = script.find("set input ", at + 1)) {
        const std::string line = script.substr(at, script.find('\r', at) - at);
        EXPECT_EQ(line.find(' ', 10), std::string::npos) << line;
    }
}

// The merge through ztdfm.exe on the CD, which the run registers with
// /RegisterOnly and the system starts as the automation server; its end comes
// as its click on the hidden btnDAT. The registration is the machine's, so
// every case starts without one and leaves none.
class WindowsResponseMerge : public WindowsResponseMode {
protected:
    void SetUp() override {
        ForgetMergeClass();
        ASSERT_TRUE(InstallToolSet({{L"DBType", {REG_SZ, L"ORACLE"}}}));
    }
    void TearDown() override { ForgetMergeClass(); }

    static constexpr const char* kMergeResponse =
        "[Setup]\nPlatform=ORACLE\nKind=Demo\nApplications=PY-FRA,PY-ENG\nMergeDbFiles=1\n"
        "[Parameters]\nAccessPassword=x\n";
    ProgramResult RunMerge(const std::vector<std::string>& more = {}) {
        return RunResponse(kMergeResponse, more);
    }

    static std::string Lines(const std::string& text) { return testing::ReplaceAll(text, "\r\n", "\n"); }

    std::string Summary() const {
        return InTextMode(
            "Loadwright Scripts Created: SCHEMAGEN created the following Loadwright script "
            "files in " +
            testing::Upper((Cd() / "scripts").string()) + "\n\nHRDMOORA.LWS\n");
    }
};

TEST_F(WindowsResponseMerge, MergesThroughTheRegisteredServerAndSumsUpAfterItsClick) {
    PlaceMergeProgram();
    env["ZTDFM_DELAY_MS"] = "300";
    const ProgramResult run = RunMerge();

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(Lines(run.err),
                ::testing::MatchesRegex("schemagen: waiting for the DB Merger to report the end of "
                                        "the merge \\(at most 600 seconds, --merge-timeout\\)\n"
                                        "schemagen: the wait for the DB Merger ended after \\d+ "
                                        "seconds?\n"));
    EXPECT_EQ(run.out, Summary());
    const fs::path data = Cd() / "data";
    EXPECT_EQ(ReadFile(data / "HRFRAD.DB"),
              ReadFile(data / "HRFRAD1.DB") + ReadFile(data / "PYFRAD1.DB") + ReadFile(data / "PYFRAD2.DB"));
    EXPECT_THAT(ReadFile(Temp() / "dbmerge.log"), HasSubstr("The merge is complete"));
}

// Without the server's click there is no summary: the wait ends at its limit
// and says so.
TEST_F(WindowsResponseMerge, AMergeThatNeverReportsItsEndGivesNoSummary) {
    PlaceMergeProgram();
    env["ZTDFM_NEVER_COMPLETE"] = "1";
    const ProgramResult run = RunMerge({"--merge-timeout", "1"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(Lines(run.err),
                HasSubstr("schemagen: the DB Merger did not report the end of the merge within 1 second"));
    EXPECT_TRUE(fs::exists(Cd() / "scripts" / "HRDMOORA.LWS"));
}

TEST_F(WindowsResponseMerge, AServerThatCannotRegisterLeavesTheClassUnregistered) {
    PlaceMergeProgram();
    env["ZTDFM_FAIL"] = "RegisterOnly";
    const ProgramResult run = RunMerge();

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(Lines(run.err), HasSubstr("Zentrik Database Setup: Error : 1001\nStarting DB Merger\n"
                                          "The automation class ZTDFM.Document is not registered"));
}

TEST_F(WindowsResponseMerge, AServerMissingOnTheCdCannotStart) {
    const ProgramResult run = RunMerge();

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string err = Lines(run.err);
    EXPECT_THAT(err, HasSubstr("Zentrik Database Setup: Error : 1001\nStarting DB Merger\n"));
    EXPECT_THAT(err, HasSubstr("The CD's DB Merger belongs there: run with /RegisterOnly"));
    EXPECT_TRUE(fs::exists(Cd() / "scripts" / "HRDMOORA.LWS"));
}

// Every key and value below a key of the registry: its path, then each
// value's name, type and bytes.
std::map<std::wstring, std::string> RegistryTree(HKEY root, const std::wstring& path) {
    std::map<std::wstring, std::string> tree;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return tree;
    tree[path] = "key";
    std::vector<std::wstring> subKeys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameSize = 16384;
        DWORD type = 0;
        std::vector<BYTE> data(1 << 16);
        auto dataSize = static_cast<DWORD>(data.size());
        const LONG read = ::RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data.data(), &dataSize);
        if (read != ERROR_SUCCESS) break;
        tree[path + L"\\:" + name] =
            std::to_string(type) + " " + std::string(data.begin(), data.begin() + dataSize);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameSize = 256;
        if (::RegEnumKeyExW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subKeys.emplace_back(name);
    }
    ::RegCloseKey(key);
    for (const std::wstring& sub : subKeys) tree.merge(RegistryTree(root, path + L"\\" + sub));
    return tree;
}

// What a run may write of the registry: the user's software, the machine's
// classes; less Wine's own settings, which the windows of tests running
// beside this one change.
std::map<std::wstring, std::string> RegistryNow() {
    std::map<std::wstring, std::string> now = RegistryTree(HKEY_CURRENT_USER, L"Software");
    std::erase_if(now, [](const auto& entry) { return entry.first.starts_with(L"Software\\Wine\\"); });
    for (auto& [path, value] : RegistryTree(HKEY_LOCAL_MACHINE, L"Software\\Classes"))
        now[L"HKLM\\" + path] = std::move(value);
    return now;
}

// Every file and folder below a folder, with the files' content.
std::map<std::string, std::string> FolderTree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        tree[fs::relative(entry.path(), root).string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : "";
    return tree;
}

// The names whose entries differ between two trees.
template <typename Key>
std::vector<Key> Changed(const std::map<Key, std::string>& before, const std::map<Key, std::string>& after) {
    std::vector<Key> changed;
    for (const auto& [name, value] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != value) changed.push_back(name);
    }
    for (const auto& [name, value] : after) {
        if (!before.contains(name)) changed.push_back(name);
    }
    return changed;
}

// The merge class's registration before --check.
enum class Registered { None, TheCdsProgram, AnotherProgram, NotAProgram };

struct MergeCheckCase {
    const char* name;
    Registered registered;
    int status;
};

void PrintTo(const MergeCheckCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsMergeCheck : public WindowsResponseMerge, public ::testing::WithParamInterface<MergeCheckCase> {
protected:
    // ztdfm.exe /RegisterOnly, as a run starts it.
    static void Register(const fs::path& program) {
        const ProgramResult registered =
            testing::RunProgram({.program = program.string(), .arguments = {"/RegisterOnly"}});
        ASSERT_EQ(registered.status, 0) << registered;
    }
};

// --check with Merge DB Files writes nothing, the registry included, where
// the run would register the CD's DB Merger: it drives the DB Merger only
// when the registry names the CD's own already, and otherwise says that the
// system can start it and what the registry names now. It ends as the run.
TEST_P(WindowsMergeCheck, LeavesTheRegistryAndTheFoldersAsTheyWereAndEndsAsTheRun) {
    const MergeCheckCase& c = GetParam();
    PlaceMergeProgram();
    const fs::path other = root.path() / "elsewhere" / "ztdfm.exe";
    switch (c.registered) {
        case Registered::TheCdsProgram:
            Register(MergeProgram());
            break;
        case Registered::AnotherProgram:
            fs::create_directories(other.parent_path());
            fs::copy_file(ZTDFM_PATH, other);
            Register(other);
            break;
        case Registered::NotAProgram:
            root.Write("cd/bin/client/winx86/ztdfm.exe", "not a program\r\n");
            break;
        case Registered::None:
            break;
    }
    ASSERT_FALSE(HasFailure());

    // The run's response file is there before, as every run writes it anew.
    root.Write("run.rsp", kMergeResponse);
    const auto registryBefore = RegistryNow();
    const auto foldersBefore = FolderTree(root.path());
    // What the snapshot holds: the tool set's key, and the class where a run registers it.
    ASSERT_TRUE(registryBefore.contains(std::wstring(kToolSetKey) + L"\\:DBType"));
    EXPECT_EQ(registryBefore.contains(L"HKLM\\Software\\Classes\\ZTDFM.Document\\CLSID\\:"),
              c.registered == Registered::TheCdsProgram || c.registered == Registered::AnotherProgram);
    const ProgramResult checked = RunMerge({"--check"});
    EXPECT_THAT(Changed(registryBefore, RegistryNow()), ::testing::IsEmpty())
        << "--check changed the registry";
    EXPECT_THAT(Changed(foldersBefore, FolderTree(root.path())), ::testing::IsEmpty())
        << "--check changed a folder";

    const ProgramResult run = RunMerge();
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(checked.status, run.status) << checked.err;
    EXPECT_EQ(Lines(checked.err), testing::WithoutMergeWait(Lines(run.err)));

    const std::string report = Lower(Lines(checked.out));
    if (c.status != 0) {
        EXPECT_THAT(Lower(checked.err), HasSubstr(Lower("Cannot start " + MergeProgram().string())));
        EXPECT_EQ(report.find("== merge a run would start"), std::string::npos);
        return;
    }
    const std::string merge = Lower("== merge a run would start: the DB Merger " + MergeProgram().string());
    const std::string param =
        Lower(" with the parameter file " + (Temp() / "datfiles.txt").string() + ", 2 merged data files\n");
    if (c.registered == Registered::TheCdsProgram) {
        EXPECT_THAT(report, HasSubstr(merge + " (it started and answered)" + param));
        EXPECT_THAT(report, ::testing::Not(HasSubstr("it was not started")));
    } else {
        EXPECT_THAT(report, HasSubstr(merge + " (the system can start it)" + param));
        EXPECT_THAT(report,
                    HasSubstr(Lower(
                        "== it was not started: its class ZTDFM.Document comes only through the "
                        "registry, which a run has it write with /RegisterOnly and --check leaves as "
                        "it is; the class is " +
                        (c.registered == Registered::AnotherProgram ? "registered now for " + other.string()
                                                                    : std::string("not registered now")) +
                        "\n")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsMergeCheck,
    ::testing::Values(MergeCheckCase{"NotRegistered", Registered::None, 0},
                      MergeCheckCase{"RegisteredForTheCdsProgram", Registered::TheCdsProgram, 0},
                      MergeCheckCase{"RegisteredForAnotherProgram", Registered::AnotherProgram, 0},
                      // The system refuses to start it, as the run's
                      // /RegisterOnly start finds.
                      MergeCheckCase{"NotAProgram", Registered::NotAProgram, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsResponseMode, EndsAtOnceWithoutATemporaryFolder) {
    env = {{"APPDATA", (root.path() / "appdata").string()}};
    const ProgramResult run = RunResponse(SampleWithoutPlatform());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, InTextMode("Zentrik Database Setup: Error - TEMP Environment Varible not set.\n"
                                  "Please correct this and run SETUP again.\n"));
}

// Started in a console window, its messages and its summary show there
// each character of their UTF-8 text, whatever the console's code page
// (redirected, they stay UTF-8, as above).
TEST_F(WindowsResponseMode, ShowsItsMessagesAndSummaryOnTheConsoleInEveryCharacter) {
    ASSERT_TRUE(InstallToolSet({{L"DBType", {REG_SZ, L"ORACLE"}}}));
    {
        const testing::TestConsole console;
        ASSERT_NE(console.Buffer(), nullptr) << "no console of the test's own (under Wine: no display?)";
        testing::ProgramRun run = ResponseRun("[Setup]\nApplications=ZZ-\xC3\x89NG\n");
        run.consoleBuffer = console.Buffer();
        EXPECT_EQ(testing::RunSchemagen(run).status, 2);
        EXPECT_THAT(console.Rows(0, 4),
                    HasSubstr(L"Applications: 'ZZ-\u00C9NG' is not an application entry"));
    }
    const testing::TestConsole console;
    testing::ProgramRun run = ResponseRun(SampleWithoutPlatform(), {"--password-stdin"}, "Demo-Pass\n");
    run.consoleBuffer = console.Buffer();
    EXPECT_EQ(testing::RunSchemagen(run).status, 0);
    const std::wstring shown = console.Rows(0, 6);
    EXPECT_THAT(shown, HasSubstr(L"Loadwright Scripts Created: SCHEMAGEN created"));
    EXPECT_THAT(shown, ::testing::EndsWith(L"HRDMOORA.LWS"));
}

}  // namespace
}  // namespace schemagen
