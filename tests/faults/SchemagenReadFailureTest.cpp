// How schemagen reads the input scripts it copies from, and what --check
// writes, on real runs of the built program in the response-file mode over
// copies of the sample CD: every kind of line end, a line of many megabytes
// under a memory limit, a read that fails as a failing disk's would, and
// --check, which writes nothing anywhere at any moment.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <algorithm>
#include <map>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr const char* kPrevious = "REM - the previous setup script\r\n";

long long LineCount(const std::string& script) {
    return std::count(script.begin(), script.end(), '\n');
}

class SchemagenInputScripts : public ::testing::Test, public SchemagenOnCd {
protected:
    fs::path Script() const { return Out() / "HRDMOORA.LWS"; }
    // Human Resources' input script, copied from first; Payroll's, last.
    fs::path BaseInput() const { return Cd() / "scripts/HRENGD.LWS"; }
    fs::path LastInput() const { return Cd() / "scripts/PYENGD.LWS"; }

    // Oracle, Demo, Payroll in US English behind Human Resources, no merge;
    // with --check when `check`.
    ProgramRun Run(bool check = false, bool merge = false) const {
        ProgramRun run = ResponseRun(SetupSection("ORACLE", "PY-ENG", merge) + "[Parameters]\n");
        if (check) run.arguments.push_back("--check");
        return run;
    }

    // The first line of --check's report for a script of `lines` lines.
    std::string ReportStart(long long lines) const {
        return "== setup script a run would write: " + Script().string() + " (" + std::to_string(lines) +
               " lines); its sections:\n";
    }

    std::string Screen(const char* name) const { return ReadFile(cdScratch_.path() / name); }
};

// Every input script of the CD with its CR LF line ends replaced: by `lineEnd`,
// or when that is empty by CR LF, LF and CR in turn, so that a CR is never
// followed by an empty line's LF.
void ReplaceLineEnds(const fs::path& scripts, const std::string& lineEnd) {
    const char* const mixed[] = {"\r\n", "\n", "\r"};
    for (const auto& entry : fs::directory_iterator(scripts)) {
        const std::string text = ReadFile(entry.path());
        std::string replaced;
        std::size_t line = 0;
        for (std::size_t start = 0, end; start < text.size(); start = end + 2, ++line) {
            end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            replaced += text.substr(start, end - start);
            if (end < text.size()) replaced += lineEnd.empty() ? mixed[line % 3] : lineEnd;
        }
        WriteFile(entry.path(), replaced);
    }
}

struct LineEndCase {
    std::string name;
    std::string lineEnd;  // empty: all three kinds in turn
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenLineEnds : public SchemagenInputScripts, public ::testing::WithParamInterface<LineEndCase> {};

// Sound: a line of an input script ends at CR LF, at a lone LF or at a lone
// CR, as in every other file the program reads; the setup script is the one
// the CR LF scripts give, line for line with CR LF.
TEST_P(SchemagenLineEnds, GiveTheScriptOfCrLfInputScripts) {
    const ProgramResult reference = RunProgram(Run());
    ASSERT_EQ(reference.status, 0) << reference;
    const std::string expected = WithoutDate(ReadFile(Script()));
    ReplaceLineEnds(Cd() / "scripts", GetParam().lineEnd);

    const ProgramResult result = RunProgram(Run());

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
    EXPECT_TRUE(SameText(WithoutDate(ReadFile(Script())), expected));
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenLineEnds,
                         ::testing::Values(LineEndCase{"LoneCr", "\r"}, LineEndCase{"Lf", "\n"},
                                           LineEndCase{"AllThreeInTurn", ""}),
                         [](const auto& info) { return info.param.name; });

#if !defined(__SANITIZE_ADDRESS__)
// The most address space a run took, in KiB, read as it ends.
std::uint64_t PeakAddressSpaceKb(const ProgramRun& run, const fs::path& scratch) {
    TracedProgram traced(run, scratch / "peak.out", scratch / "peak.err");
    std::uint64_t peak = 0;
    traced.RunUntil([&peak](pid_t pid, const __ptrace_syscall_info& call) {
        if (call.entry.nr != SYS_exit_group) return false;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmPeak:")) peak = std::stoull(line.substr(7));
        }
        return true;
    });
    traced.Release();
    return peak;
}
#endif

// Sound: a line of 48 MiB in an input script is copied whole, by the run and
// by --check, while the run may take no more memory than it takes on the
// sample CD as it is, and 16 MiB more: the line is copied in pieces, never
// held. (A line held whole took more than the limit; the failed allocation
// was taken as the end of the script, and a cut setup script was committed
// with status 0.) A sanitized build cannot run under ulimit -v; its
// allocator refuses every single allocation of 16 MiB or more instead.
TEST_F(SchemagenInputScripts, ALineOfManyMegabytesIsCopiedWholeInFlatMemory) {
    constexpr std::size_t kLineBytes = 48 * 1024 * 1024;
    const ProgramResult reference = RunProgram(Run());
    ASSERT_EQ(reference.status, 0) << reference;
    std::string expected = WithoutDate(ReadFile(Script()));
#if defined(__SANITIZE_ADDRESS__)
    const std::string asanOptions = "max_allocation_size_mb=16:detect_leaks=1:abort_on_error=1";
    const std::string limit;
#else
    const std::uint64_t peakKb = PeakAddressSpaceKb(Run(), cdScratch_.path());
    ASSERT_GT(peakKb, 0u);
    const std::string limit = "ulimit -v " + std::to_string(peakKb + 16 * 1024) + "; ";
#endif
    // The long line goes into the first block of the first input script,
    // which the script copies first.
    const auto withLongLine = [](std::string text) {
        const std::size_t block = text.find("set insert_data_once");
        EXPECT_NE(block, std::string::npos);
        return text.insert(text.find("\r\n", block) + 2, "REM " + std::string(kLineBytes, 'x') + " END\r\n");
    };
    expected = withLongLine(expected);
    WriteFile(BaseInput(), withLongLine(ReadFile(BaseInput())));

    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "--check" : "run");
        fs::remove(Script());
        ProgramRun run = Run(check);
#if defined(__SANITIZE_ADDRESS__)
        run.environment["ASAN_OPTIONS"] = asanOptions;
#else
        run.arguments.insert(run.arguments.begin(), run.program);
        run.arguments.insert(run.arguments.begin(), {"-c", limit + "exec \"$0\" \"$@\""});
        run.program = "/bin/sh";
#endif
        const ProgramResult result = RunProgram(run);
        ASSERT_EQ(result.status, 0) << result.err;
        if (check) {
            EXPECT_THAT(result.out, StartsWith(ReportStart(LineCount(expected))));
            EXPECT_THAT(Listing(Out()), IsEmpty());
        } else {
            EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
            EXPECT_TRUE(SameText(WithoutDate(ReadFile(Script())), expected));
        }
    }
}

struct ReadFailureCase {
    std::string name;
    bool check;       // --check rather than a run
    bool lastScript;  // Payroll's input script, made larger than the reading block, else the first one
    int failingRead;  // which read of that script fails, from 1
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenReadFailure : public SchemagenInputScripts,
                             public ::testing::WithParamInterface<ReadFailureCase> {};

// Sound: a read of an input script that fails (an I/O error, injected here
// as the system call's result) is the command's file error with the system's
// text, naming both files: never the end of the script. The previous setup
// script stays as it was, no temporary file is left, and the run ends with
// status 1; --check says the same and reports no script.
TEST_P(SchemagenReadFailure, IsTheFileErrorAndLeavesThePreviousScript) {
    const ReadFailureCase& c = GetParam();
    const fs::path input = c.lastScript ? LastInput() : BaseInput();
    if (c.lastScript) {
        std::string text = ReadFile(input);
        std::string big = "set insert_data_once ZTPY_LARGE;\r\n";
        while (big.size() < 4 * 1024 * 1024)
            big += "insert into ZTPY_LARGE values ('a row of the large table');\r\n";
        WriteFile(input, big + "import *;\r\n" + text);
    }
    WriteFile(Script(), kPrevious);

    TracedProgram traced(Run(c.check), cdScratch_.path() / "stdout", cdScratch_.path() / "stderr");
    const fs::path file = fs::canonical(input);
    int reads = 0;
    const bool held = traced.RunUntil([&](pid_t pid, const __ptrace_syscall_info& call) {
        if (call.entry.nr != SYS_read && call.entry.nr != SYS_pread64) return false;
        return OpenFileOf(pid, static_cast<long long>(call.entry.args[0])) == file &&
               ++reads == c.failingRead;
    });
    ASSERT_TRUE(held) << "the run ended before read " << c.failingRead << " of " << input << ": "
                      << Screen("stderr");
    ASSERT_TRUE(traced.FailHeldCall(EIO));
    const int status = traced.Release();

    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ", stderr: " << Screen("stderr");
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Screen("stderr"),
              "Zentrik Database Setup: Create Scripts File Error : 5\nInput/output error\n"
              "Input file :  " +
                  input.string() + "\nOutput file: " + Script().string() +
                  "\n\nVerify that Input file and Output file directory exists.\n");
    EXPECT_EQ(Screen("stdout"), "");
    EXPECT_EQ(ReadFile(Script()), kPrevious);
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenReadFailure,
                         ::testing::Values(ReadFailureCase{"FirstReadOfTheFirstScript", false, false, 1},
                                           ReadFailureCase{"LaterReadOfTheLastScript", false, true, 2},
                                           ReadFailureCase{"CheckFirstReadOfTheFirstScript", true, false, 1},
                                           ReadFailureCase{"CheckLaterReadOfTheLastScript", true, true, 2}),
                         [](const auto& info) { return info.param.name; });

// The system calls that change the file system, and for the ones that open
// a file, the flags that make them do so.
struct Change {
    const char* name;
    int flagsArgument = -1;  // the argument that holds open's flags
    int pathArgument = 0;    // the argument that names the file, if one does
};

const std::map<long, Change>& FileSystemChanges() {
    static const std::map<long, Change> changes = {
#ifdef SYS_open
        {SYS_open, {"open", 1}},
#endif
#ifdef SYS_creat
        {SYS_creat, {"creat"}},
#endif
#ifdef SYS_mkdir
        {SYS_mkdir, {"mkdir"}},
#endif
#ifdef SYS_rmdir
        {SYS_rmdir, {"rmdir"}},
#endif
#ifdef SYS_unlink
        {SYS_unlink, {"unlink"}},
#endif
#ifdef SYS_rename
        {SYS_rename, {"rename"}},
#endif
#ifdef SYS_link
        {SYS_link, {"link"}},
#endif
#ifdef SYS_symlink
        {SYS_symlink, {"symlink"}},
#endif
#ifdef SYS_chmod
        {SYS_chmod, {"chmod"}},
#endif
#ifdef SYS_mknod
        {SYS_mknod, {"mknod"}},
#endif
        {SYS_openat, {"openat", 2, 1}},
        {SYS_mkdirat, {"mkdirat", -1, 1}},
        {SYS_unlinkat, {"unlinkat", -1, 1}},
        {SYS_renameat2, {"renameat2", -1, 1}},
        {SYS_linkat, {"linkat", -1, 1}},
        {SYS_symlinkat, {"symlinkat", -1, 2}},
        {SYS_truncate, {"truncate"}},
        {SYS_ftruncate, {"ftruncate", -1, -1}},
        {SYS_fchmod, {"fchmod", -1, -1}},
        {SYS_fchmodat, {"fchmodat", -1, 1}},
        {SYS_fchownat, {"fchownat", -1, 1}},
        {SYS_fchown, {"fchown", -1, -1}},
        {SYS_mknodat, {"mknodat", -1, 1}},
        {SYS_utimensat, {"utimensat", -1, 1}},
    };
    return changes;
}

// A text the traced program passed to a system call.
std::string TracedText(pid_t pid, std::uint64_t address) {
    std::ifstream memory("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
    memory.seekg(static_cast<std::streamoff>(address));
    std::string text;
    std::getline(memory, text, '\0');
    return text;
}

struct CheckCase {
    std::string name;
    bool merge;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenCheckWrites : public SchemagenInputScripts, public ::testing::WithParamInterface<CheckCase> {};

// Sound: --check changes nothing anywhere, at no moment of its run: no
// system call of the program creates, opens for writing, renames or removes
// a file or folder, so no signal can leave a copy of the script (and of its
// password) behind. (It used to form the script in a private folder of the
// temporary folder, which a SIGTERM at the right moment left there.) With a
// merge, the CD's merge program is started and let go; what it does is its own.
TEST_P(SchemagenCheckWrites, NothingAtAnyMoment) {
    if (GetParam().merge) {
        const fs::path program = Cd() / "bin/client/winx86/ztdfm.exe";
        fs::create_directories(program.parent_path());
        fs::copy_file(ZTDFM_PATH, program);
    }
    ProgramRun run = Run(true, GetParam().merge);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check stops the program's threads through ptrace, which a traced program cannot.
    run.environment["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
#endif
    TracedProgram traced(run, cdScratch_.path() / "stdout", cdScratch_.path() / "stderr");
    std::vector<std::string> changes;
    traced.RunUntil([&changes](pid_t pid, const __ptrace_syscall_info& call) {
        const auto found = FileSystemChanges().find(static_cast<long>(call.entry.nr));
        if (found == FileSystemChanges().end()) return false;
        const int argument = found->second.flagsArgument;
        const auto flags = argument < 0 ? 0 : static_cast<int>(call.entry.args[argument]);
        if (argument >= 0 && (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) == 0) return false;
        const int path = found->second.pathArgument;
        const std::string named = path < 0 ? "a descriptor's file" : TracedText(pid, call.entry.args[path]);
        // Where a started program's standard streams go.
        if (named != "/dev/null") changes.push_back(std::string(found->second.name) + " " + named);
        return false;
    });
    const int status = traced.Release();

    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ", stderr: " << Screen("stderr");
    EXPECT_EQ(WEXITSTATUS(status), 0) << Screen("stderr");
    EXPECT_THAT(Screen("stdout"),
                StartsWith("== setup script a run would write: " + Script().string() + " ("));
    EXPECT_THAT(Screen("stdout"), HasSubstr("== --check wrote nothing\n"));
    EXPECT_THAT(changes, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenCheckWrites,
                         ::testing::Values(CheckCase{"Script", false}, CheckCase{"ScriptAndMerge", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace schemagen::faults
