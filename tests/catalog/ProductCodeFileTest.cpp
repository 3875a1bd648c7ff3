#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "setup/catalog/ProductCatalog.h"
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
        {"a folder under the exact name",
         {{"dbcodes.inf/", ""}, {"DbCodes.INF", "[dbcodes]\nHR=Mixed\n"}},
         "Mixed",
         "DbCodes.INF"},
        {"no file", {}, "", ""},
        {"only a folder", {{"dbcodes.inf/", ""}}, "", ""},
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
        const ProductCodeFile codes = ProductCodeFile::Load(dir.path().string());
        EXPECT_EQ(codes.Value("HR"), c.hrValue) << c.what;
        const std::string foundAs = c.foundAs;
        EXPECT_EQ(codes.Path(), foundAs.empty() ? "" : (dir.path() / foundAs).string()) << c.what;
    }
    EXPECT_EQ(ProductCodeFile::Load("").Value("HR"), "");
}
#endif

TEST(ProductCodeFile, ReadsOneSectionWithTheIniConventionsAndCutsLongValues) {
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
    std::mt19937 random(11);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::string content;
        std::string hrValue;
    };
    const Case cases[] = {
        {"binary garbage", "[dbcodes]\nHR=Human\0Resources\n"s + garbage, "Human\0Resources"s},
        {"garbage only", garbage, ""},
        {"a 10 MB line", "[dbcodes]\nHR=" + tenMegabytes + "\n", std::string(255, 'x')},
        {"a 10 MB line without a line end", "[dbcodes]\nHR=" + tenMegabytes, std::string(255, 'x')},
        {"a 10 MB file without line ends", "[dbcodes]HR=" + tenMegabytes, ""},
        {"lone carriage returns", "[dbcodes]\rHR=Human Resources\r", "Human Resources"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        dir.Write("dbcodes.inf", c.content);
        EXPECT_EQ(ProductCodeFile::Load(dir.path().string()).Value("HR"), c.hrValue) << c.what;
    }
}

}  // namespace
}  // namespace schemagen
