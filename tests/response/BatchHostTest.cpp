#include "setup/response/BatchHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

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

// News that comes when the test says, after the time the source is asked to wait.
class ScriptedNews final : public Watchable {
public:
    bool WaitForNews(std::chrono::milliseconds limit) override {
        waited.push_back(limit);
        return newsWaiting;
    }
    std::intptr_t SystemWaitHandle() const override { return kNoSystemWait; }

    bool newsWaiting = false;
    std::vector<std::chrono::milliseconds> waited;
};

TEST(BatchHostTest, WaitsForTheWatchedSourceWithATimeLimit) {
    std::ostringstream out;
    BatchHost host(out, out);
    EXPECT_EQ(host.WaitForWatched(10ms), BatchHost::WaitResult::NothingWatched);

    ScriptedNews news;
    int calls = 0;
    // The handler ends the watch, as the completion click does.
    host.Watch(&news, [&] {
        ++calls;
        host.Watch(nullptr, nullptr);
    });
    EXPECT_EQ(host.WaitForWatched(50ms), BatchHost::WaitResult::TimedOut);
    EXPECT_EQ(calls, 0);

    news.newsWaiting = true;
    EXPECT_EQ(host.WaitForWatched(10s), BatchHost::WaitResult::Handled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(news.waited, (std::vector<std::chrono::milliseconds>{50ms, 10s}))
        << "the whole limit, once each";
    EXPECT_EQ(host.WaitForWatched(10ms), BatchHost::WaitResult::NothingWatched);
}

}  // namespace
}  // namespace schemagen
