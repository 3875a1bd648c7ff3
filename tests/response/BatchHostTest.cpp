#include "setup/response/BatchHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>

#include "setup/scripts/CreateScripts.h"

namespace schemagen {
namespace {

using namespace std::chrono_literals;

TEST(BatchHostTest, WritesTheSummaryToOneStreamAndEveryOtherBoxToTheOther) {
    std::ostringstream out;
    std::ostringstream err;
    BatchHost host(out, err);

    EXPECT_EQ(host.ShowMessage(ScriptsCreatedMessage("/x/out", "HRDMOORA.LWS")), MessageResult::Ok);
    EXPECT_TRUE(host.summaryShown());
    EXPECT_EQ(
        out.str(),
        "Loadwright Scripts Created: SCHEMAGEN created the following Loadwright script files in /X/OUT\n\n"
        "HRDMOORA.LWS\n");

    // Lines split at CR, LF and CR LF alike; nobody answers, so the default button is chosen.
    const MessageResult answer = host.ShowMessage({"Title", "one\rtwo\nthree\r\nfour\r\r", MessageIcon::Stop,
                                                   MessageButtons::YesNo, MessageResult::No});
    EXPECT_EQ(answer, MessageResult::No);
    EXPECT_EQ(err.str(), "Title: one\ntwo\nthree\nfour\n\n\n");
    EXPECT_EQ(host.otherMessages(), 1);
}

TEST(BatchHostTest, WaitsForTheWatchedDescriptorWithATimeLimit) {
    std::ostringstream out;
    BatchHost host(out, out);
    EXPECT_EQ(host.WaitForWatched(10ms), BatchHost::WaitResult::NothingWatched);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    // The handler ends the watch, as the completion click does.
    host.WatchDescriptor(fds[0], [&] {
        ++calls;
        char c;
        EXPECT_EQ(read(fds[0], &c, 1), 1);
        host.WatchDescriptor(-1, nullptr);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(host.WaitForWatched(50ms), BatchHost::WaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 50ms);
    EXPECT_EQ(calls, 0);

    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(host.WaitForWatched(10s), BatchHost::WaitResult::Handled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(host.WaitForWatched(10ms), BatchHost::WaitResult::NothingWatched);
    close(fds[0]);
    close(fds[1]);
}

// Names from the CD reach messages and reports; none of their bytes may act
// on the terminal.
TEST(TerminalText, ShowsControlCharactersAndBytesThatAreNoUtf8AsEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text, stays", "plain text, stays"},
        {"line\nfeeds\nstay", "line\nfeeds\nstay"},
        {"clear\x1B[2Jscreen", "clear\\x1B[2Jscreen"},
        {"bell\x07, cr\r, tab\t, nul" + std::string(1, '\0'), "bell\\x07, cr\\x0D, tab\\x09, nul\\x00"},
        {"del\x7F", "del\\x7F"},
        {"C1 csi\xC2\x9B", "C1 csi\\xC2\\x9B"},
        {"raw csi\x9B, latin-1 \xE9", "raw csi\\x9B, latin-1 \\xE9"},
        {"overlong esc\xC0\x9B", "overlong esc\\xC0\\x9B"},
        {"letters \xC3\xA9\xE2\x82\xAC and \xEF\xBF\xBD", "letters \xC3\xA9\xE2\x82\xAC and \xEF\xBF\xBD"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(TerminalText(text), shown) << shown;
}

TEST(TerminalText, IsHowTheBatchHostWritesEveryMessageLine) {
    std::ostringstream out;
    std::ostringstream err;
    BatchHost host(out, err);
    host.ShowMessage({"Ti\x1Btle", "one\x1B[2J\rtwo\x07\nthree", MessageIcon::Stop, MessageButtons::Ok,
                      MessageResult::Ok});
    EXPECT_EQ(err.str(), "Ti\\x1Btle: one\\x1B[2J\ntwo\\x07\nthree\n");
    host.ShowMessage(ScriptsCreatedMessage("/cd\x1B[2J/scripts", "HRDMOORA.LWS"));
    EXPECT_EQ(out.str(),
              "Loadwright Scripts Created: SCHEMAGEN created the following Loadwright script files in "
              "/CD\\x1B[2J/SCRIPTS\n\nHRDMOORA.LWS\n");
}

}  // namespace
}  // namespace schemagen
