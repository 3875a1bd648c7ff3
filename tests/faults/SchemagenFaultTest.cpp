// Faults injected into real runs of schemagen in the response-file mode, on
// copies of the sample CD: each case states what a sound run does when it
// meets the fault, and checks it on both output streams, in the exit status
// and in the folders around the run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The setup script lines of a Create Scripts file error, as the response-file
// mode prints the message box on standard error.
std::string FileErrorTail(const fs::path& script) {
    return "\nOutput file: " + script.string() +
           "\n\nVerify that Input file and Output file directory exists.\n";
}

class SchemagenFaults : public ::testing::Test, public SchemagenOnCd {
protected:
    // Oracle, Demo, Payroll in US English (Human Resources comes along as its
    // base), into the scratch output folder.
    std::string Response(const std::string& more = "") const {
        return SetupSection() + more;
    }

    // The run on the CD, with the limits and account `run` brings.
    ProgramResult Schemagen(const std::string& response, ProgramRun run = {}) const {
        ProgramRun onCd = ResponseRun(response);
        run.program = std::move(onCd.program);
        run.arguments = std::move(onCd.arguments);
        run.environment = std::move(onCd.environment);
        return RunProgram(run);
    }
};

// --- The output folder -------------------------------------------------------

// Sound: the folder exists, so its check passes, and the setup script cannot
// be created in it: the file error message box with the system's number and
// text, naming the input script in hand and the setup script, status 1, no
// summary; nothing is written (a setup script of that name left by an earlier
// run, read-only like its folder, stays as it was) and the CD is unchanged.
TEST_F(SchemagenFaults, ReadOnlyOutputFolder) {
    WriteFile(Out() / "HRDMOORA.LWS", "the previous setup script\r\n");
    const Account user = OrdinaryUserFor(SCHEMAGEN_PATH, {"--version"}, {Temp(), Home()}, /*recursive=*/true);
    for (const fs::path& readOnly : {Out() / "HRDMOORA.LWS", Out()}) {
        fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const auto cd = TreeFingerprints(Cd());

    const ProgramResult result = Schemagen(Response(), {.account = user});

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Zentrik Database Setup: Create Scripts File Error : 13\nPermission denied\n"
              "Input file :  " +
                  (Cd() / "scripts/HRENGD.LWS").string() + FileErrorTail(Out() / "HRDMOORA.LWS"));
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    EXPECT_EQ(ReadFile(Out() / "HRDMOORA.LWS"), "the previous setup script\r\n");
    EXPECT_EQ(TreeFingerprints(Cd()), cd);
}

// --- File size limit ---------------------------------------------------------

// Sound: the write that meets the limit fails with error 27, "File too large",
// which ends the command with the file error message box: status 1 and no
// summary. The script is written under a temporary name and renamed into
// place only when whole, so neither a part of it nor the temporary file
// stays. The CD is unchanged.
class SchemagenSizeLimit : public SchemagenFaults {
protected:
    void ExpectFileTooLarge(bool signalIgnoredByCaller) {
        // The whole script, to know that the limit falls inside it.
        const ProgramResult whole = Schemagen(Response());
        ASSERT_EQ(whole.status, 0) << whole;
        const std::uintmax_t size = fs::file_size(Out() / "HRDMOORA.LWS");
        fs::remove(Out() / "HRDMOORA.LWS");
        const rlim_t limit = size / 2;
        const auto cd = TreeFingerprints(Cd());

        const ProgramResult result =
            Schemagen(Response(), {.fileSizeLimit = limit, .ignoreFileSizeSignal = signalIgnoredByCaller});

        EXPECT_EQ(result.status, 1) << result;
        EXPECT_EQ(result.out, "");
        EXPECT_THAT(result.err,
                    StartsWith("Zentrik Database Setup: Create Scripts File Error : 27\nFile too large\n"
                               "Input file :  " +
                               (Cd() / "scripts").string() + "/"));
        EXPECT_THAT(result.err, EndsWith(FileErrorTail(Out() / "HRDMOORA.LWS")));
        EXPECT_THAT(Listing(Out()), ::testing::IsEmpty());
        EXPECT_EQ(TreeFingerprints(Cd()), cd);
    }
};

// As a shell's ulimit leaves it, with SIGXFSZ at its default action, which
// would end the program at the failed write without a word.
TEST_F(SchemagenSizeLimit, FileTooLargeWhileWritingTheSetupScript) {
    ExpectFileTooLarge(false);
}

// The same with the signal ignored by whoever started the program.
TEST_F(SchemagenSizeLimit, FileTooLargeWhileWritingTheSetupScriptWithTheSignalIgnored) {
    ExpectFileTooLarge(true);
}

// --- A large data folder -----------------------------------------------------

// Sound: a data folder of 100,000 files (20,000 applications and languages of
// five part files each, Demo and System) is scanned whole: the first and the
// last of the generated applications are in the applications list, so that
// the response file can add them (it refuses one that is not), and the run
// writes their sections behind their base product's and shows the summary.
// The time it takes is left to the test runner's time-out.
TEST_F(SchemagenFaults, DataFolderWithAHundredThousandFiles) {
    constexpr int kApplications = 20000;
    const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Product codes Q0..QZ, languages 000..0FF in base 36.
    const auto prefixOf = [&](int i) {
        const int language = i / 36;
        return std::string("Q") + digits[static_cast<std::size_t>(i % 36)] + digits[language / 1296] +
               digits[(language / 36) % 36] + digits[language % 36];
    };
    for (int i = 0; i < kApplications; ++i) {
        const std::string prefix = prefixOf(i);
        for (const char* part : {"D1", "D2", "D3", "S1", "S2"}) {
            const fs::path file = Cd() / "data" / (prefix + part + ".DB");
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << file << ": " << std::strerror(errno);
            ::close(fd);
        }
    }
    ASSERT_EQ(prefixOf(0), "Q0000");
    ASSERT_EQ(prefixOf(kApplications - 1), "QJ0FF");
    // The two join Human Resources, whose sections come first in each language.
    const fs::path codes = Cd() / "setup/dbcodes.inf";
    WriteFile(codes, ReadFile(codes) + "Q0=First generated,HR\r\nQJ=Last generated,HR\r\n");
    for (const std::string name : {"HR000D", "Q0000D", "HR0FFD", "QJ0FFD"}) {
        WriteFile(Cd() / "scripts" / (name + ".LWS"), "REM " + name + " input script\r\nimport *;\r\n");
    }
    const auto cd = TreeFingerprints(Cd());

    const ProgramResult result = Schemagen(SetupSection("ORACLE", "Q0-000,QJ-0FF"));

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.err, DefaultPasswordNote());
    EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
    ASSERT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    const std::string script = ReadFile(Out() / "HRDMOORA.LWS");
    EXPECT_THAT(script, HasSubstr("REM - First generated "));
    // Named as the CD holds them.
    EXPECT_THAT(script, HasSubstr("set input " + (Cd() / "data/Q0000D2.DB").string() + ";"));
    EXPECT_THAT(script, HasSubstr("REM - Last generated "));
    EXPECT_THAT(script, HasSubstr("set input " + (Cd() / "data/QJ0FFD2.DB").string() + ";"));
    EXPECT_EQ(TreeFingerprints(Cd()), cd);
}

// --- A large product code file -----------------------------------------------

struct ProductCodeCase {
    std::string name;
    std::string (*make)(const std::string& sample);  // from the sample CD's dbcodes.inf
};

void PrintTo(const ProductCodeCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenProductCodes : public SchemagenFaults,
                              public ::testing::WithParamInterface<ProductCodeCase> {};

// Sound: a product code file of 10 MB neither ends nor stalls the run, and
// the lookups give what its entries say: Payroll joins Human Resources, so
// the setup script is HRDMOORA.LWS with both sections under their names. A
// value is read to its first 255 characters only, so nothing of a 10 MB line
// reaches the script.
TEST_P(SchemagenProductCodes, ReadsALargeProductCodeFile) {
    const fs::path codes = Cd() / "setup/dbcodes.inf";
    WriteFile(codes, GetParam().make(ReadFile(codes)));
    ASSERT_GE(fs::file_size(codes), 10U * 1024 * 1024);
    const FileFingerprint before = Fingerprint(codes);

    const ProgramResult result = Schemagen(Response());

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.err, DefaultPasswordNote());
    EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
    ASSERT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    const std::string script = ReadFile(Out() / "HRDMOORA.LWS");
    EXPECT_THAT(script, HasSubstr("REM - Human Resources "));
    EXPECT_THAT(script, HasSubstr("REM - Payroll "));
    EXPECT_THAT(script, Not(HasSubstr("xxxxxxxx")));
    EXPECT_EQ(Fingerprint(codes), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenProductCodes,
    ::testing::Values(
        // Payroll's entry is one line of 10 MB, its fields within the first 255 characters.
        ProductCodeCase{"TenMegabyteLine",
                        [](const std::string& sample) {
                            std::string text = sample;
                            const std::size_t at = text.find("PY=Payroll,HR");
                            if (at == std::string::npos) return std::string("sample without PY");
                            text.insert(at + 13, "," + std::string(10 * 1024 * 1024, 'x'));
                            return text;
                        }},
        // 10 MB of other entries before the sample's own, which come last.
        ProductCodeCase{"TenMegabytesOfEntries",
                        [](const std::string& sample) {
                            std::string text = "[dbcodes]\r\n";
                            for (int i = 0; text.size() < 10 * 1024 * 1024; ++i) {
                                text += "X" + std::to_string(i) + "=Filler product " + std::to_string(i) +
                                        ",HR\r\n";
                            }
                            return text + sample;
                        }}),
    [](const auto& info) { return info.param.name; });

// --- A broken registry file --------------------------------------------------

struct RegistryCase {
    std::string name;
    std::string head;  // what comes before the random bytes
};

void PrintTo(const RegistryCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenRegistry : public SchemagenFaults, public ::testing::WithParamInterface<RegistryCase> {};

// Sound: a registry file of random bytes (also behind a valid header, or in
// the tool set's own key, behind its DBName) yields no tool-set key: the
// platform choice dialog is shown and answered by the response file's
// Platform=, and the run writes the script for that platform and succeeds.
// The registry is only read.
TEST_P(SchemagenRegistry, RandomBytesCountAsNoToolSet) {
    std::mt19937 random(7);
    std::string bytes = GetParam().head;
    for (int i = 0; i < 256 * 1024; ++i) bytes += static_cast<char>(random() & 0xFF);
    WriteFile(RegistryFile(), bytes);

    const ProgramResult result = Schemagen(SetupSection("INFORMIX"));

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.err, DefaultPasswordNote("Informix"));
    EXPECT_EQ(result.out, CdSummary("HRDMOINF.LWS"));
    ASSERT_THAT(Listing(Out()), ElementsAre("HRDMOINF.LWS"));
    // No database name of a tool set either: the one the window forms itself.
    EXPECT_THAT(ReadFile(Out() / "HRDMOINF.LWS"), HasSubstr("where DBNAME='HRDMO';"));
    EXPECT_EQ(ReadFile(RegistryFile()), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenRegistry,
    ::testing::Values(RegistryCase{"RandomBytes", ""}, RegistryCase{"BehindTheHeader", "REGEDIT4\r\n\r\n"},
                      RegistryCase{
                          "InTheToolSetKey",
                          "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\"
                          "ZTTOOLS]\r\n\"DBName\"=\"ZTDB\"\r\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace schemagen::faults
