/*
 * Checks a host that writes message boxes to streams, answers them itself and can wait on a
 * descriptor. One test follows two boxes to their streams and the host's record of them; the other
 * takes a watch on a pipe through its states: none, timed out, handled, ended.
 */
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
    // Six pieces come out, each with its own line end: the CR LF is one break, while the two CRs
    // at the end leave two empty lines.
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
        // Taking the byte empties the pipe; the -1 below then ends the watch from inside its own
        // handler.
        EXPECT_EQ(read(fds[0], &c, 1), 1);
        host.WatchDescriptor(-1, nullptr);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(host.WaitForWatched(50ms), BatchHost::WaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 50ms);
    EXPECT_EQ(calls, 0);

    ASSERT_EQ(write(fds[1], "x", 1), 1);
    // The byte is already in the pipe, so 10 s is only an upper limit.
    EXPECT_EQ(host.WaitForWatched(10s), BatchHost::WaitResult::Handled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(host.WaitForWatched(10ms), BatchHost::WaitResult::NothingWatched);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace schemagen
