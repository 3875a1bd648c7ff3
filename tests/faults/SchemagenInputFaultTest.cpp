// Hostile and unlucky input to schemagen's response-file mode, on real runs
// of the built program over copies of the sample CD: response files in other
// encodings or with bytes that are no UTF-8, a password line with such bytes,
// a FIFO, a device or a folder where a file is read, and a standard output
// that cannot be written. Each case states what a sound run does and checks
// both output streams, the exit status and the output folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {


using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A run that waits on a FIFO, or reads a device without end, is ended by
// this limit and reported as hung instead of stalling the suite.
constexpr std::chrono::seconds kHangLimit{20};

class SchemagenInput : public ::testing::Test, public SchemagenOnCd {
protected:
    fs::path ResponsePath() const { return cdScratch_.path() / "run.rsp"; }

    // Oracle, Demo, Payroll in US English, into the scratch output folder:
    // five lines, then the parameters from line 6 on.
    std::string Response(const std::string& parameters = "") const {
        return SetupSection() + "[Parameters]\n" + parameters;
    }

    // schemagen on the CD with these response file bytes, more arguments,
    // variables and standard input; a redirection of the shell (">/dev/full")
    // sets a standard stream instead of the test.
    ProgramResult SchemagenWith(const std::string& responseBytes, std::vector<std::string> more = {},
                                std::string input = "", std::map<std::string, std::string> variables = {},
                                const std::string& redirection = "") const {
        return Run(ResponseRun(responseBytes), std::move(more), std::move(input), std::move(variables), redirection);
    }
    // The same with a response file that is no file the test writes.
    ProgramResult SchemagenOn(const fs::path& response) const {
        ProgramRun run = ResponseRun("", "unused.rsp");
        run.arguments.back() = response.string();
        return Run(std::move(run), {}, "", {}, "");
    }

    // Nothing of the run reached the output folder.
    void ExpectNothingWritten() const { EXPECT_THAT(Listing(Out()), IsEmpty()); }

    void ExpectScriptWritten(const ProgramResult& result) const {
        EXPECT_EQ(result.status, 0) << result;
        EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
        EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    }

private:
    ProgramResult Run(ProgramRun run, std::vector<std::string> more, std::string input,
                      std::map<std::string, std::string> variables, const std::string& redirection) const {
        run.arguments.insert(run.arguments.end(), more.begin(), more.end());
        run.standardInput = std::move(input);
        for (auto& [name, value] : variables) run.environment[name] = value;
        run.hangLimit = kHangLimit;
        // A run that reads a device without end must not take the machine's
        // memory with it before the time limit: the sanitizers' allocator
        // watches its size itself, any other build runs under ulimit -v.
#if defined(__SANITIZE_ADDRESS__)
        run.environment["ASAN_OPTIONS"] = "hard_rss_limit_mb=2048:detect_leaks=1:abort_on_error=1";
        const std::string limit;
#else
        const std::string limit = "ulimit -v 4194304; ";
#endif
        if (!redirection.empty() || !limit.empty()) {
            run.arguments.insert(run.arguments.begin(), run.program);
            run.arguments.insert(run.arguments.begin(), {"-c", limit + "exec \"$0\" \"$@\" " + redirection});
            run.program = "/bin/sh";
        }
        return RunProgram(run);
    }
};

// Sequences a lax decoder reads as Tab, Backspace, Enter or Esc (the overlong
// forms), and the other kinds of bytes that are no UTF-8.
const std::pair<const char*, std::string> kNotUtf8[] = {
    {"overlong Tab", "\xC0\x89"},
    {"overlong Backspace", "\xC0\x88"},
    {"overlong Enter", "\xC0\x8D"},
    {"overlong Esc", "\xC0\x9B"},
    {"overlong Tab in three bytes", "\xE0\x80\x89"},
    {"overlong Esc in four bytes", "\xF0\x80\x80\x9B"},
    {"a surrogate", "\xED\xA0\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80"},
    {"a lead byte past F4", "\xF8\x88\x80\x80\x80"},
    {"a stray continuation byte", "\x80"},
    {"a sequence cut short", "\xE2\x82"},
    {"Latin-1", "\xE9"},
};

// No part of the password, and none of its bytes beyond ASCII, in what the
// run printed.
void ExpectNoPasswordIn(const ProgramResult& result, const std::string& bad, const char* name) {
    for (const std::string& stream : {result.out, result.err}) {
        for (const char* part : {"Qz7", "Wv9"}) EXPECT_THAT(stream, Not(HasSubstr(part))) << name;
        for (const char byte : bad) {
            if (static_cast<unsigned char>(byte) >= 0x80) {
                EXPECT_EQ(stream.find(byte), std::string::npos) << name;
            }
        }
    }
}

// --- The encoding of the response file ----------------------------------

// Sound: a byte order mark in front of UTF-8 text, as Windows editors save
// it, is no part of the first line; the run writes its script.
TEST_F(SchemagenInput, AUtf8ResponseFileWithAByteOrderMarkIsTaken) {
    const ProgramResult result = SchemagenWith("\xEF\xBB\xBF" + Response("DatabaseName=HRDMO\n"));
    ExpectScriptWritten(result);
    EXPECT_EQ(result.err, DefaultPasswordNote());
}

// Sound: UTF-16 text (either byte order, with its byte order mark or
// without) is refused in one line that says to save it as UTF-8, status 2,
// nothing written.
TEST_F(SchemagenInput, AUtf16ResponseFileIsRefusedWithWhatToDo) {
    const std::string text = Response("DatabaseName=HRDMO\n");
    for (const bool littleEndian : {true, false}) {
        for (const bool withMark : {true, false}) {
            std::string bytes = withMark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
            for (const char c : text) bytes += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
            const ProgramResult result = SchemagenWith(bytes);
            EXPECT_EQ(result.status, 2) << result;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err,
                      ResponsePath().string() + ": the response file is UTF-16 text; save it as UTF-8\n");
            ExpectNothingWritten();
        }
    }
}

// Sound: a value with bytes that are no UTF-8 is refused before the window
// sees it, naming the file and the line (never the bytes: the line may hold
// the password), status 2, nothing written. Typed as keys, the overlong
// forms would move the rest of the value into the next field or press the
// window's buttons.
TEST_F(SchemagenInput, AValueThatIsNotUtf8IsRefusedNamingItsLine) {
    for (const auto& [name, bad] : kNotUtf8) {
        for (const char* key : {"DatabaseName", "AccessPassword"}) {
            const ProgramResult result =
                SchemagenWith(Response("AccessId=SYSADM\n" + std::string(key) + "=Qz7" + bad + "Wv9\n"));
            EXPECT_EQ(result.status, 2) << name << " in " << key << ": " << result;
            EXPECT_EQ(result.err, ResponsePath().string() +
                                      ":8: this line is not valid UTF-8; save the response file as UTF-8\n")
                << name << " in " << key;
            EXPECT_EQ(result.out, "");
            ExpectNoPasswordIn(result, bad, name);
            ExpectNothingWritten();
        }
    }
}

// Sound: the password line of --password-stdin is refused the same way, in
// a line that shows no part of it.
TEST_F(SchemagenInput, APasswordLineThatIsNotUtf8IsRefusedWithoutShowingIt) {
    for (const auto& [name, bad] : kNotUtf8) {
        const ProgramResult result = SchemagenWith(Response("AccessId=SYSADM\n"), {"--password-stdin"},
                                                   "Qz7" + bad + "Wv9\n");
        EXPECT_EQ(result.status, 2) << name << ": " << result;
        EXPECT_EQ(result.err, "standard input:1: the password line (--password-stdin) is not valid UTF-8\n")
            << name;
        EXPECT_EQ(result.out, "");
        ExpectNoPasswordIn(result, bad, name);
        ExpectNothingWritten();
    }
    // A valid password beyond ASCII is typed as it is.
    ExpectScriptWritten(SchemagenWith(Response("AccessId=SYSADM\n"), {"--password-stdin"}, "p\xC3\xA4ss\n"));
}

// Sound: a password line longer than a password can be is refused, not cut
// short, and an input without line ends is not read for ever.
TEST_F(SchemagenInput, APasswordLineTooLongOrWithoutEndIsRefused) {
    const std::string response = Response("AccessId=SYSADM\n");
    const std::string refusal = "schemagen: --password-stdin: the password line is longer than 4096 bytes\n";
    const ProgramResult endless = SchemagenWith(response, {"--password-stdin"}, "", {}, "</dev/zero");
    EXPECT_FALSE(endless.hung);
    EXPECT_EQ(endless.status, 2) << endless;
    EXPECT_EQ(endless.err, refusal);
    const ProgramResult longer = SchemagenWith(response, {"--password-stdin"}, std::string(4097, 'Q') + "\n");
    EXPECT_EQ(longer.status, 2) << longer;
    EXPECT_EQ(longer.err, refusal);
    ExpectNothingWritten();
    ExpectScriptWritten(SchemagenWith(response, {"--password-stdin"}, std::string(4096, 'Q') + "\r\n"));
}

// --- Files that are no regular files ---------------------------------------

struct NotAFile {
    const char* name;
    fs::path path;
    const char* reason;
};

class SchemagenNotAFile : public SchemagenInput {
protected:
    std::vector<NotAFile> Cases() const {
        const fs::path fifo = cdScratch_.path() / "fifo";
        if (!fs::exists(fifo)) {
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        const fs::path folder = cdScratch_.path() / "folder";
        fs::create_directories(folder);
        return {{"a FIFO without a writer", fifo, "it is a FIFO, not a regular file"},
                {"/dev/zero", "/dev/zero", "it is a character device, not a regular file"},
                {"a folder", folder, "it is a folder, not a regular file"}};
    }
};

// Sound: refused at once in one line that says what the name is, status 2,
// nothing written. (Read as a file, a FIFO waits for a writer for ever and
// /dev/zero fills the memory.)
TEST_F(SchemagenNotAFile, AsTheResponseFileIsRefusedAtOnce) {
    for (const NotAFile& c : Cases()) {
        const auto started = std::chrono::steady_clock::now();
        const ProgramResult result = SchemagenOn(c.path);
        EXPECT_FALSE(result.hung) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, kHangLimit / 2) << c.name;
        EXPECT_EQ(result.status, 2) << c.name << ": " << result;
        EXPECT_EQ(result.err, c.path.string() + ": cannot read the response file: " + c.reason + "\n");
        EXPECT_EQ(result.out, "");
        ExpectNothingWritten();
    }
}

// Sound: as the settings file, it is refused at once with a message that
// names it and says why, and start-up ends with status 1: its settings are
// unknown, and the built-in ones could write another password into the
// script. (tests/faults/SchemagenCdDataTest.cpp has the other such files.)
TEST_F(SchemagenNotAFile, AsTheSettingsFileIsRefusedAtOnceAndEndsTheStart) {
    for (const NotAFile& c : Cases()) {
        const ProgramResult result =
            SchemagenWith(Response("DatabaseName=HRDMO\n"), {}, "", {{"SCHEMAGEN_CONFIG", c.path.string()}});
        EXPECT_FALSE(result.hung) << c.name;
        EXPECT_EQ(result.status, 1) << c.name << ": " << result;
        EXPECT_EQ(result.err, "Zentrik Database Setup: The settings file " + c.path.string() +
                                  " cannot be read: " + c.reason +
                                  ".\nPlease correct this and run SETUP again.\n");
        EXPECT_EQ(result.out, "");
        ExpectNothingWritten();
    }
}

// --- Standard output -------------------------------------------------------

// Sound: a summary that cannot be written (standard output on a full disk)
// is no success: one line on standard error says so, status 1, as hashfix
// does. The script itself is written. --version fails the same way.
TEST_F(SchemagenInput, ASummaryThatCannotBeWrittenEndsWithStatusOne) {
    const std::string response = Response("DatabaseName=HRDMO\n");
    const ProgramResult result = SchemagenWith(response, {}, "", {}, ">/dev/full");
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.err, "schemagen: the summary cannot be written to standard output: No space left on device\n");
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));

    const ProgramResult version = SchemagenWith(response, {"--version"}, "", {}, ">/dev/full");
    EXPECT_EQ(version.status, 1) << version;
    EXPECT_EQ(version.err, "schemagen: cannot write to standard output: No space left on device\n");
}

}  // namespace
}  // namespace schemagen::faults
