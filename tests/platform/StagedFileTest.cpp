/*
 * Checks that a file written through StagedFile appears under its final name whole or not at all.
 * Create opens a temporary file in the final file's folder, the buffer takes the text, and Commit
 * renames it into place; an object that goes without a commit removes its file. Most tests end by
 * listing the folder, because a leftover temporary file is as much a failure as wrong contents.
 * Cases that end the process or change its user run in a forked child, whose report is empty when
 * all went well.
 */
#include "setup/platform/StagedFile.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/RunInChild.h"
#include "tests/support/ScratchFiles.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::Listing;
using testing::ReadFile;
using testing::RunInChild;
using testing::TempDir;

// The stream only borrows the file's buffer, so a test can call this several times and each text
// goes behind the one before.
void Write(StagedFile& file, const std::string& text) {
    std::ostream out(&file.buffer());
    out << text;
    out.flush();
}

class StagedFileTest : public ::testing::Test {
protected:
    // Only names the place; no file is there until a test writes or commits one, and each test
    // gets a new folder.
    fs::path Final() const { return dir.path() / "SCRIPT.LWS"; }
    TempDir dir;
};

// OwnerOnly must come out as 0600 even under umask 0277, which would take the owner's write bit
// from a plainly created file and leave 0400. Default follows the umask: 0666 without the bits of
// 0022 is 0644.
TEST_F(StagedFileTest, CommitsTheWholeFileWithTheModeAskedWhateverTheUmask) {
    const struct {
        StagedFileMode mode;
        mode_t umask;
        fs::perms expected;
    } cases[] = {
        {StagedFileMode::OwnerOnly, 0000, fs::perms(0600)}, {StagedFileMode::OwnerOnly, 0022, fs::perms(0600)},
        {StagedFileMode::OwnerOnly, 0277, fs::perms(0600)}, {StagedFileMode::Default, 0000, fs::perms(0666)},
        {StagedFileMode::Default, 0022, fs::perms(0644)},   {StagedFileMode::Default, 0077, fs::perms(0600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask);
        // The file of the round before would otherwise still be there with its own mode.
        fs::remove(Final());
        const mode_t previous = umask(c.umask);
        StagedFile file;
        // The result is kept instead of asserted at once. The umask belongs to the whole process,
        // and a failed ASSERT leaves the function, so the old one must be back before that. Commit
        // then runs under the old umask, which must not change the mode.
        const bool created = file.Create(Final().string(), c.mode);
        umask(previous);
        ASSERT_TRUE(created) << file.error().text;
        Write(file, "whole\r\n");
        ASSERT_TRUE(file.Commit()) << file.error().text;
        EXPECT_EQ(ReadFile(Final()), "whole\r\n");
        EXPECT_EQ(fs::status(Final()).permissions(), c.expected);
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"SCRIPT.LWS"});
    }
}

TEST_F(StagedFileTest, ThePreviousFileStaysUntilTheCommitAndAFileNotCommittedIsRemoved) {
    dir.Write("SCRIPT.LWS", "previous\r\n");
    {
        StagedFile file;
        ASSERT_TRUE(file.Create(Final().string(), StagedFileMode::OwnerOnly));
        Write(file, std::string(300 * 1024, 'x'));  // more than the buffer: on the disk already
        EXPECT_EQ(ReadFile(Final()), "previous\r\n");
        // The previous file and the temporary one.
        ASSERT_EQ(Listing(dir.path()).size(), 2u);
        // It has to be the same folder: a rename replaces a file in one step only within one file
        // system.
        EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), dir.path());
    }
    // The object went out of scope without a commit, which is what took its file away.
    EXPECT_EQ(ReadFile(Final()), "previous\r\n");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"SCRIPT.LWS"});
}

// Two writers of one name at the same time: each has its own temporary file,
// and the last rename puts one whole file in place, never a mix.
TEST_F(StagedFileTest, TwoWritersOfOneNameLeaveOneWholeFile) {
    StagedFile first, second;
    ASSERT_TRUE(first.Create(Final().string(), StagedFileMode::OwnerOnly));
    ASSERT_TRUE(second.Create(Final().string(), StagedFileMode::OwnerOnly));
    // Different letters and lengths, so that a mix of the two, or a long text cut short, could not
    // pass for either.
    const std::string a(100 * 1024, 'a'), b(70 * 1024, 'b');
    Write(first, a.substr(0, a.size() / 2));
    Write(second, b);
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadFile(Final()), b);
    // The first writer goes on after the other's commit; its temporary file is untouched by that,
    // and the later rename wins.
    Write(first, a.substr(a.size() / 2));
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(ReadFile(Final()), a);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"SCRIPT.LWS"});
}

// A rename replaces the link itself, where opening the final name for writing would follow it. The
// second round has a link to nothing, and following that one would create the file it points at.
TEST_F(StagedFileTest, ALinkAtTheFinalNameIsReplacedAndItsTargetNeverWritten) {
    const fs::path target = dir.Write("elsewhere/target", "someone else's\n");
    for (const fs::path& pointsAt : {target, dir.path() / "elsewhere/missing"}) {
        SCOPED_TRACE(pointsAt);
        fs::remove(Final());
        fs::create_symlink(pointsAt, Final());
        StagedFile file;
        ASSERT_TRUE(file.Create(Final().string(), StagedFileMode::Default));
        Write(file, "mine\n");
        ASSERT_TRUE(file.Commit()) << file.error().text;
        EXPECT_FALSE(fs::is_symlink(Final()));
        EXPECT_EQ(ReadFile(Final()), "mine\n");
        EXPECT_EQ(ReadFile(target), "someone else's\n");
        EXPECT_FALSE(fs::exists(dir.path() / "elsewhere/missing"));
    }
}

TEST_F(StagedFileTest, RefusesAFolderAndAFileItsOwnerProtectedFromWriting) {
    fs::create_directory(Final());
    StagedFile file;
    // The refusal comes from Create, before the caller has written anything.
    EXPECT_FALSE(file.Create(Final().string(), StagedFileMode::OwnerOnly));
    EXPECT_EQ(file.error().number, EISDIR);
    fs::remove(Final());

    // Root may write any file, so as root the case is made by 'nobody'.
    const passwd* nobody = getuid() == 0 ? getpwnam("nobody") : nullptr;
    if (getuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user 'nobody' to run the case as";
    dir.Write("SCRIPT.LWS", "protected\n");
    fs::permissions(Final(), fs::perms(0444));
    // The folder goes to nobody as well, so that a temporary file could be made there and the
    // refusal can only come from the file's own mode. A rename needs write permission on the
    // folder alone and would replace a protected file, which is why the file has to be checked
    // itself.
    if (nobody != nullptr) {
        ASSERT_EQ(chown(dir.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(chown(Final().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // In a child because a process that has given up root cannot take it back.
    const ChildOutcome child = RunInChild([&]() -> std::string {
        // The group goes first, since after setuid the process may no longer change it.
        if (nobody != nullptr && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            return "cannot become nobody";
        StagedFile protectedFile;
        if (protectedFile.Create(Final().string(), StagedFileMode::OwnerOnly)) return "created";
        // Checks made in the child do not reach the parent's test result, so the child reports in
        // text, and the empty text means success.
        return protectedFile.error().number == EACCES ? "" : protectedFile.error().text;
    });
    EXPECT_TRUE(child.returned());
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(ReadFile(Final()), "protected\n");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"SCRIPT.LWS"});
}

// The program ends by the signal, as with its default action, and the
// temporary file is gone.
TEST_F(StagedFileTest, ASignalThatEndsTheProgramRemovesTheTemporaryFile) {
    dir.Write("SCRIPT.LWS", "previous\r\n");
    // SIGKILL is not in the list, as no handler can run for it.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGRTMIN}) {
        SCOPED_TRACE(strsignal(signal));
        const ChildOutcome child = RunInChild([&]() -> std::string {
            const rlimit noDump{0, 0};  // SIGQUIT's default action dumps
            ::setrlimit(RLIMIT_CORE, &noDump);
            StagedFile file;
            if (!file.Create(Final().string(), StagedFileMode::OwnerOnly)) return file.error().text;
            Write(file, std::string(100 * 1024, 'x'));
            raise(signal);
            return "not ended by the signal";
        });
        // WTERMSIG means something only for a child ended by a signal. This also tells a real end
        // by the signal from a handler that cleans up and calls exit.
        ASSERT_TRUE(WIFSIGNALED(child.status)) << child.report;
        EXPECT_EQ(WTERMSIG(child.status), signal);
        EXPECT_EQ(ReadFile(Final()), "previous\r\n");
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"SCRIPT.LWS"});
    }
}

// A fault of the program's own (here a write to a page it may not write)
// removes nothing: the slots the paths lie in may be what went wrong. The
// same signal sent by someone asks the program to end, and the file goes.
TEST_F(StagedFileTest, OnlyAFaultSignalThatWasSentRemovesTheTemporaryFile) {
    const struct {
        const char* name;
        bool ownFault;
        std::vector<std::string> left;
    } cases[] = {{"a fault of its own", true, {"SCRIPT.LWS", "temporary"}},
                 {"sent by kill", false, {"SCRIPT.LWS"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round with the program's own fault leaves a temporary file behind, so each round
        // starts from an empty folder.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        dir.Write("SCRIPT.LWS", "previous\r\n");
        const ChildOutcome child = RunInChild([&]() -> std::string {
            // No dump, and the fault left to the program rather than to a
            // sanitizer's report.
            const rlimit noDump{0, 0};
            ::setrlimit(RLIMIT_CORE, &noDump);
            ::signal(SIGSEGV, SIG_DFL);
            // Made after SIGSEGV was set to its default, because setting it later would throw out
            // a handler installed by Create.
            StagedFile file;
            if (!file.Create(Final().string(), StagedFileMode::OwnerOnly)) return file.error().text;
            Write(file, "half\n");
            if (!c.ownFault) {
                ::kill(::getpid(), SIGSEGV);
                return "not ended by the signal";
            }
            // The page may be read but not written, so the store below faults for certain;
            // volatile keeps the compiler from dropping it.
            void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page == MAP_FAILED) return "no page";
            *static_cast<volatile char*>(page) = 'x';
            return "not ended by the fault";
        });
        ASSERT_TRUE(WIFSIGNALED(child.status)) << child.report;
        EXPECT_EQ(WTERMSIG(child.status), SIGSEGV);
        EXPECT_EQ(ReadFile(Final()), "previous\r\n");
        std::vector<std::string> left = Listing(dir.path());
        // The end of a temporary name varies, so the fixed front is matched and a fixed word put
        // in its place.
        for (std::string& name : left) {
            if (name.starts_with(".SCRIPT.LWS-")) name = "temporary";
        }
        // Sorted after the renaming, since the dot put the name in front of SCRIPT.LWS and the new
        // word belongs behind it.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
}

// Started under nohup, the program goes on after a hang-up and commits.
TEST_F(StagedFileTest, ASignalIgnoredBeforehandStaysIgnored) {
    const ChildOutcome child = RunInChild([&]() -> std::string {
        ::signal(SIGHUP, SIG_IGN);
        StagedFile file;
        if (!file.Create(Final().string(), StagedFileMode::OwnerOnly)) return file.error().text;
        // Comes back only while the signal is ignored; a handler installed over that would end the
        // child here and returned() would be false.
        raise(SIGHUP);
        Write(file, "after the hang-up\n");
        return file.Commit() ? "" : file.error().text;
    });
    ASSERT_TRUE(child.returned());
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(ReadFile(Final()), "after the hang-up\n");
}

// A child forked to start another program inherits the handler until it runs
// that program; a signal to it must not take its parent's file away.
TEST_F(StagedFileTest, AForkedChildsSignalLeavesItsParentsFile) {
    const ChildOutcome child = RunInChild([&]() -> std::string {
        StagedFile file;
        if (!file.Create(Final().string(), StagedFileMode::OwnerOnly)) return file.error().text;
        // Forked after Create, so the grandchild has its own copy of the handler and of the path
        // to remove.
        const ChildOutcome grandchild = RunInChild([] {
            raise(SIGTERM);
            return std::string();
        });
        if (!WIFSIGNALED(grandchild.status)) return "the grandchild was not ended by the signal";
        // Both are asked for: the signal must still end the grandchild, and the file must stay,
        // because it belongs to the process that created it.
        if (!fs::exists(file.temporaryPath())) return "the temporary file is gone";
        Write(file, "committed\n");
        return file.Commit() ? "" : file.error().text;
    });
    ASSERT_TRUE(child.returned());
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(ReadFile(Final()), "committed\n");
}

}  // namespace
}  // namespace schemagen
