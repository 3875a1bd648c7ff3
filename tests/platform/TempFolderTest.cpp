/*
 * Checks two lookups of a temporary folder on environments held in memory instead of the process's
 * own variables. Each table row is asked once with the Windows and once with the POSIX path style,
 * so both rule sets are tested on one machine. FindTempDir can come back with nothing;
 * TempDirOrDefault ends in a fixed folder instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "setup/platform/TempFolder.h"

namespace schemagen {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

struct LookupCase {
    Vars vars;
    std::optional<std::string> windows;  // nullopt: start-up ends with its message
    std::optional<std::string> posix;
};

// The rows fix the order by setting neighbours together: TEMP before temp, temp before TMP, TMP
// before tmp, tmp before TMPDIR. TMPDIR counts for POSIX only, so a row with nothing else gives
// nullopt on Windows.
TEST(FindTempDir, TheFirstSetVariableThenTmpdirAndTmpOnPosix) {
    const LookupCase cases[] = {
        {{{"TEMP", "C:\\TEMP"}, {"temp", "c:\\t2"}, {"TMP", "c:\\t3"}}, "C:\\TEMP", "C:\\TEMP"},
        {{{"temp", "c:\\t2"}, {"TMP", "c:\\t3"}}, "c:\\t2", "c:\\t2"},
        {{{"TMP", "c:\\t3"}, {"tmp", "c:\\t4"}}, "c:\\t3", "c:\\t3"},
        {{{"tmp", "c:\\t4"}, {"TMPDIR", "/var/tmp"}}, "c:\\t4", "c:\\t4"},
        {{{"temp", "c:\\t2"}, {"TMPDIR", "/var/tmp"}}, "c:\\t2", "c:\\t2"},
        // An empty variable counts as not set.
        {{{"TEMP", ""}, {"TMP", "c:\\t3"}}, "c:\\t3", "c:\\t3"},
        {{{"TMPDIR", "/var/tmp"}}, std::nullopt, "/var/tmp"},
        // None set: the Windows build ends with its message, a POSIX one takes /tmp.
        {{{"TEMP", ""}, {"temp", ""}, {"TMP", ""}, {"tmp", ""}, {"TMPDIR", ""}}, std::nullopt, "/tmp"},
        {{}, std::nullopt, "/tmp"},
        // Trailing separators are the caller's business.
        {{{"TEMP", "C:\\TEMP\\"}}, "C:\\TEMP\\", "C:\\TEMP\\"},
    };
    for (const LookupCase& c : cases) {
        const MapEnvironment env(c.vars);
        EXPECT_EQ(FindTempDir(env, PathStyle::Windows()), c.windows);
        EXPECT_EQ(FindTempDir(env, PathStyle::Posix()), c.posix);
    }
}

struct FallbackCase {
    Vars vars;
    const char* windows;
    const char* posix;
};

// With TEMP empty and TMP set, the answer is TMP's folder. With only TMPDIR set, Windows falls
// back to c:\temp while POSIX returns /var/tmp/ with its trailing slash.
TEST(TempDirOrDefault, TempThenTmpThenTheFallbackUnchanged) {
    const FallbackCase cases[] = {
        {{{"TEMP", "C:\\TEMP\\"}, {"TMP", "c:\\t3"}}, "C:\\TEMP\\", "C:\\TEMP\\"},
        {{{"TMP", "c:\\t3"}, {"TMPDIR", "/var/tmp"}}, "c:\\t3", "c:\\t3"},
        {{{"TEMP", ""}, {"TMP", "c:\\t3"}}, "c:\\t3", "c:\\t3"},
        // The lower-case names are not asked for here.
        {{{"temp", "c:\\t2"}, {"tmp", "c:\\t4"}}, "c:\\temp", "/tmp"},
        {{{"TMPDIR", "/var/tmp/"}}, "c:\\temp", "/var/tmp/"},
        {{{"TEMP", ""}, {"TMP", ""}, {"TMPDIR", ""}}, "c:\\temp", "/tmp"},
        {{}, "c:\\temp", "/tmp"},
    };
    for (const FallbackCase& c : cases) {
        const MapEnvironment env(c.vars);
        EXPECT_EQ(TempDirOrDefault(env, PathStyle::Windows()), c.windows);
        EXPECT_EQ(TempDirOrDefault(env, PathStyle::Posix()), c.posix);
    }
}

}  // namespace
}  // namespace schemagen
