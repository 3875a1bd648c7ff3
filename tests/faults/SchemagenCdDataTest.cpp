// What the CD and the machine hand schemagen, on real runs of the built
// program in the response-file mode: files read by path that are there but
// cannot be read (taken for empty ones, they changed the script without a
// word).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>

#include <chrono>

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

    const ProgramResult result = Run(SetupSection() + "[Parameters]\nDatabaseName=HRDMO\n", account);

    EXPECT_FALSE(result.hung) << result;
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.err, kTitle + ("The " + WhatOf(c.file) + " " + path.string() +
                                    " cannot be read: " + reason + "." + kRunSetupAgain));
    EXPECT_EQ(result.out, "");
    ExpectNothingWritten();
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
        if (call.entry.nr != SYS_openat || PathArgument(pid, call.entry.args[1]) != codes.string()) return false;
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

}  // namespace
}  // namespace schemagen::faults
