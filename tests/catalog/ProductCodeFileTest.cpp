/*
 * Checks how the product code file is found, read, accepted or refused, and how single values come
 * out of it. Load looks in a folder for the name in any case and gives back a code file, without
 * entries when there is none; a file that cannot be read or used gives nullopt and a full sentence
 * in the problem string. Parse applies the same reading rules to text in memory but does not check
 * the values. Value returns the text for a key, or an empty string.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "setup/catalog/ProductCatalog.h"
#include "setup/platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(ProductCodeFile, IsFoundInTheSetupFolderUnderAnyCase) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;  // name, content; "" content of "/" = folder
        const char* hrValue;
        const char* foundAs;  // "" when no file is read
    };
    // The rows fix the order of choice: the exact name wins over another spelling, and a regular
    // file wins over a folder whose name also matches. A file without the section or the key still
    // counts as read, so its path is reported although the value is empty.
    const Case cases[] = {
        {"exact name",
         {{"dbcodes.inf", "[dbcodes]\nHR=Human Resources,\n"}},
         "Human Resources,",
         "dbcodes.inf"},
        {"upper case", {{"DBCODES.INF", "[DBCODES]\r\nhr=Upper\r\n"}}, "Upper", "DBCODES.INF"},
        {"exact name first",
         {{"DBCODES.INF", "[dbcodes]\nHR=Upper\n"}, {"dbcodes.inf", "[dbcodes]\nHR=Exact\n"}},
         "Exact",
         "dbcodes.inf"},
        {"a regular file before a folder under another case",
         {{"DBCODES.INF/", ""}, {"DbCodes.INF", "[dbcodes]\nHR=Mixed\n"}},
         "Mixed",
         "DbCodes.INF"},
        {"no file", {}, "", ""},
        {"other section only", {{"dbcodes.inf", "[codes]\nHR=Elsewhere\n"}}, "", "dbcodes.inf"},
        {"key missing", {{"dbcodes.inf", "[dbcodes]\nFS=Financials\n"}}, "", "dbcodes.inf"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        for (const auto& [name, content] : c.files) {
            const std::string file = name;
            if (file.ends_with('/')) {
                fs::create_directories(dir.path() / file);
            } else {
                dir.Write(file, content);
            }
        }
        const std::optional<ProductCodeFile> loaded = ProductCodeFile::Load(dir.path().string());
        // An assertion and not an expectation, because the next line dereferences the result.
        ASSERT_TRUE(loaded) << c.what;
        const ProductCodeFile& codes = *loaded;
        EXPECT_EQ(codes.Value("HR"), c.hrValue) << c.what;
        const std::string foundAs = c.foundAs;
        // The path carries the spelling found on disk, such as DbCodes.INF, and is empty when no
        // file was read.
        EXPECT_EQ(codes.Path(), foundAs.empty() ? "" : (dir.path() / foundAs).string()) << c.what;
    }
    // An empty folder name and a missing folder are both treated as having no file, which is a
    // successful load without entries.
    EXPECT_EQ(ProductCodeFile::Load("").value().Value("HR"), "");
    EXPECT_EQ(ProductCodeFile::Load((fs::temp_directory_path() / "no-such-folder-here").string())
                  .value()
                  .Value("HR"),
              "");
}

// Whatever holds the name and cannot be read is a failure that names the
// file and the reason, never a file without entries (which would drop every
// base product and write another script). The permission case is in the
// end-to-end tests, as root reads any file.
TEST(ProductCodeFile, ThatIsThereButCannotBeReadIsAFailure) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> make;
        // The name as it is spelled on disk, which the message has to repeat so that the user can
        // find the file.
        const char* readAs;
        std::string reason;
    };
    // The file's kind matters before its content: a plain open of a FIFO for reading would wait
    // for a writer and hang the test. The I/O error row relies on Linux, where /proc/self/mem can
    // be opened but reading it from the start, an unmapped address, fails. The last row's link
    // names itself as target and can never be resolved.
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directory(f / "dbcodes.inf"); }, "dbcodes.inf",
         "it is a folder, not a regular file"},
        {"a folder under another case", [](const fs::path& f) { fs::create_directory(f / "DBCODES.INF"); },
         "DBCODES.INF", "it is a folder, not a regular file"},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo((f / "dbcodes.inf").c_str(), 0600), 0); },
         "dbcodes.inf", "it is a FIFO, not a regular file"},
        {"over the size limit",
         [](const fs::path& f) {
             // The temporary stream is closed at the end of this statement, so the header is on
             // disk before the file is resized.
             std::ofstream(f / "dbcodes.inf") << "[dbcodes]\n";
             // One byte over the limit, reached by extending the file instead of writing 64 MiB of
             // content.
             fs::resize_file(f / "dbcodes.inf", kMaxIniFileSize + 1);
         },
         "dbcodes.inf", "it is larger than 64 MiB"},
        {"an I/O error", [](const fs::path& f) { fs::create_symlink("/proc/self/mem", f / "dbcodes.inf"); },
         "dbcodes.inf", "Input/output error"},
        {"a loop of links", [](const fs::path& f) { fs::create_symlink("dbcodes.inf", f / "dbcodes.inf"); },
         "dbcodes.inf", "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        c.make(dir.path());
        std::string problem;
        EXPECT_FALSE(ProductCodeFile::Load(dir.path().string(), &problem)) << c.what;
        EXPECT_EQ(problem, "The product code file " + (dir.path() / c.readAs).string() +
                               " cannot be read: " + c.reason + ".")
            << c.what;
    }
    // A link to nothing is no file, as a missing one is.
    testing::TempDir dangling;
    // Unlike the loop above, this link has a definite target that is absent, so loading succeeds
    // and gives no entries.
    fs::create_symlink(dangling.path() / "gone.inf", dangling.path() / "dbcodes.inf");
    EXPECT_EQ(ProductCodeFile::Load(dangling.path().string()).value().Value("HR"), "");
}

// The base product is joined into file names (the setup script's, the input
// scripts', the merged data files') and script lines; the display name is
// written into comment lines and shown. A value that breaks their rules is
// refused with the file and the key, and only for keys that can be looked up.
TEST(ProductCodeFile, RefusesAValueThatWouldReachAPathOrAScriptLineUnsafely) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string codes;
        std::string reason;  // "" when the file is taken
    };
    // The tail shared by the base product rows. A row puts the key in front, which shows that the
    // message names the key at fault.
    const std::string base = " (the second field of its value) is no product code of two letters or digits";
    // Left open on purpose: a row completes it with the decimal code and the bracket, as in "27)"
    // for the escape character 0x1B.
    const std::string name = " (the first field of its value) holds a control character (code ";
    // The key order row has PY before HR, so PY is named although HR sorts first. The NUL row
    // needs the s suffix, since a plain literal would end at the NUL. The bytes C2 9B are the
    // UTF-8 form of the control character U+009B, hence code 155, whereas a lone E9 byte is taken
    // as an ordinary letter. H-R and HRX are not two letters or digits, so their bad values do not
    // matter.
    const Case cases[] = {
        {"a path as base product", "[dbcodes]\nHR=Human Resources,../../X\n",
         "the base product of HR" + base},
        {"a separator", "[dbcodes]\nHR=Human Resources,F/S\n", "the base product of HR" + base},
        {"a blank inside", "[dbcodes]\nHR=Human Resources,F S\n", "the base product of HR" + base},
        {"a semicolon", "[dbcodes]\nHR=\"Human Resources,FS;grant\"\n", "the base product of HR" + base},
        {"an apostrophe", "[dbcodes]\nHR=Human Resources,F'S\n", "the base product of HR" + base},
        {"an escape", "[dbcodes]\nHR=Human Resources,F\x1BS\n", "the base product of HR" + base},
        {"a byte beyond ASCII", "[dbcodes]\nHR=Human Resources,F\xC3\xA9\n", "the base product of HR" + base},
        // An entry takes its first two characters as the code: FSX-ENG would read FS's input scripts.
        {"three letters", "[dbcodes]\nHR=Human Resources,FSX\n", "the base product of HR" + base},
        {"one letter", "[dbcodes]\nHR=Human Resources,F\n", "the base product of HR" + base},
        {"the first bad key in file order", "[dbcodes]\nPY=Payroll,.\nHR=Human Resources,..\n",
         "the base product of PY" + base},
        {"an escape in the display name", "[dbcodes]\nHR=Human\x1B[2JResources,FS\n",
         "the display name of HR" + name + "27)"},
        {"a NUL in the display name", "[dbcodes]\nHR=Human\0Resources\n"s,
         "the display name of HR" + name + "0)"},
        {"a C1 control in the display name", "[dbcodes]\nHR=Human\xC2\x9BResources\n",
         "the display name of HR" + name + "155)"},
        {"a plain base, any case", "[dbcodes]\nHR=Human Resources,fs\nPY=,P1\n", ""},
        {"no base, blanks around", "[dbcodes]\nHR=Human Resources,  \n", ""},
        {"8-bit and UTF-8 letters in the display name", "[dbcodes]\nHR=Ressources humaines \xE9\xC3\xA9,FS\n",
         ""},
        {"a key that no name can look up", "[dbcodes]\nH-R=Human\x1B,../X\nHRX=Human\x1B,../X\n", ""},
        {"another section", "[other]\nHR=Human\x1B,../X\n", ""},
        {"field 3 is not read", "[dbcodes]\nHR=Human Resources,FS,../\x1B\n", ""},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        dir.Write("dbcodes.inf", c.codes);
        std::string problem;
        const std::optional<ProductCodeFile> codes = ProductCodeFile::Load(dir.path().string(), &problem);
        if (c.reason.empty()) {
            EXPECT_TRUE(codes) << c.what << ": " << problem;
            // An accepted file has no message to compare.
            continue;
        }
        EXPECT_FALSE(codes) << c.what;
        EXPECT_EQ(problem, "The product code file " + (dir.path() / "dbcodes.inf").string() +
                               " cannot be used: " + c.reason + ".")
            << c.what;
    }
}
#endif

// Section names and keys match in any case, sections of the same name are read as one, and the
// first value of a key wins. That is why FS is found in the second [dbcodes] section while the
// later HR there changes nothing.
TEST(ProductCodeFile, ReadsOneSectionWithTheIniConventionsAndCutsLongValues) {
    // As long as a value may be: L1 comes back whole, and L2 loses its "cut,FS" and comes back
    // equal to L1.
    const std::string v255(255, 'v');
    const ProductCodeFile codes = ProductCodeFile::Parse(
        "; product codes\r\n"
        "HR=before any section\r\n"
        "[DbCodes]\r\n"
        "# a comment line\r\n"
        "  HR =  Human Resources , FS  \r\n"
        "hr=repeated, the first wins\r\n"
        "QT=\"Quoted, FS\"\r\n"
        "L1=" +
        v255 +
        "\r\n"
        "L2=" +
        v255 +
        "cut,FS\r\n"
        "[other]\r\n"
        "FS=not this section\r\n"
        "[dbcodes]\r\n"
        "FS=Financials,FS\r\n"
        "HR=a later section does not win either\r\n");
    // Value trims the ends of the text and removes enclosing quotes but does not touch the blanks
    // around the comma; trimming single fields is CommaField's work. An unknown or empty key gives
    // an empty string.
    const std::pair<const char*, std::string> cases[] = {
        {"HR", "Human Resources , FS"},
        {"hr", "Human Resources , FS"},
        {"QT", "Quoted, FS"},
        {"FS", "Financials,FS"},
        {"L1", v255},
        {"L2", v255},
        {"XX", ""},
        {"", ""},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(codes.Value(key), expected) << key;
}

TEST(ProductCodeFile, SurvivesAnyContent) {
    using namespace std::string_literals;
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // Large enough to strain the line handling, yet under the 64 MiB limit, so that Load does not
    // refuse it for its size.
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::string content;
        std::string hrValue;
    };
    // In the first row HR stands before the garbage, and since the first value wins, nothing after
    // it can change the result. In the row without line ends all the text is one line that begins
    // as a section header, so its HR= is not read as a key. A lone carriage return ends a line
    // like any other line end.
    const Case cases[] = {
        {"binary garbage", "[dbcodes]\nHR=Human Resources\n"s + garbage, "Human Resources"s},
        {"garbage only", garbage, ""},
        {"a 10 MB line", "[dbcodes]\nHR=" + tenMegabytes + "\n", std::string(255, 'x')},
        {"a 10 MB line without a line end", "[dbcodes]\nHR=" + tenMegabytes, std::string(255, 'x')},
        {"a 10 MB file without line ends", "[dbcodes]HR=" + tenMegabytes, ""},
        {"lone carriage returns", "[dbcodes]\rHR=Human Resources\r", "Human Resources"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        dir.Write("dbcodes.inf", c.content);
        // Parse has no way to refuse, so the expected value must come out for all rows.
        EXPECT_EQ(ProductCodeFile::Parse(c.content).Value("HR"), c.hrValue) << c.what;
        // Read by path, it is taken or refused with a reason, whatever it holds.
        std::string problem;
        // Garbage may happen to hold a value that Load refuses, so both outcomes are accepted. If
        // the file is taken, its value must equal the one from Parse; if not, there must be a
        // proper message.
        if (const std::optional<ProductCodeFile> loaded =
                ProductCodeFile::Load(dir.path().string(), &problem)) {
            EXPECT_EQ(loaded->Value("HR"), c.hrValue) << c.what;
        } else {
            EXPECT_TRUE(problem.starts_with("The product code file ")) << c.what << ": " << problem;
        }
    }
}

}  // namespace
}  // namespace schemagen
