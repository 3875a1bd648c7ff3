// The log under its fixed name in a shared temporary folder, where anyone may
// have put something first: whatever is found there is never written through
// or into unless it is the user's own log; otherwise the log goes to the
// screen, as when it cannot be created.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/faults/HashfixFaults.h"

namespace schemagen::faults {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// What a folder holds, as far as a run could change it: per name its kind,
// owner, mode and content or link target.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) throw std::runtime_error("lstat failed");
        std::string text = std::to_string(info.st_uid) + " " + std::to_string(info.st_mode) + " ";
        if (S_ISLNK(info.st_mode)) text += "-> " + fs::read_symlink(entry.path()).string();
        if (S_ISREG(info.st_mode)) text += ReadFile(entry.path());
        result[entry.path().filename().string()] = text;
    }
    return result;
}

// Where the log lies, and the users around the run.
struct Planting {
    fs::path log;
    fs::path victim;  // a file of the run's user with content, in a folder of its own
    Account runner;   // the user the run is made as
    Account other;    // another user, who may have planted something
};

struct SharedLogCase {
    std::string name;
    bool asOrdinaryUser;  // the run is made as the ordinary user, not as the one who runs the tests
    void (*plant)(const Planting& p);
    std::string reason;  // the reason the log goes to the screen; empty: the log file is used
};

void PrintTo(const SharedLogCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kLink = "A symbolic link, which is not followed";
const std::string kOwnedByAnother = "Owned by another user";

class HashfixSharedLog : public HashfixFaults, public ::testing::WithParamInterface<SharedLogCase> {
protected:
    fs::path victims() const { return scratch_.path() / "victims"; }
};

// Sound: the run goes on as the specified fall-back has it when the log
// cannot be created ("Error Opening Log File", the reason, "Log will be
// printed to screen", then every log line on the screen, status 0), and
// neither the temporary folder nor anyone's file is changed; the user's own
// log from an earlier run is emptied and written as always.
TEST_P(HashfixSharedLog, IsNeverWrittenThroughALinkOrIntoAnotherUsersFile) {
    const SharedLogCase& c = GetParam();
    fs::create_directory(victims());
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(victims() / "victim", "someone's data\r\n");
    const std::optional<Account> ordinary = OrdinaryAccount();
    ASSERT_TRUE(ordinary) << "there is no user 'nobody' to run the case as";
    const Account self{::geteuid(), ::getegid(), false};
    Planting planting{temp() / "hashfix.log", victims() / "victim", self, *ordinary};
    if (c.asOrdinaryUser) {
        planting.runner = OrdinaryUserFor({out(), temp(), planting.victim});
        planting.other = self;
    }
    c.plant(planting);
    const fs::path& log = planting.log;
    const auto victimsBefore = Snapshot(victims());
    const auto tempBefore = Snapshot(temp());

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()},
                                         {.account = planting.runner, .hangLimit = std::chrono::seconds(60)});

    EXPECT_FALSE(result.hung) << result;
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(Snapshot(victims()), victimsBefore);
    const std::string completed = "\nCompleted. Processed 1 files, changed 1 files written to " +
                                  out().string() + "\nView " + log.string() + " for list of files changed.\n";
    if (c.reason.empty()) {
        EXPECT_EQ(result.out, Opening("*.sqr") + completed);
        EXPECT_THAT(LogLines(), ::testing::ElementsAre(StartsWith("Opened Log File : "),
                                                       HasSubstr("Processing"), "a.sqr"));
        return;
    }
    EXPECT_THAT(result.out, StartsWith("Error Opening Log File : " + log.string() + "\n" + c.reason +
                                       "\nLog will be printed to screen" + "Opened Log File : "));
    const std::string processing = "Processing *.sqr in " + in().string() + "/ to " + out().string() + "\n";
    EXPECT_THAT(result.out,
                ::testing::EndsWith("working...\n" + processing + processing + "a.sqr\n" + completed));
    EXPECT_EQ(Snapshot(temp()), tempBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HashfixSharedLog,
    ::testing::Values(SharedLogCase{"LinkToAnotherFile", false,
                                    [](const Planting& p) { fs::create_symlink(p.victim, p.log); }, kLink},
                      // Following it would create a file wherever the link points.
                      SharedLogCase{"LinkThatLeadsNowhere", false,
                                    [](const Planting& p) {
                                        fs::create_symlink(p.victim.parent_path() / "created", p.log);
                                    },
                                    kLink},
                      // The ordinary user's own file, which they may write, behind another user's link.
                      SharedLogCase{"LinkPlantedForAnOrdinaryUser", true,
                                    [](const Planting& p) {
                                        fs::create_symlink(p.victim, p.log);
                                        GiveTo(p.log, p.other);
                                    },
                                    kLink},
                      // Root may write anywhere; this file is not its to empty.
                      SharedLogCase{"FileOfAnotherUser", false,
                                    [](const Planting& p) {
                                        WriteFile(p.log, "another user's log\r\n");
                                        GiveTo(p.log, p.other);
                                    },
                                    kOwnedByAnother},
                      SharedLogCase{"WritableFileOfAnotherUser", true,
                                    [](const Planting& p) {
                                        WriteFile(p.log, "another user's log\r\n");
                                        fs::permissions(p.log, static_cast<fs::perms>(0666));
                                        GiveTo(p.log, p.other);
                                    },
                                    kOwnedByAnother},
                      // The user's own file under a second name: emptying the log would empty it.
                      SharedLogCase{"HardLinkToAFileOfTheUser", false,
                                    [](const Planting& p) { fs::create_hard_link(p.victim, p.log); },
                                    "Another name leads to the same file (a hard link)"},
                      // No one reads it: an open that waited would wait for ever.
                      SharedLogCase{"FifoWithoutReader", false,
                                    [](const Planting& p) {
                                        if (::mkfifo(p.log.c_str(), 0666) != 0)
                                            throw std::runtime_error("mkfifo failed");
                                    },
                                    "No such device or address"},
                      SharedLogCase{"LogOfAnEarlierRun", false,
                                    [](const Planting& p) {
                                        WriteFile(p.log, "an earlier run's log, longer than this one\r\n");
                                    },
                                    ""},
                      SharedLogCase{"LogOfAnEarlierRunOfTheOrdinaryUser", true,
                                    [](const Planting& p) {
                                        WriteFile(p.log, "an earlier run's log, longer than this one\r\n");
                                        fs::permissions(p.log, static_cast<fs::perms>(0600));
                                        GiveTo(p.log, p.runner);
                                    },
                                    ""}),
    [](const auto& info) { return info.param.name; });

// Sound: a FIFO that someone reads is not a log file either; nothing is
// written into it.
TEST_F(HashfixFaults, LogIsAFifoThatSomeoneReads) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    const fs::path log = temp() / "hashfix.log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0);
    const int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    const ProgramResult result =
        Hashfix({inPath("*.sqr"), out().string()}, {.hangLimit = std::chrono::seconds(60)});

    char buffer[256];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_THAT(result.out, StartsWith("Error Opening Log File : " + log.string() +
                                       "\nNot a regular file\nLog will be printed to screen"));
    EXPECT_LE(got, 0) << "the log was written into the FIFO";
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
}

}  // namespace
}  // namespace schemagen::faults
