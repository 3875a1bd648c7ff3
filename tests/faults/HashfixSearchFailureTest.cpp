// A search that cannot be made is not a search that found nothing: the run
// says why it failed, with the system's reason, and writes nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/faults/HashfixFaults.h"

namespace schemagen::faults {
namespace {

using ::testing::IsEmpty;

class HashfixSearch : public HashfixFaults {
protected:
    std::string FailedSearch(const std::string& reason) const {
        return "Error searching for *.sqr in " + in().string() + "/\n" + reason +
               "\nCorrect the problem and run HASHFIX again.\n";
    }
};

// Sound: with the folder's listing refused (it may be entered, not read), the
// run says so with the system's reason, status 1, and neither the log nor
// any output is written; "No Files Found" would send the user looking for a
// wrong pattern.
TEST_F(HashfixSearch, FolderThatMayNotBeListed) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    const Account user = OrdinaryUserFor({out(), temp()});
    fs::permissions(in(), static_cast<fs::perms>(0311));

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()}, {.account = user});

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, FailedSearch("Permission denied"));
    EXPECT_THAT(Listing(out()), IsEmpty());
    EXPECT_THAT(Listing(temp()), IsEmpty());
}

// Sound: with no descriptor left for the folder's listing (the limit leaves
// room for the two folders and nothing more), the run says "Too many open
// files", status 1, and writes nothing.
TEST_F(HashfixSearch, NoDescriptorLeftForTheListing) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    // Whatever the test runner left open is closed first, so that the limit
    // counts the program's own descriptors.
    const std::string limited =
        "for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; "
        "ulimit -n 5 && exec \"$0\" \"$@\"";
    ProgramRun run{.program = "/bin/bash",
                   .arguments = {"-c", limited, HASHFIX_PATH, inPath("*.sqr"), out().string()},
                   .environment = {{"TEMP", temp().string()}}};

    const ProgramResult result = RunProgram(run);

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, FailedSearch("Too many open files"));
    EXPECT_THAT(Listing(out()), IsEmpty());
    EXPECT_THAT(Listing(temp()), IsEmpty());
}

// Sound, as before: a folder part that names no folder is a search that finds
// nothing, "No Files Found matching" and the usage text.
TEST_F(HashfixSearch, FolderThatIsNotThereFindsNothing) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    for (const std::string folder : {"missing/", "a.sqr/"}) {
        SCOPED_TRACE(folder);
        const ProgramResult result = Hashfix({inPath(folder + "*.sqr"), out().string()});

        EXPECT_EQ(result.status, 1) << result;
        EXPECT_EQ(result.out, "No Files Found matching : *.sqr in " + inPath(folder) + "\n" + kUsage);
        EXPECT_THAT(Listing(out()), IsEmpty());
    }
}

}  // namespace
}  // namespace schemagen::faults
