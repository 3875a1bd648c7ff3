// Faults injected into real runs of hashfix: each case states what a sound
// run does when it meets the fault, and checks it on the screen, in the exit
// status, in the output folder and on the input files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstring>
#include <random>

#include "tests/faults/HashfixFaults.h"
#include "tests/faults/HashfixReference.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// --- Permissions -----------------------------------------------------------

// Sound: the first output file cannot be created, which is reported with the
// system's reason as the documented "Error opening output file" failure,
// status 1 and no summary; the output folder keeps exactly what it held (the
// previous copy unchanged, no temporary file) and the inputs are unchanged.
TEST_F(HashfixFaults, OutputFolderWithoutWritePermission) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(in() / "b.sqr", "let #b = 2\r\n");
    WriteFile(out() / "a.sqr", "the previous copy\r\n");
    const Account user = OrdinaryUserFor({temp()});
    fs::permissions(out(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto inputs = TreeFingerprints(in());

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()}, {.account = user});

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, Opening("*.sqr") + "Error opening output file " + outPath("a.sqr") +
                              "\nPermission denied\n" + kUsage);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "the previous copy\r\n");
    EXPECT_EQ(TreeFingerprints(in()), inputs);
    EXPECT_EQ(LogLines().size(), 2U);
}

// Sound: a file that its owner protected from writing is not replaced, in a
// folder where new files may be made just as in one where they may not: the
// documented "Error opening output file" failure with "Permission denied",
// status 1, and the protected file as it was (a rename over it would need
// only the folder's permission).
TEST_F(HashfixFaults, WriteProtectedOutputFile) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(out() / "a.sqr", "a copy kept on purpose\r\n");
    fs::permissions(out() / "a.sqr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Account user = OrdinaryUserFor({out(), temp()});
    const auto inputs = TreeFingerprints(in());

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()}, {.account = user});

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, Opening("*.sqr") + "Error opening output file " + outPath("a.sqr") +
                              "\nPermission denied\n" + kUsage);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "a copy kept on purpose\r\n");
    EXPECT_EQ(TreeFingerprints(in()), inputs);
}

// Sound: the run stops at the file it may not read with the documented
// "Error opening" failure and the system's reason, status 1, no summary; the
// file before it is copied whole and logged, no output is begun for the
// unreadable one (its previous copy stays), nothing behind it is written, and
// the unreadable input keeps its content and its permissions.
TEST_F(HashfixFaults, UnreadableInput) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(in() / "b.sqr", "secret#\r\n");
    WriteFile(in() / "c.sqr", "ORDER#\r\n");
    WriteFile(out() / "b.sqr", "the previous copy\r\n");
    const auto inputs = TreeFingerprints(in());
    const Account user = OrdinaryUserFor({out(), temp()});
    fs::permissions(in() / "b.sqr", fs::perms::none);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()}, {.account = user});

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out,
              Opening("*.sqr") + "Error opening " + inPath("b.sqr") + "\nPermission denied\n" + kUsage);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "b.sqr"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(ReadFile(out() / "b.sqr"), "the previous copy\r\n");
    EXPECT_THAT(LogLines(),
                ElementsAre(::testing::StartsWith("Opened Log File : "), HasSubstr("Processing"), "a.sqr"));
    EXPECT_EQ(fs::status(in() / "b.sqr").permissions(), fs::perms::none);
    fs::permissions(in() / "b.sqr", fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(TreeFingerprints(in()), inputs);
}

fs::perms Permissions(const fs::path& path) {
    return fs::status(path).permissions();
}

struct UmaskCase {
    std::string name;
    mode_t umask;
    fs::perms expected;
};

void PrintTo(const UmaskCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixNewOutput : public HashfixFaults, public ::testing::WithParamInterface<UmaskCase> {};

// Sound: a new output gets what a text-mode create by the run-time library
// gives, 0666 less the umask, whatever the input's own bits: a 0777 input
// never makes a world-writable or executable copy.
TEST_P(HashfixNewOutput, GetsTheModeOfAPlainCreate) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    fs::permissions(in() / "a.sqr", fs::perms::all);
    const ScopedUmask mask(GetParam().umask);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(Permissions(out() / "a.sqr"), GetParam().expected);
    EXPECT_EQ(Permissions(in() / "a.sqr"), fs::perms::all);
}

INSTANTIATE_TEST_SUITE_P(Table, HashfixNewOutput,
                         ::testing::Values(UmaskCase{"Umask022", 022, static_cast<fs::perms>(0644)},
                                           UmaskCase{"Umask077", 077, static_cast<fs::perms>(0600)},
                                           UmaskCase{"Umask002", 002, static_cast<fs::perms>(0664)}),
                         [](const auto& info) { return info.param.name; });

// Sound: read-only inputs (as copied from a CD) give outputs that the next run
// may replace, for root and for an ordinary user alike: both runs succeed and
// write the same copies.
TEST_F(HashfixFaults, ReadOnlyInputsCopiedTwice) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(in() / "b.sqr", "let #b = 2\r\n");
    for (const char* name : {"a.sqr", "b.sqr"}) fs::permissions(in() / name, static_cast<fs::perms>(0444));
    const ScopedUmask mask(022);
    for (const bool asOrdinaryUser : {false, true}) {
        SCOPED_TRACE(asOrdinaryUser ? "as an ordinary user" : "as the one who runs the tests");
        fs::remove_all(out());
        fs::create_directory(out());
        ProgramRun run;
        if (asOrdinaryUser) run.account = OrdinaryUserFor({out(), temp()});
        for (int round = 1; round <= 2; ++round) {
            const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()}, run);

            EXPECT_EQ(result.status, 0) << "run " << round << ": " << result;
            EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "b.sqr"));
            EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
            EXPECT_EQ(ReadFile(out() / "b.sqr"), "let #b = 2\r\n");
            for (const char* name : {"a.sqr", "b.sqr"})
                EXPECT_EQ(Permissions(out() / name), static_cast<fs::perms>(0644)) << name;
        }
    }
}

// Sound: a replaced output keeps the mode its owner gave it (here private to
// them), not the input's and not the umask's.
TEST_F(HashfixFaults, ReplacedOutputKeepsItsMode) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(in() / "b.sqr", "let #b = 2\r\n");
    WriteFile(out() / "a.sqr", "the previous copy\r\n");
    WriteFile(out() / "b.sqr", "the previous copy\r\n");
    fs::permissions(out() / "a.sqr", static_cast<fs::perms>(0600));
    fs::permissions(out() / "b.sqr", static_cast<fs::perms>(0664));
    const ScopedUmask mask(027);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(ReadFile(out() / "b.sqr"), "let #b = 2\r\n");
    EXPECT_EQ(Permissions(out() / "a.sqr"), static_cast<fs::perms>(0600));
    EXPECT_EQ(Permissions(out() / "b.sqr"), static_cast<fs::perms>(0664));
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "b.sqr"));
}

// --- Output Directory -----------------------------------------------------

// Sound: an empty Output Directory names no folder; it is refused exactly as
// a folder that does not exist is (the documented "Error opening output
// file" failure, "No such file or directory", status 1), and nothing is
// written, least of all into the root folder.
TEST_F(HashfixFaults, EmptyOutputDirectoryIsAMissingFolder) {
    // A name of this scratch folder's own, so that a copy written into the
    // root folder is known to be this run's.
    const std::string name = scratch_.path().filename().string() + ".sqr";
    WriteFile(in() / name, "ACCOUNT#\r\n");
    const fs::path strayCopy = fs::path("/") / name;
    const auto inputs = TreeFingerprints(in());

    for (const std::string& outputFolder : {(scratch_.path() / "missing").string(), std::string()}) {
        SCOPED_TRACE("Output Directory \"" + outputFolder + "\"");
        const ProgramResult result = Hashfix({inPath("*.sqr"), outputFolder});

        EXPECT_EQ(result.status, 1) << result;
        EXPECT_EQ(result.out, "working...\nProcessing *.sqr in " + in().string() + "/ to " + outputFolder +
                                  "\nError opening output file " + outputFolder + "/" + name +
                                  "\nNo such file or directory\n" + kUsage);
        EXPECT_FALSE(fs::exists(fs::symlink_status(strayCopy))) << "a copy was written to " << strayCopy;
        fs::remove(strayCopy);
        EXPECT_EQ(TreeFingerprints(in()), inputs);
        EXPECT_EQ(LogLines().size(), 2U);
    }
}

// --- Inputs and outputs that are not regular files -------------------------

struct SpecialFileCase {
    std::string name;
    // Makes the special file under the path; elsewhere is a folder for what a link leads to.
    void (*make)(const fs::path& path, const fs::path& elsewhere);
    // As an input: the system refuses to open a socket at all, with a reason
    // of its own.
    std::string reason = "Not a regular file";
};

void PrintTo(const SpecialFileCase& c, std::ostream* os) {
    *os << c.name;
}

void MakeFifo(const fs::path& path) {
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

void MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);  // the socket file stays
    if (!bound) throw std::runtime_error("cannot make a socket file");
}

class HashfixSpecialInput : public HashfixFaults, public ::testing::WithParamInterface<SpecialFileCase> {};

// Sound: a name matched by the Filespec that is not a regular file (it could
// block the open or every read, or never end) is reported at once with the
// usual "Error opening" failure, "Not a regular file" (or the system's
// reason where it cannot be opened at all), status 1, like a file that cannot
// be opened: the run never hangs, the files before it are copied,
// nothing is written for it or behind it, and the special file stays.
TEST_P(HashfixSpecialInput, IsReportedWithoutBlocking) {
    const fs::path elsewhere = scratch_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    GetParam().make(in() / "m.sqr", elsewhere);
    WriteFile(in() / "z.sqr", "ZONE#\r\n");
    const fs::file_status before = fs::symlink_status(in() / "m.sqr");

    // The limits keep a run that does block or read on and on from harming the machine.
    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()},
                                         {.fileSizeLimit = 8 << 20, .hangLimit = std::chrono::seconds(60)});

    EXPECT_FALSE(result.hung) << result;
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, Opening("*.sqr") + "Error opening " + inPath("m.sqr") + "\n" + GetParam().reason +
                              "\n" + kUsage);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(fs::symlink_status(in() / "m.sqr").type(), before.type());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HashfixSpecialInput,
    ::testing::Values(
        SpecialFileCase{"Fifo", [](const fs::path& path, const fs::path&) { MakeFifo(path); }},
        SpecialFileCase{"Socket", [](const fs::path& path, const fs::path&) { MakeSocket(path); },
                        "No such device or address"},
        SpecialFileCase{"LinkToAFifo",
                        [](const fs::path& path, const fs::path& elsewhere) {
                            MakeFifo(elsewhere / "fifo");
                            fs::create_symlink(elsewhere / "fifo", path);
                        }},
        // A device that never ends, and one that is always empty.
        SpecialFileCase{"LinkToDevZero",
                        [](const fs::path& path, const fs::path&) { fs::create_symlink("/dev/zero", path); }},
        SpecialFileCase{"LinkToDevNull", [](const fs::path& path,
                                            const fs::path&) { fs::create_symlink("/dev/null", path); }}),
    [](const auto& info) { return info.param.name; });

class HashfixSpecialOutput : public HashfixFaults, public ::testing::WithParamInterface<SpecialFileCase> {};

// Sound: a name of the output folder that is no regular file, or a link that
// leads to one, is replaced like an earlier copy without being opened: the
// run never blocks on it, and what a link leads to stays as it was.
TEST_P(HashfixSpecialOutput, IsReplacedWithoutBlocking) {
    const fs::path elsewhere = scratch_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    WriteFile(in() / "m.sqr", "MEMO#\r\n");
    GetParam().make(out() / "m.sqr", elsewhere);

    const ProgramResult result =
        Hashfix({inPath("*.sqr"), out().string()}, {.hangLimit = std::chrono::seconds(60)});

    EXPECT_FALSE(result.hung) << result;
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out() / "m.sqr")));
    EXPECT_EQ(ReadFile(out() / "m.sqr"), "MEMON\r\n");
    for (const fs::directory_entry& entry : fs::directory_iterator(elsewhere)) {
        EXPECT_EQ(entry.symlink_status().type(), fs::file_type::fifo) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HashfixSpecialOutput,
    ::testing::Values(SpecialFileCase{"Fifo", [](const fs::path& path, const fs::path&) { MakeFifo(path); }},
                      SpecialFileCase{"Socket",
                                      [](const fs::path& path, const fs::path&) { MakeSocket(path); }},
                      SpecialFileCase{"LinkToAFifo",
                                      [](const fs::path& path, const fs::path& elsewhere) {
                                          MakeFifo(elsewhere / "fifo");
                                          fs::create_symlink(elsewhere / "fifo", path);
                                      }}),
    [](const auto& info) { return info.param.name; });

// --- File size limit -------------------------------------------------------

struct SizeLimitCase {
    std::string name;
    long long limitOffset;  // the limit, relative to the size of the large file's output
    bool previousCopy;      // an earlier run left a copy of the large file
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixSizeLimit : public HashfixFaults, public ::testing::WithParamInterface<SizeLimitCase> {};

// Sound: when the limit is met in the middle of a file (the signal at its
// default action, as after a shell's ulimit), the run stops with
// "Error writing output file", the file's name and the system's reason,
// status 1 and no summary; no output under the file's final name is cut
// short (there is the previous copy or nothing), no temporary file remains,
// the files before it are complete and the inputs are unchanged. An output
// that just fits is written whole.
TEST_P(HashfixSizeLimit, StopsCleanlyWhereTheLimitIsMet) {
    const SizeLimitCase& c = GetParam();
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    const std::string big = ReportLines(300 * 1024);
    WriteFile(in() / "big.sqr", big);
    WriteFile(in() / "z.sqr", "ZONE#\r\n");
    if (c.previousCopy) WriteFile(out() / "big.sqr", "the previous copy\r\n");
    const auto inputs = TreeFingerprints(in());
    const auto limit = static_cast<rlim_t>(static_cast<long long>(big.size()) + c.limitOffset);

    const ProgramResult result = Hashfix({inPath("*.sqr"), out().string()}, {.fileSizeLimit = limit});

    EXPECT_EQ(TreeFingerprints(in()), inputs);
    EXPECT_EQ(CompareWithReference(in() / "a.sqr", out() / "a.sqr").mismatch, "");
    if (c.limitOffset >= 0) {
        EXPECT_EQ(result.status, 0) << result;
        EXPECT_THAT(result.out, HasSubstr("Completed. Processed 3 files, changed 3 files"));
        EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "big.sqr", "z.sqr"));
        EXPECT_EQ(CompareWithReference(in() / "big.sqr", out() / "big.sqr").mismatch, "");
        return;
    }
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, Opening("*.sqr") + "Error writing output file " + outPath("big.sqr") +
                              "\nFile too large\n" + kKeptAsItWas);
    if (c.previousCopy) {
        EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "big.sqr"));
        EXPECT_EQ(ReadFile(out() / "big.sqr"), "the previous copy\r\n");
    } else {
        EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
    }
    EXPECT_THAT(LogLines(),
                ElementsAre(::testing::StartsWith("Opened Log File : "), HasSubstr("Processing"), "a.sqr"));
}

INSTANTIATE_TEST_SUITE_P(Table, HashfixSizeLimit,
                         ::testing::Values(SizeLimitCase{"MidFile", -200 * 1024, false},
                                           SizeLimitCase{"MidFileOverAPreviousCopy", -200 * 1024, true},
                                           // The last write goes through in part only.
                                           SizeLimitCase{"OneByteShort", -1, false},
                                           SizeLimitCase{"JustFits", 0, true}),
                         [](const auto& info) { return info.param.name; });

// --- Links -----------------------------------------------------------------

// Sound: links that lead back to their own folder, matched by the pattern,
// are folders and skipped; the run neither descends into them nor hangs and
// ends normally. The loop can also be walked as a path, which leads to the
// same files.
TEST_F(HashfixFaults, FolderLoopOfSymbolicLinks) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    fs::create_directory_symlink(".", in() / "self.sqr");
    fs::create_directory(in() / "sub.sqr");
    fs::create_directory_symlink("..", in() / "sub.sqr" / "up.sqr");
    const auto inputs = TreeFingerprints(in());

    for (const std::string folder : {"", "self.sqr/self.sqr/sub.sqr/up.sqr/sub.sqr/up.sqr/"}) {
        SCOPED_TRACE(folder);
        fs::remove_all(out());
        fs::create_directory(out());
        const ProgramResult result =
            Hashfix({inPath(folder + "*.sqr"), out().string()}, {.hangLimit = std::chrono::seconds(120)});

        EXPECT_EQ(result.status, 0) << result;
        EXPECT_EQ(result.out, "working...\nProcessing *.sqr in " + in().string() + "/" + folder + " to " +
                                  out().string() +
                                  "\n\nCompleted. Processed 1 files, changed 1 files written to " +
                                  out().string() + "\nView " + (temp() / "hashfix.log").string() +
                                  " for list of files changed.\n");
        EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
        EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    }
    EXPECT_EQ(TreeFingerprints(in()), inputs);
}

// Sound: a loop of file links cannot be opened; the run stops there with the
// system's reason, status 1, and does not hang.
TEST_F(HashfixFaults, LoopOfFileLinks) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    fs::create_symlink("y.sqr", in() / "x.sqr");
    fs::create_symlink("x.sqr", in() / "y.sqr");

    const ProgramResult result =
        Hashfix({inPath("*.sqr"), out().string()}, {.hangLimit = std::chrono::seconds(120)});

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, Opening("*.sqr") + "Error opening " + inPath("x.sqr") +
                              "\nToo many levels of symbolic links\n" + kUsage);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr"));
    EXPECT_EQ(fs::read_symlink(in() / "x.sqr"), "y.sqr");
    EXPECT_EQ(fs::read_symlink(in() / "y.sqr"), "x.sqr");
}

// --- Contents --------------------------------------------------------------

struct BinaryCase {
    std::string name;
    std::string (*make)();
};

void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << c.name;
}

std::string RandomBytes(unsigned seed, std::size_t size, std::string_view excluded) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        do {
            b = static_cast<char>(random() & 0xFF);
        } while (excluded.find(b) != std::string_view::npos);
    }
    return bytes;
}

class HashfixBinary : public HashfixFaults, public ::testing::WithParamInterface<BinaryCase> {};

// Sound: NUL bytes and any other byte are ordinary characters (only Ctrl-Z
// ends the text): nothing is lost or cut at them, the output is what the rule
// makes of every byte, the run ends normally and the input is unchanged.
TEST_P(HashfixBinary, FiltersEveryByte) {
    WriteFile(in() / "r.sqr", GetParam().make());
    const auto inputs = TreeFingerprints(in());

    const ProgramResult result = Hashfix({inPath("r.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    const ReferenceComparison comparison = CompareWithReference(in() / "r.sqr", out() / "r.sqr");
    EXPECT_EQ(comparison.mismatch, "");
    EXPECT_THAT(result.out, HasSubstr(comparison.changed ? "Processed 1 files, changed 1 files written to"
                                                         : "Processed 1 files, changed 0 files"));
    EXPECT_THAT(Listing(out()), ElementsAre("r.sqr"));
    EXPECT_EQ(TreeFingerprints(in()), inputs);
}

INSTANTIATE_TEST_SUITE_P(Table, HashfixBinary,
                         ::testing::Values(BinaryCase{"NulBytesAroundHashes",
                                                      [] {
                                                          std::string text;
                                                          for (int i = 0; i < 5000; ++i)
                                                              text +=
                                                                  std::string("\0#a\0#'\0#'\0\r\n#\0", 14);
                                                          return text;
                                                      }},
                                           BinaryCase{"RandomBytes",
                                                      [] { return RandomBytes(1, 1 << 20, "\x1A"); }},
                                           // Every piece fills the line buffer; CRs stay ordinary characters.
                                           BinaryCase{"RandomBytesWithoutLineFeeds",
                                                      [] { return RandomBytes(2, 1 << 20, "\x1A\n"); }},
                                           BinaryCase{"RandomBytesEndedByCtrlZ",
                                                      [] {
                                                          std::string bytes = RandomBytes(3, 1 << 20, "\x1A");
                                                          bytes[700 * 1024] = '\x1A';
                                                          return bytes;
                                                      }}),
                         [](const auto& info) { return info.param.name; });

// Sound: a 50 MB line is filtered as the 1023-character pieces of the line
// buffer, whole, with its line end; the program neither fails nor cuts it.
TEST_F(HashfixFaults, FiftyMegabyteLine) {
    constexpr std::size_t kLineLength = 50 * 1024 * 1024;
    {
        // "ab#c" over and over: every '#' follows a letter and is replaced,
        // except where a piece starts with it (at 2046, 6138, ...).
        std::string block;
        while (block.size() < (1 << 20)) block += "ab#c";
        std::ofstream file(in() / "long.sqr", std::ios::binary);
        for (std::size_t done = 0; done < kLineLength; done += block.size()) file << block;
        file << "\r\n";
        ASSERT_TRUE(file.good());
    }
    const FileFingerprint input = Fingerprint(in() / "long.sqr");
    ASSERT_EQ(input.size, kLineLength + 2);

    const ProgramResult result = Hashfix({inPath("long.sqr"), out().string()});

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_THAT(result.out, HasSubstr("Completed. Processed 1 files, changed 1 files written to"));
    ASSERT_THAT(Listing(out()), ElementsAre("long.sqr"));
    EXPECT_EQ(fs::file_size(out() / "long.sqr"), kLineLength + 2);
    std::ifstream output(out() / "long.sqr", std::ios::binary);
    const auto at = [&](std::size_t position, std::size_t length) {
        std::string text(length, '\0');
        output.seekg(static_cast<std::streamoff>(position));
        output.read(text.data(), static_cast<std::streamsize>(length));
        return text;
    };
    EXPECT_EQ(at(0, 8), "abNcabNc");
    EXPECT_EQ(at(2044, 4), "ab#c");  // the third piece starts with the '#'
    EXPECT_EQ(at(6136, 4), "ab#c");
    EXPECT_EQ(at(kLineLength - 4, 6), "abNc\r\n");
    EXPECT_EQ(CompareWithReference(in() / "long.sqr", out() / "long.sqr").mismatch, "");
    EXPECT_EQ(Fingerprint(in() / "long.sqr"), input);
}

// --- Reads ------------------------------------------------------------------

// A read of the input that fails is "Error reading" with the system's text and
// leaves the previous copy, never the end of the input; but once a Ctrl-Z
// has ended the text, a read that fails behind it fails nothing: the copy up
// to the Ctrl-Z is whole. The failing read is the input's second one (the
// file is shorter than a buffer, so the first one reads it all).
struct ReadFailureCase {
    const char* name;
    std::string input;
    int status;
    std::string copy;  // the output after the run
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixReadFailure : public HashfixFaults, public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(HashfixReadFailure, IsAnErrorOnlyBeforeTheTextHasEnded) {
    const ReadFailureCase& c = GetParam();
    WriteFile(in() / "a.sqr", c.input);
    WriteFile(out() / "a.sqr", "the previous copy\r\n");
    const fs::path screen = scratch_.path() / "screen";
    TracedProgram program(HashfixRun({inPath("*.sqr"), out().string()}), screen, screen.string() + ".err");
    const fs::path input = fs::canonical(in() / "a.sqr");
    int reads = 0;
    const bool held = program.RunUntil([&](pid_t pid, const __ptrace_syscall_info& call) {
        if (call.entry.nr != SYS_read && call.entry.nr != SYS_pread64) return false;
        return OpenFileOf(pid, static_cast<long long>(call.entry.args[0])) == input && ++reads == 2;
    });
    ASSERT_TRUE(held) << "the run never read a.sqr twice: " << ReadFile(screen);
    ASSERT_TRUE(program.FailHeldCall(EIO));
    const int status = program.Release();

    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << ReadFile(screen);
    EXPECT_EQ(ReadFile(out() / "a.sqr"), c.copy);
    if (c.status != 0) {
        EXPECT_THAT(ReadFile(screen),
                    HasSubstr("Error reading " + inPath("a.sqr") + "\nInput/output error\n" + kKeptAsItWas));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HashfixReadFailure,
    ::testing::Values(ReadFailureCase{"BeforeAnyCtrlZ", "ACCOUNT#\r\nORDER#\r\n", 1, "the previous copy\r\n"},
                      ReadFailureCase{"BehindACtrlZ", "ACCOUNT#\r\n\x1aORDER#\r\n", 0, "ACCOUNTN\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace schemagen::faults
