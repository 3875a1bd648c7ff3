// hashfix.exe on what only Windows has: drives and the last-resort log on
// c:, the temporary folder from TEMP then TMP, folders told apart by their
// volume and file index, read-only outputs, outputs replaced by a move, the
// log's lock, the double-byte characters of the system code page, and the
// run-time library's own text mode.

#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#include "filter/Command.h"
#include "filter/FilterRule.h"
#include "filter/Folder.h"
#include "filter/System.h"
#include "filter/TextIo.h"
#include "tests/filter/FilterTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hashfix {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Listing;
using testing::ReadFile;
using testing::RunOptions;
using testing::RunResult;
using ::testing::StartsWith;
using testing::WriteFile;

// The usage text as the screen's text mode writes it.
std::string UsageOnScreen() {
    std::string usage;
    for (const char c : kUsageText) usage += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return usage;
}

class HashfixOnWindows : public testing::HashfixFixture {
protected:
    std::string filespec(const std::string& pattern) const { return in().string() + "\\" + pattern; }
};

TEST_F(HashfixOnWindows, ShowsTheUsageInTextModeForAnyCountButTwo) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"*.sqr"}, {"a", "b", "c"}}) {
        const RunResult result = Run(arguments);
        EXPECT_EQ(result.screen, UsageOnScreen());
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_FALSE(fs::exists(logPath()));
}

// TEMP, then TMP; with neither, the root of drive c.
TEST_F(HashfixOnWindows, LogsIntoTempThenTmpThenTheRootOfDriveC) {
    WriteFile(in() / "a.sqr", "x#\r\n");
    const fs::path tmp = dir_.path() / "tmp";
    fs::create_directory(tmp);

    RunOptions tmpOnly;
    tmpOnly.environment = {{"TMP", tmp.string()}};
    RunResult result = Run({filespec("*.sqr"), out().string()}, tmpOnly);
    EXPECT_EQ(result.status, 0) << result.screen;
    EXPECT_THAT(result.screen, HasSubstr("View " + tmp.string() + "\\hashfix.log for list"));
    EXPECT_THAT(ReadFile(tmp / "hashfix.log"), ::testing::EndsWith("\r\na.sqr\r\n"));

    const fs::path rootLog = "c:\\hashfix.log";
    fs::remove(rootLog);
    RunOptions neither;
    neither.environment = {{"PATH", "c:\\windows"}};
    result = Run({filespec("*.sqr"), out().string()}, neither);
    const std::string rootLogText = ReadFile(rootLog);
    fs::remove(rootLog);
    EXPECT_EQ(result.status, 0) << result.screen;
    EXPECT_THAT(result.screen, HasSubstr("View c:\\hashfix.log for list"));
    EXPECT_THAT(rootLogText, StartsWith("Opened Log File : "));
}

// The same folder by another name is still the input folder: the system's
// volume and file index say so, where a name would not.
TEST_F(HashfixOnWindows, RefusesTheInputFolderUnderAnotherName) {
    WriteFile(in() / "a.sqr", "keep#\r\n");
    for (const std::string& sameFolder :
         {in().string() + "\\.", in().string() + "\\..\\in", in().parent_path().string() + "/IN"}) {
        const RunResult result = Run({filespec("*.sqr"), sameFolder});
        EXPECT_EQ(result.status, 1) << sameFolder;
        EXPECT_THAT(result.screen, HasSubstr("is the folder of the input files")) << sameFolder;
        EXPECT_EQ(ReadFile(in() / "a.sqr"), "keep#\r\n");
        EXPECT_THAT(Listing(in()), ElementsAre("a.sqr"));
    }
}

TEST(FolderIdentity, IsTheVolumeAndFileIndexWhateverTheName) {
    testing::ScratchDir dir;
    fs::create_directory(dir.path() / "one");
    fs::create_directory(dir.path() / "two");
    Folder one, sameAsOne, two;
    ASSERT_EQ(one.open((dir.path() / "one").string(), true), 0);
    ASSERT_EQ(sameAsOne.open(dir.path().string() + "\\two\\..\\ONE\\", false), 0);
    ASSERT_EQ(two.open((dir.path() / "two").string(), false), 0);
    ASSERT_TRUE(one.identity());
    EXPECT_EQ(one.identity(), sameAsOne.identity());
    EXPECT_NE(one.identity(), two.identity());
    EXPECT_NE(one.identity()->index, 0U) << "the file index, which st_ino never gives here";
    Folder missing;
    EXPECT_EQ(missing.open((dir.path() / "three").string(), true), ENOENT);
}

// A copy its owner made read-only is not replaced; everything before it was
// written, and nothing of it is left half done.
TEST_F(HashfixOnWindows, DoesNotReplaceAReadOnlyOutput) {
    WriteFile(in() / "a.sqr", "a#\r\n");
    WriteFile(in() / "b.sqr", "b#\r\n");
    WriteFile(out() / "b.sqr", "protected\r\n");
    ASSERT_TRUE(::SetFileAttributesW((out() / "b.sqr").c_str(), FILE_ATTRIBUTE_READONLY));

    const RunResult result = Run({filespec("*.sqr"), out().string()});
    ::SetFileAttributesW((out() / "b.sqr").c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.screen, HasSubstr("Error opening output file " + out().string() +
                                         "\\b.sqr\r\nPermission denied\r\n"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "aN\r\n");
    EXPECT_EQ(ReadFile(out() / "b.sqr"), "protected\r\n");
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "b.sqr"));
}

// An existing copy is replaced whole by the move of the new one, which keeps
// the old one's hidden attribute, and no temporary file stays behind.
TEST_F(HashfixOnWindows, ReplacesAnExistingCopyByMovingTheNewOneOverIt) {
    WriteFile(in() / "a.sqr", "new#\nline\n");
    WriteFile(out() / "a.sqr", std::string(100000, 'o'));
    ASSERT_TRUE(::SetFileAttributesW((out() / "a.sqr").c_str(), FILE_ATTRIBUTE_HIDDEN));

    const RunResult result = Run({filespec("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result.screen;
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "newN\r\nline\r\n");
    EXPECT_NE(::GetFileAttributesW((out() / "a.sqr").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
}

// A Filespec without drive and folder is searched in the current folder, and
// the processing line names it with its drive and a backslash.
TEST_F(HashfixOnWindows, SearchesTheCurrentFolderForASpecWithoutFolder) {
    WriteFile(in() / "a.sqr", "x#\r\n");
    RunOptions options;
    options.workingFolder = in();
    options.environment = {{"TEMP", temp().string()}};
    const RunResult result = Run({"*.sqr", out().string()}, options);
    EXPECT_EQ(result.status, 0) << result.screen;
    EXPECT_THAT(result.screen, HasSubstr("Processing *.sqr in " + in().string() + "\\ to " + out().string()));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "xN\r\n");
}

// A run that does not get the log in a bounded time (another run holds its
// lock) takes the screen for its log, with the reason, and goes on to its
// summary; the log the other run holds is not touched.
TEST_F(HashfixOnWindows, RunThatDoesNotGetTheLogTakesTheScreen) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    const std::string othersLog = "Opened Log File : Mon Jan 05 07:03:09 2026\r\nanother run's log\r\n";
    WriteFile(logPath(), othersLog);
    const HANDLE holder =
        ::CreateFileW(logPath().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    ASSERT_TRUE(::LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                             MAXDWORD, &whole));

    const RunResult result = Run({filespec("*.sqr"), out().string()});
    ::CloseHandle(holder);

    EXPECT_EQ(result.status, 0) << result.screen;
    EXPECT_THAT(result.screen, StartsWith("Error Opening Log File : " + logPath().string() +
                                          "\r\nAnother run of HASHFIX is writing it\r\n"
                                          "Log will be printed to screenOpened Log File : "));
    EXPECT_THAT(result.screen, HasSubstr("Completed. Processed 1 files, changed 1 files"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(ReadFile(logPath()), othersLog);
}

// The lock is the log's only while its run lasts: the next run takes it.
TEST(LogLock, IsTakenByOneHolderAtATimeAndGoesWithTheHandle) {
    testing::ScratchDir dir;
    const fs::path path = dir.path() / "hashfix.log";
    WriteFile(path, "");
    const auto open = [&] {
        FileDescriptor file;
        FileFacts facts;
        EXPECT_FALSE(openForLog(path.string(), file, facts));
        return file;
    };
    FileDescriptor first = open();
    FileDescriptor second = open();
    ASSERT_EQ(lockExclusively(first, std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(lockExclusively(second, std::chrono::milliseconds(100)), EWOULDBLOCK);
    ASSERT_EQ(first.close(), 0);
    EXPECT_EQ(lockExclusively(second, std::chrono::milliseconds(0)), 0);
}

TEST_F(HashfixOnWindows, ReportsNoMatchInAFolderThatDoesNotExist) {
    const RunResult result = Run({in().string() + "\\missing\\*.sqr", out().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.screen,
              "No Files Found matching : *.sqr in " + in().string() + "\\missing\\\r\n" + UsageOnScreen());
}

// In a double-byte code page (here Japanese, 932) a character's second byte
// may be a backslash: 0x95 0x5C is one character. The name part starting
// with it stays whole, and the folder part ends at the real backslash. Wine
// takes a program's code page from its locale: tests/filter/CMakeLists.txt
// runs this test once more with a Japanese one.
TEST_F(HashfixOnWindows, StepsOverTheDoubleByteCharactersOfTheCodePage) {
    if (::GetACP() != 932) GTEST_SKIP() << "needs the code page 932 (LC_ALL=ja_JP.UTF-8 under Wine)";
    ASSERT_TRUE(isLeadByte('\x95'));
    const std::wstring name = L"\u8868a.sqr";  // 0x95 0x5C 'a' in code page 932
    {
        std::FILE* file = ::_wfopen((in() / name).c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fputs("x#\r\n", file);
        std::fclose(file);
    }
    const RunResult result = Run({filespec("\x95\x5C*.sqr"), out().string()});
    ASSERT_EQ(result.status, 0) << result.screen;
    EXPECT_THAT(result.screen, HasSubstr("Processing \x95\x5C*.sqr in " + in().string() + "\\ to "));
    EXPECT_EQ(ReadFile(out() / name), "xN\r\n");
}

// hashfix's own text mode, the one the Linux build has too, against the
// run-time library's: fgets into a 1024-byte buffer from a file opened "rt", the
// rule, fputs into one opened "wt". Both must write the same bytes.
TEST(TextModeOfTheRunTimeLibrary, WritesWhatTheProgramsOwnTextModeWrites) {
    testing::ScratchDir dir;
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        const std::string raw = testing::RandomReportText(random, random() % 12000);
        WriteFile(dir.path() / "in", raw);

        std::string runtime;
        bool runtimeChanged = false;
        {
            std::FILE* in = ::_wfopen((dir.path() / "in").c_str(), L"rt");
            std::FILE* out = ::_wfopen((dir.path() / "runtime").c_str(), L"wt");
            ASSERT_NE(in, nullptr);
            ASSERT_NE(out, nullptr);
            char line[1024];
            char filtered[1024];
            while (std::fgets(line, sizeof line, in) != nullptr) {
                // As fgets gives it: the text up to its first NUL (the random
                // text holds none).
                const std::string_view piece(line);
                filterLine(piece, filtered, runtimeChanged);
                std::fwrite(filtered, 1, piece.size(), out);
            }
            std::fclose(in);
            std::fclose(out);
            runtime = ReadFile(dir.path() / "runtime");
        }

        FileDescriptor in = testing::OpenDescriptor(dir.path() / "in", false);
        FileDescriptor out = testing::OpenDescriptor(dir.path() / "own", true);
        TextModeReader reader(in.get());
        TextModeWriter writer(out.get());
        bool ownChanged = false;
        PieceRun run;
        while (reader.next(run)) {
            filterPieces(run.text, run.size, run.pieceStarts, ownChanged);
            writer.writeRun(run);
        }
        ASSERT_TRUE(writer.flush());
        ASSERT_EQ(out.close(), 0);
        ASSERT_EQ(ReadFile(dir.path() / "own"), runtime) << "round " << round;
        ASSERT_EQ(ownChanged, runtimeChanged) << "round " << round;
    }
}

}  // namespace
}  // namespace hashfix
