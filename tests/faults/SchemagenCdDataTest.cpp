// What the CD and the machine hand schemagen, on real runs of the built
// program in the response-file mode: files read by path that are there but
// cannot be read (taken for empty ones, they changed the script without a
// word), a data folder that cannot be listed (taken for an empty one),
// names and product code values from the CD that would reach paths,
// unquoted script lines and the terminal, and an applications list longer
// than the window can ever hold.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>

#include <chrono>
#include <functional>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kTitle = "Zentrik Database Setup: ";
constexpr const char* kRunSetupAgain = "\nPlease correct this and run SETUP again.\n";

class SchemagenCdData : public ::testing::Test, public SchemagenOnCd {
protected:
    ProgramResult Run(const std::string& response, const std::optional<Account>& account = std::nullopt,
                      const std::vector<std::string>& more = {}) const {
        ProgramRun run = ResponseRun(response);
        run.arguments.insert(run.arguments.end(), more.begin(), more.end());
        run.account = account;
        run.hangLimit = std::chrono::seconds(60);
        return RunProgram(run);
    }

    // The folders a run writes into handed to the ordinary user (root reads
    // any file, so a permission case runs as 'nobody').
    Account OrdinaryUser() const {
        return OrdinaryUserFor(SCHEMAGEN_PATH, {"--version"}, {Out(), Temp(), Home()}, true);
    }

    // Nothing was written: no script in the output folder, no file beside it.
    void ExpectNothingWritten() const {
        EXPECT_THAT(Listing(Out()), IsEmpty());
        EXPECT_THAT(Listing(cdScratch_.path()), Not(::testing::Contains(HasSubstr(".LWS"))));
    }

    // The sample's response run ends its start with the sentence and the
    // line that asks to run SETUP again: status 1, nothing written.
    void ExpectTheStartEndsSaying(const std::string& sentence,
                                  const std::optional<Account>& account = std::nullopt) const {
        const ProgramResult result = Run(SetupSection() + "[Parameters]\nDatabaseName=HRDMO\n", account);
        EXPECT_FALSE(result.hung) << result;
        EXPECT_EQ(result.status, 1) << result;
        EXPECT_EQ(result.err, kTitle + sentence + kRunSetupAgain);
        EXPECT_EQ(result.out, "");
        ExpectNothingWritten();
    }
};

// --- Files read by path that are there but cannot be read ----------------

enum class StartFile { ProductCodes, Settings, Registry };
enum class Damage { NoPermission, Folder, Fifo, OverTheLimit, IoError };

struct UnreadableCase {
    std::string name;
    StartFile file;
    Damage damage;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenUnreadableFile : public SchemagenCdData, public ::testing::WithParamInterface<UnreadableCase> {
protected:
    fs::path PathOf(StartFile file) const {
        switch (file) {
            case StartFile::ProductCodes:
                return Cd() / "setup/dbcodes.inf";
            case StartFile::Settings:
                return Home() / "config/zentrik/schemagen.ini";  // found through XDG_CONFIG_HOME
            case StartFile::Registry:
                return RegistryFile();
        }
        return {};
    }
    static std::string WhatOf(StartFile file) {
        switch (file) {
            case StartFile::ProductCodes:
                return "product code file";
            case StartFile::Settings:
                return "settings file";
            case StartFile::Registry:
                return "registry file";
        }
        return {};
    }
    // A good file of its kind, for the damages that keep the content.
    static std::string GoodContent(StartFile file) {
        switch (file) {
            case StartFile::ProductCodes:
                return "[dbcodes]\nHR=Human Resources,HR\nPY=Payroll,HR\n";
            case StartFile::Settings:
                return "[Operator]\nPasswordValue=1234567812345678\n";
            case StartFile::Registry:
                return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]"
                       "\r\n"
                       "\"DBType\"=\"ORACLE\"\r\n";
        }
        return {};
    }
    // Damages the file; the reason the run must give.
    static std::string Damaged(const fs::path& path, StartFile file, Damage damage) {
        fs::create_directories(path.parent_path());
        fs::remove(path);
        switch (damage) {
            case Damage::NoPermission:
                WriteFile(path, GoodContent(file));
                fs::permissions(path, fs::perms::none);
                return "Permission denied";
            case Damage::Folder:
                fs::create_directory(path);
                return "it is a folder, not a regular file";
            case Damage::Fifo:
                EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
                return "it is a FIFO, not a regular file";
            case Damage::OverTheLimit:
                WriteFile(path, GoodContent(file));
                fs::resize_file(path, 64u * 1024 * 1024 + 1);  // sparse
                return "it is larger than 64 MiB";
            case Damage::IoError:
                // The program's own memory from address 0: a regular file whose read fails.
                fs::create_symlink("/proc/self/mem", path);
                return "Input/output error";
        }
        return {};
    }
};

// Sound: start-up ends with a message that names the file and the reason,
// status 1, and nothing is written. Taken for an empty file, an unreadable
// product code file dropped every base product (PYDMOORA.LWS in place of
// HRDMOORA.LWS), an unreadable settings file put the built-in passwords in,
// and an unreadable registry file lost the tool set's platform and database
// name; each with status 0.
TEST_P(SchemagenUnreadableFile, EndsTheStartNamingTheFileAndTheReason) {
    const UnreadableCase& c = GetParam();
    const fs::path path = PathOf(c.file);
    const std::string reason = Damaged(path, c.file, c.damage);
    std::optional<Account> account;
    if (c.damage == Damage::NoPermission) account = OrdinaryUser();
    ExpectTheStartEndsSaying(
        "The " + WhatOf(c.file) + " " + path.string() + " cannot be read: " + reason + ".", account);
}

std::vector<UnreadableCase> UnreadableCases() {
    const std::pair<const char*, StartFile> files[] = {{"ProductCodes", StartFile::ProductCodes},
                                                       {"Settings", StartFile::Settings},
                                                       {"Registry", StartFile::Registry}};
    const std::pair<const char*, Damage> damages[] = {{"NoPermission", Damage::NoPermission},
                                                      {"Folder", Damage::Folder},
                                                      {"Fifo", Damage::Fifo},
                                                      {"OverTheLimit", Damage::OverTheLimit},
                                                      {"IoError", Damage::IoError}};
    std::vector<UnreadableCase> cases;
    for (const auto& [fileName, file] : files) {
        for (const auto& [damageName, damage] : damages) {
            cases.push_back({std::string(fileName) + damageName, file, damage});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenUnreadableFile, ::testing::ValuesIn(UnreadableCases()),
                         [](const auto& info) { return info.param.name; });

struct UnlistableCase {
    std::string name;
    std::function<void(const fs::path& data)> damage;
    std::string reason;
    bool asOrdinaryUser = false;
};

void PrintTo(const UnlistableCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenUnlistableData : public SchemagenCdData,
                                public ::testing::WithParamInterface<UnlistableCase> {};

// Sound: a data folder that is there but cannot be listed ends the start
// with a message that names it and the reason, status 1, nothing written.
// Taken for an empty folder, it gave an empty applications list and the
// refusal that the folder "holds no Demo data file" (status 2), as if the CD
// had no applications.
TEST_P(SchemagenUnlistableData, EndsTheStartNamingTheFolderAndTheReason) {
    const UnlistableCase& c = GetParam();
    const fs::path data = Cd() / "data";
    c.damage(data);
    std::optional<Account> account;
    if (c.asOrdinaryUser) account = OrdinaryUser();
    ExpectTheStartEndsSaying("The data folder " + data.string() + " cannot be listed: " + c.reason + ".",
                             account);
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenUnlistableData,
                         ::testing::Values(
                             // It may be entered, so its files could be opened by name, but not read.
                             UnlistableCase{"MayNotBeRead",
                                            [](const fs::path& data) {
                                                fs::permissions(data, static_cast<fs::perms>(0311));
                                            },
                                            "Permission denied", true},
                             UnlistableCase{"LinkThatLeadsToItself",
                                            [](const fs::path& data) {
                                                fs::remove_all(data);
                                                fs::create_symlink("data", data);
                                            },
                                            "Too many levels of symbolic links"}),
                         [](const auto& info) { return info.param.name; });

// The path a system call of a held program names, read from its memory.
std::string PathArgument(pid_t pid, std::uint64_t address) {
    std::ifstream memory("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
    memory.seekg(static_cast<std::streamoff>(address));
    std::string path;
    for (char c; path.size() < 4096 && memory.get(c) && c != '\0';) path += c;
    return path;
}

// Sound: Create Scripts reads the product code file again, and one that
// cannot be read by then ends the command with the message, status 1,
// nothing written. (Taken for an empty file, it wrote PYDMOORA.LWS with
// status 0.) The run is held under ptrace as it opens the file the second
// time, and the file is replaced by a folder there.
TEST_F(SchemagenCdData, AProductCodeFileUnreadableAtCreateScriptsEndsTheCommand) {
    const fs::path codes = Cd() / "setup/dbcodes.inf";
    TracedProgram run(ResponseRun(SetupSection() + "[Parameters]\nDatabaseName=HRDMO\n"),
                      cdScratch_.path() / "stdout", cdScratch_.path() / "stderr");
    int opens = 0;
    ASSERT_TRUE(run.RunUntil([&](pid_t pid, const __ptrace_syscall_info& call) {
        if (call.entry.nr != SYS_openat || PathArgument(pid, call.entry.args[1]) != codes.string())
            return false;
        return ++opens == 2;
    })) << "the run did not open the product code file twice: "
        << ReadFile(cdScratch_.path() / "stderr");
    fs::remove(codes);
    fs::create_directory(codes);
    const int status = run.Release();

    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(cdScratch_.path() / "stderr"),
              kTitle + ("The product code file " + codes.string() +
                        " cannot be read: it is a folder, not a regular file.\n"));
    EXPECT_EQ(ReadFile(cdScratch_.path() / "stdout"), "");
    ExpectNothingWritten();
}

// Sound: a merge whose registration is there but cannot be read says so and
// what is there, instead of calling the class not registered.
struct RegistrationCase {
    std::string name;
    std::function<std::string(const fs::path& folder)> damage;  // the reason
    const char* readAs;                                         // the name in the message
    bool asOrdinaryUser = false;
};

void PrintTo(const RegistrationCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenRegistration : public SchemagenCdData,
                              public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(SchemagenRegistration, ThatCannotBeReadIsNamedWithTheReason) {
    const RegistrationCase& c = GetParam();
    const fs::path folder = Home() / "data/zentrik/automation";
    fs::create_directories(folder);
    const std::string reason = c.damage(folder);
    // A merge program that starts and registers nothing, so that the run
    // goes on to read the damaged registration.
    const fs::path program = Cd() / "bin/client/winx86/ztdfm.exe";
    fs::create_directories(program.parent_path());
    WriteFile(program, "#!/bin/sh\nexit 0\n");
    fs::permissions(program, fs::perms(0755));
    std::optional<Account> account;
    if (c.asOrdinaryUser) account = OrdinaryUser();

    const ProgramResult result = Run(SetupSection("ORACLE", "PY-ENG", true), account);

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_THAT(result.err, HasSubstr("Error : 1001\nStarting DB Merger\nThe registration " +
                                      (folder / c.readAs).string() + " cannot be read: " + reason + ".\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenRegistration,
    ::testing::Values(RegistrationCase{"Folder",
                                       [](const fs::path& folder) {
                                           fs::create_directory(folder / "ZTDFM.Document.ini");
                                           return "it is a folder, not a regular file";
                                       },
                                       "ZTDFM.Document.ini"},
                      RegistrationCase{"FolderUnderAnotherCase",
                                       [](const fs::path& folder) {
                                           fs::create_directory(folder / "ztdfm.document.ini");
                                           return "it is a folder, not a regular file";
                                       },
                                       "ztdfm.document.ini"},
                      RegistrationCase{"Fifo",
                                       [](const fs::path& folder) {
                                           EXPECT_EQ(::mkfifo((folder / "ZTDFM.Document.ini").c_str(), 0644),
                                                     0);
                                           return "it is a FIFO, not a regular file";
                                       },
                                       "ZTDFM.Document.ini"},
                      // Not under the exact name, and the folder may be entered but not
                      // listed: whether it is there under another case cannot be known.
                      RegistrationCase{"FolderThatCannotBeListed",
                                       [](const fs::path& folder) {
                                           WriteFile(folder / "ztdfm.document.ini", "[Automation]\n");
                                           fs::permissions(folder,
                                                           fs::perms::owner_write | fs::perms::owner_exec);
                                           return "its folder cannot be listed: Permission denied";
                                       },
                                       "ZTDFM.Document.ini", true}),
    [](const auto& info) { return info.param.name; });

// --- Names and values taken from the CD ---------------------------------

struct DataNameCase {
    std::string name;
    std::string prefix;  // the first five bytes of the data file's name
};

void PrintTo(const DataNameCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenDataName : public SchemagenCdData, public ::testing::WithParamInterface<DataNameCase> {};

// Sound: a data file whose product code or language is not letters and
// digits names no application. Add All adds nothing, and the refusal says
// why the list is empty; status 2, nothing written. Listed, such a name went
// into the setup script's own name and its unquoted set log and set input
// lines (a line feed ended a line, a semicolon a statement).
TEST_P(SchemagenDataName, IsNoApplication) {
    const DataNameCase& c = GetParam();
    fs::remove_all(Cd() / "data");
    WriteFile(Cd() / "data" / (c.prefix + "D1.DB"), "data");
    // Its input script, so that nothing but the name stops a run.
    fs::copy_file(Cd() / "scripts/PYENGD.LWS", Cd() / "scripts" / (c.prefix + "D.LWS"));

    const ProgramResult result = Run(SetupSection("ORACLE", "*"));

    EXPECT_EQ(result.status, 2) << result;
    EXPECT_EQ(
        result.err,
        (cdScratch_.path() / "run.rsp").string() +
            ": Applications=* added nothing: the applications list (Kind=Demo) is empty: the data folder "
            "searched, " +
            (Cd() / "data").string() +
            ", holds no application's data file, only 1 data file (?????D*.DB) whose name does not begin "
            "with a product code and a language code of letters and digits (such as HRENG), so it names no "
            "application\n");
    EXPECT_EQ(result.out, "");
    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenDataName,
                         ::testing::Values(DataNameCase{"Semicolon", "Z;ENG"},
                                           DataNameCase{"Apostrophe", "Z'ENG"},
                                           DataNameCase{"LineFeed", "Z\nENG"},
                                           DataNameCase{"Escape",
                                                        "\x1B"
                                                        "ZENG"},
                                           DataNameCase{"Blank", "ZZ EN"}, DataNameCase{"Dots", "..ENG"},
                                           DataNameCase{"Utf8Letter", "Z\xC3\xA9NG"}),
                         [](const auto& info) { return info.param.name; });

struct CodeValueCase {
    std::string name;
    std::string value;   // the value of PY in dbcodes.inf
    std::string base;    // its base product, for the input script a run would read; "" none
    std::string reason;  // what the refusal says after the key
};

void PrintTo(const CodeValueCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenCodeValue : public SchemagenCdData, public ::testing::WithParamInterface<CodeValueCase> {};

// Sound: a base product that is no plain code, or a display name with a
// control character, is refused at start-up with the file and the key;
// status 1, nothing written anywhere. Taken, a base product of ../X put the
// setup script beside the output folder (XDMOORA.LWS) and read the input
// script from outside the CD's scripts folder.
TEST_P(SchemagenCodeValue, IsRefusedNamingTheFileAndTheKey) {
    const CodeValueCase& c = GetParam();
    WriteFile(Cd() / "setup/dbcodes.inf", "[dbcodes]\nHR=Human Resources,HR\nPY=" + c.value + "\n");
    if (!c.base.empty()) {
        // The input script the base product's entry leads to (its first two
        // characters are taken as its code), so that the name alone decides.
        WriteFile(Cd() / "scripts" / (c.base.substr(0, 2) + "ENGD.LWS"),
                  ReadFile(Cd() / "scripts/HRENGD.LWS"));
    }

    ExpectTheStartEndsSaying("The product code file " + (Cd() / "setup/dbcodes.inf").string() +
                             " cannot be used: the " + c.reason + ".");
}

const std::string kNoCode =
    "base product of PY (the second field of its value) is no product code of two letters or digits";

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenCodeValue,
    ::testing::Values(CodeValueCase{"PathAsBase", "Payroll,../X", "../X", kNoCode},
                      CodeValueCase{"SemicolonInBase", "Payroll,X;Y", "X;Y", kNoCode},
                      CodeValueCase{"ApostropheInBase", "Payroll,X'Y", "X'Y", kNoCode},
                      CodeValueCase{"EscapeInBase", "Payroll,X\x1BY", "X\x1BY", kNoCode},
                      CodeValueCase{"BlankInBase", "Payroll,X Y", "X Y", kNoCode},
                      // Its entry would be XY-ENG: XY's input script under the product line XYZ.
                      CodeValueCase{"ThreeLetterBase", "Payroll,XYZ", "XYZ", kNoCode},
                      CodeValueCase{
                          "EscapeInDisplayName", "Pay\x1B[2Jroll,HR", "",
                          "display name of PY (the first field of its value) holds a control character "
                          "(code 27)"}),
    [](const auto& info) { return info.param.name; });

// What a run printed holds no control character but the line feed.
void ExpectNoControlCharacter(const std::string& printed, const char* stream) {
    for (const char c : printed) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F))
            << stream << " holds the byte " << static_cast<int>(byte) << ": " << printed;
    }
}

struct TerminalCase {
    std::string name;
    std::vector<std::string> more;  // options
    int status;
    bool onStandardOutput;  // where the CD's folder name shows
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenTerminal : public SchemagenCdData, public ::testing::WithParamInterface<TerminalCase> {};

// Sound: the CD's folder name (which the mount point takes from the disc's
// label) reaches the summary, --check's report and the refusals; an escape
// sequence in it is shown as \x1B, never sent to the terminal.
TEST_P(SchemagenTerminal, ShowsNoByteOfTheCdAsAControlCharacter) {
    const TerminalCase& c = GetParam();
    const fs::path cd = cdScratch_.path() / "cd\x1B[2J\x07";
    fs::rename(Cd(), cd);
    if (c.status == 2) fs::remove_all(cd / "data");
    ProgramRun run = ResponseRun("[Setup]\nPlatform=ORACLE\nApplications=PY-ENG\nMergeDbFiles=0\n");
    run.arguments.front() = (cd / "setup/setup.inf").string();
    run.arguments.insert(run.arguments.end(), c.more.begin(), c.more.end());

    const ProgramResult result = RunProgram(run);

    EXPECT_EQ(result.status, c.status) << result;
    ExpectNoControlCharacter(result.out, "standard output");
    ExpectNoControlCharacter(result.err, "standard error");
    EXPECT_THAT(c.onStandardOutput ? result.out : result.err, HasSubstr("\\x1B[2J\\x07"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenTerminal,
    ::testing::Values(
        // The script goes to the CD's scripts folder, which the summary names in upper case.
        TerminalCase{"Summary", {}, 0, true}, TerminalCase{"CheckReport", {"--check"}, 0, true},
        TerminalCase{"EmptyListRefusal", {}, 2, false}),
    [](const auto& info) { return info.param.name; });

// --- The length of the applications list ---------------------------------

// The n-th application entry of a long list, all different: XX-XXX of letters and digits.
std::string NthEntry(std::size_t n) {
    static constexpr char kSigns[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string entry = "AA-AAA";
    for (const std::size_t at : {5u, 4u, 3u, 1u, 0u}) {
        entry[at] = kSigns[n % 36];
        n /= 36;
    }
    return entry;
}

struct ListLengthCase {
    std::string name;
    std::size_t entries;
};

void PrintTo(const ListLengthCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenListLength : public SchemagenCdData, public ::testing::WithParamInterface<ListLengthCase> {};

// Sound: a list longer than the scripts-to-create list holds (601 entries,
// the parameter store's records) is refused at once, status 2, nothing
// written. The check for an entry named twice compared every pair and kept
// a 1 MiB file (142,000 entries) busy for over a minute.
TEST_P(SchemagenListLength, LongerThanTheListHoldsIsRefusedAtOnce) {
    const ListLengthCase& c = GetParam();
    std::string applications;
    for (std::size_t i = 0; i < c.entries; ++i) applications += (i == 0 ? "" : ",") + NthEntry(i);
    const std::string response = SetupSection("ORACLE", applications);
    ASSERT_LE(response.size(), 1024u * 1024);

    const ProgramResult result = Run(response);

    EXPECT_FALSE(result.hung) << result.status;
    EXPECT_EQ(result.status, 2) << result.status << result.err.substr(0, 300);
    EXPECT_EQ(result.err,
              (cdScratch_.path() / "run.rsp").string() +
                  ":3: Applications names more than 601 applications; one setup script can hold at "
                  "most 601\n");
    EXPECT_EQ(result.out, "");
    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenListLength,
                         ::testing::Values(ListLengthCase{"OneMoreThanTheListHolds", 602},
                                           ListLengthCase{"AWholeMebibyteOfEntries", 142000}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace schemagen::faults
