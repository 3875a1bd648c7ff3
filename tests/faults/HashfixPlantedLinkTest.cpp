// A report folder that others may write: anyone can put a link among the
// inputs, or a file among the outputs, before a run of someone who may read
// more than they may. A copy never lets anyone read what they could not read
// before.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/faults/HashfixFaults.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kLinkOfAnotherUser =
    "A symbolic link made by another user to a file that is not theirs, which is not followed";

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("lstat failed: " + path.string());
    return info.st_mode & 07777;
}

struct stat StatOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("lstat failed: " + path.string());
    return info;
}

class HashfixPlanted : public HashfixFaults {
protected:
    HashfixPlanted() {
        fs::create_directory(privateFolder());
        fs::permissions(privateFolder(), fs::perms::owner_all);
        WriteFile(secret(), "password#root\r\n");
        fs::permissions(secret(), fs::perms::owner_read | fs::perms::owner_write);
        WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
        // The report folder others may write.
        fs::permissions(in(), fs::perms::all);
        planter_ = OrdinaryAccount();
        if (!planter_) ADD_FAILURE() << "there is no user 'nobody' to plant as";
    }

    fs::path privateFolder() const { return scratch_.path() / "private"; }
    fs::path secret() const { return privateFolder() / "secret.sqr"; }
    const Account& planter() const { return *planter_; }

    // The planter's steps, made as the ordinary user.
    void AsPlanter(const std::vector<std::string>& command) const {
        ProgramRun run{.program = "/bin/sh", .arguments = {"-c", "umask 0 && exec \"$0\" \"$@\""}};
        run.arguments.insert(run.arguments.end(), command.begin(), command.end());
        run.account = planter();
        const ProgramResult result = RunProgram(run);
        ASSERT_EQ(result.status, 0) << result;
    }

    // Whether the planter can read the file: what a copy hands on.
    bool PlanterReads(const fs::path& path) const {
        const ProgramResult read =
            RunProgram({.program = "/bin/cat", .arguments = {path.string()}, .account = planter()});
        return read.status == 0;
    }

    std::optional<Account> planter_;
};

// Sound: the planter's link to a file that only the runner may read is not
// followed (it is neither the runner's link nor its target's owner's): the
// run stops there with the usual "Error opening" failure and the reason,
// status 1, no copy of the file is made (an earlier copy stays), and the
// planter reads nothing new. Before, the copy was 0644.
TEST_F(HashfixPlanted, LinkOfAnotherUserIsNotFollowed) {
    for (const bool earlierCopy : {false, true}) {
        SCOPED_TRACE(earlierCopy ? "over an earlier copy" : "into an empty folder");
        fs::remove_all(out());
        fs::create_directory(out());
        if (earlierCopy) WriteFile(out() / "zz.sqr", "an earlier copy\r\n");
        fs::remove(in() / "zz.sqr");
        AsPlanter({"ln", "-s", secret().string(), inPath("zz.sqr")});
        ASSERT_EQ(StatOf(in() / "zz.sqr").st_uid, planter().uid);
        ASSERT_FALSE(PlanterReads(in() / "zz.sqr"));

        const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()});

        EXPECT_EQ(result.status, 1) << result;
        EXPECT_EQ(result.out, Opening("*.sqr") + "Error opening " + inPath("zz.sqr") + "\n" +
                                  kLinkOfAnotherUser + "\n" + kUsage);
        const std::vector<std::string> kept =
            earlierCopy ? std::vector<std::string>{"a.sqr", "zz.sqr"} : std::vector<std::string>{"a.sqr"};
        EXPECT_EQ(Listing(out()), kept);
        if (earlierCopy) {
            EXPECT_EQ(ReadFile(out() / "zz.sqr"), "an earlier copy\r\n");
        }
        EXPECT_EQ(ReadFile(secret()), "password#root\r\n");
        EXPECT_EQ(ModeOf(secret()), 0600U);
    }
}

// Sound: a link is followed where the runner made it, or the owner of the
// file it leads to; the copy is then no more open than that file (0600 here,
// whatever the umask grants), so the planter still reads nothing.
TEST_F(HashfixPlanted, LinkOfTheRunnerOrOfTheTargetsOwnerIsFollowed) {
    const fs::path planterFile = scratch_.path() / "planters" / "own.sqr";
    fs::create_directory(planterFile.parent_path());
    WriteFile(planterFile, "own#\r\n");
    fs::permissions(planterFile, fs::perms::owner_read | fs::perms::owner_write);
    GiveTo(planterFile.parent_path(), planter());
    GiveTo(planterFile, planter());
    fs::create_symlink(secret(), in() / "runner.sqr");
    AsPlanter({"ln", "-s", planterFile.string(), inPath("target-owner.sqr")});
    const ScopedUmask mask(022);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "runner.sqr", "target-owner.sqr"));
    EXPECT_EQ(ReadFile(out() / "runner.sqr"), "passwordNroot\r\n");
    EXPECT_EQ(ReadFile(out() / "target-owner.sqr"), "ownN\r\n");
    for (const char* name : {"runner.sqr", "target-owner.sqr"}) {
        EXPECT_EQ(ModeOf(out() / name), 0600U) << name;
        EXPECT_FALSE(PlanterReads(out() / name)) << name;
    }
    EXPECT_EQ(ModeOf(out() / "a.sqr"), 0644U);
}

// Sound: an output that the planter put there first (a file of theirs that
// everyone may read and write) is replaced by a copy that is no more open
// than its input; only the runner's own output keeps its mode.
TEST_F(HashfixPlanted, OutputOfAnotherUserDoesNotLendItsMode) {
    fs::permissions(out(), fs::perms::all);
    fs::rename(in() / "a.sqr", privateFolder() / "a.sqr");
    WriteFile(in() / "pay.sqr", "PAY#\r\n");
    fs::permissions(in() / "pay.sqr", fs::perms::owner_read | fs::perms::owner_write);
    AsPlanter({"sh", "-c", "printf 'planted\\r\\n' >\"$1\" && chmod 0666 \"$1\"", "sh", outPath("pay.sqr")});
    ASSERT_EQ(ModeOf(out() / "pay.sqr"), 0666U);
    const ScopedUmask mask(022);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(ReadFile(out() / "pay.sqr"), "PAYN\r\n");
    EXPECT_EQ(ModeOf(out() / "pay.sqr"), 0600U);
    EXPECT_EQ(StatOf(out() / "pay.sqr").st_uid, ::geteuid());
    EXPECT_FALSE(PlanterReads(out() / "pay.sqr"));
}

struct ModeCase {
    std::string name;
    mode_t umask;
    mode_t input;
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixCopyMode : public HashfixFaults, public ::testing::WithParamInterface<ModeCase> {};

// Sound: a new copy gets 0666 less the umask, limited to the input's own
// permissions plus the owner's read and write (so that the next run may
// replace it, also after a read-only input); never execute bits.
TEST_P(HashfixCopyMode, IsNoMoreOpenThanItsInput) {
    const ModeCase& c = GetParam();
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    fs::permissions(in() / "a.sqr", static_cast<fs::perms>(c.input));
    const ScopedUmask mask(c.umask);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(ModeOf(out() / "a.sqr"), c.expected);
    EXPECT_EQ(ModeOf(in() / "a.sqr"), c.input);
}

INSTANTIATE_TEST_SUITE_P(Table, HashfixCopyMode,
                         ::testing::Values(ModeCase{"OwnerOnly", 022, 0600, 0600},
                                           ModeCase{"OwnerReadOnly", 022, 0400, 0600},
                                           ModeCase{"GroupReadable", 022, 0640, 0640},
                                           ModeCase{"GroupWritableLessTheUmask", 022, 0660, 0640},
                                           ModeCase{"GroupWritableWithoutUmask", 0, 0660, 0660},
                                           ModeCase{"ReadOnlyForAll", 022, 0444, 0644},
                                           // Everyone may read it, the group included.
                                           ModeCase{"OthersButNotGroup", 022, 0604, 0644},
                                           ModeCase{"OpenToAll", 022, 0777, 0644},
                                           ModeCase{"OpenToAllWithoutUmask", 0, 0777, 0666},
                                           ModeCase{"OpenToAllUnderUmask077", 077, 0777, 0600}),
                         [](const auto& info) { return info.param.name; });

// Sound: in an output folder whose set-group-ID bit gives every new file the
// folder's group, the input's group bits do not pass to that other group; they
// do where the input has that group too.
TEST_F(HashfixFaults, CopyInASetGroupIdFolderGivesTheGroupOnlyWhatItHad) {
    const std::optional<Account> other = OrdinaryAccount();
    ASSERT_TRUE(other) << "there is no user 'nobody' whose group to use";
    ASSERT_NE(other->gid, ::getegid());
    ASSERT_EQ(::chown(out().c_str(), static_cast<uid_t>(-1), other->gid), 0);
    fs::permissions(out(), fs::perms::set_gid, fs::perm_options::add);
    WriteFile(in() / "own-group.sqr", "A#\r\n");
    WriteFile(in() / "folder-group.sqr", "B#\r\n");
    fs::permissions(in() / "own-group.sqr", static_cast<fs::perms>(0640));
    fs::permissions(in() / "folder-group.sqr", static_cast<fs::perms>(0660));
    ASSERT_EQ(::chown((in() / "folder-group.sqr").c_str(), static_cast<uid_t>(-1), other->gid), 0);
    const ScopedUmask mask(022);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_THAT(result.out, HasSubstr("Processed 2 files, changed 2 files"));
    EXPECT_EQ(StatOf(out() / "own-group.sqr").st_gid, other->gid);
    EXPECT_EQ(ModeOf(out() / "own-group.sqr"), 0600U);
    EXPECT_EQ(StatOf(out() / "folder-group.sqr").st_gid, other->gid);
    EXPECT_EQ(ModeOf(out() / "folder-group.sqr"), 0640U);
}

}  // namespace
}  // namespace schemagen::faults
