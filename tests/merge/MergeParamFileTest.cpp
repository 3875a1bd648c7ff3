#include "setup/merge/MergeParamFile.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace schemagen {
namespace {

// The complete file for the default Example input. After three header lines come the S groups and
// then the D groups, with ENG before FRA in both. BA, the base product, contributes one source to
// a group and AA two. Other tests cut this text or search in it, so a change here reaches them as
// well.
constexpr const char* kDemoExample =
    "d:\\cd\\data\r\n"
    "d:\\cd\\data\r\n"
    "c:\\temp\\dbmerge.log\r\n"
    "\\\\\r\n"
    "BAENGS.DB\r\n"
    "BAENGS1.DB\r\n"
    "AAENGS1.DB\r\n"
    "AAENGS2.DB\r\n"
    "\\\\\r\n"
    "BAFRAS.DB\r\n"
    "BAFRAS1.DB\r\n"
    "AAFRAS1.DB\r\n"
    "AAFRAS2.DB\r\n"
    "\\\\\r\n"
    "BAENGD.DB\r\n"
    "BAENGD1.DB\r\n"
    "AAENGD1.DB\r\n"
    "AAENGD2.DB\r\n"
    "\\\\\r\n"
    "BAFRAD.DB\r\n"
    "BAFRAD1.DB\r\n"
    "AAFRAD1.DB\r\n"
    "AAFRAD2.DB\r\n";

// What one run leaves behind: the stream's content, the returned result and the file checks made
// on the way.
struct Written {
    std::string text;
    MergeParamResult result;
    std::vector<std::string> checked;  // folder + "|" + name, in order
};

// The example's CD: Demo, base product and product line BA.
MergeParamInput Example(std::string kind = "dmo",
                        std::vector<std::string> workList = {"BA-ENG", "AA-ENG", "BA-FRA", "AA-FRA"}) {
    // The fields are filled by position. The log prefix ends in a separator and the data folder
    // does not; the last field is the separator used to join folder and name in a reported path.
    return {"d:\\cd\\data", "c:\\temp\\", "BA", "BA", std::move(kind), std::move(workList), '\\'};
}

// A file counts as missing by its name alone, whatever the folder. The query is recorded before it
// is answered, so the missing file itself also appears in checked.
Written Write(const MergeParamInput& input, const std::set<std::string>& missing = {}) {
    Written w;
    std::ostringstream out;
    w.result = WriteMergeParamFile(out, input, [&](const std::string& folder, const std::string& name) {
        w.checked.push_back(folder + "|" + name);
        return missing.count(name) == 0;
    });
    w.text = out.str();
    return w;
}

TEST(MergeParamFileTest, WritesTheDemoExampleByteForByte) {
    const Written w = Write(Example());
    EXPECT_EQ(w.text, kDemoExample);
    EXPECT_FALSE(w.result.missingFile);
    EXPECT_EQ(w.result.reducedWorkList, (std::vector<std::string>{"BA-ENG", "BA-FRA"}));
    EXPECT_EQ(w.result.kindSuffix, "dmo");
    // The names the completion checks for.
    EXPECT_EQ(w.result.mergedFiles,
              (std::vector<std::string>{"BAENGS.DB", "BAFRAS.DB", "BAENGD.DB", "BAFRAD.DB"}));
    // Every source file is checked in the data folder before its name is written.
    ASSERT_EQ(w.checked.size(), 12u);
    EXPECT_EQ(w.checked.front(), "d:\\cd\\data|BAENGS1.DB");
    EXPECT_EQ(w.checked.back(), "d:\\cd\\data|AAFRAD2.DB");
}

TEST(MergeParamFileTest, SystemWritesOnlySGroupsAndReducesInItsOnePass) {
    const Written w = Write(Example("sys"));
    // Cuts the example where its first D group opens, which leaves the header and both S groups.
    EXPECT_EQ(w.text, std::string(kDemoExample).substr(0, std::string(kDemoExample).find("\\\\\r\nBAENGD")));
    EXPECT_EQ(w.result.reducedWorkList, (std::vector<std::string>{"BA-ENG", "BA-FRA"}));
    EXPECT_EQ(w.result.kindSuffix, "sys");
}

TEST(MergeParamFileTest, ThePassCountComesFromTheUpperCaseOfTheKind) {
    EXPECT_EQ(Write(Example("DMO")).text, kDemoExample);
    // The returned suffix is in lower case even where the input was not.
    EXPECT_EQ(Write(Example("Dmo")).result.kindSuffix, "dmo");
    EXPECT_EQ(Write(Example("SYS")).text.find("BAENGD.DB"), std::string::npos);
}

TEST(MergeParamFileTest, AMissingSourceFileEndsTheFileBeforeItsName) {
    // The suffix in the result tells which pass was running: a missing D file leaves "dmo", while
    // a missing S file leaves "sys" although the input asked for "dmo".
    const struct {
        const char* missing;
        const char* lastLine;  // the file's last line
        const char* kindSuffix;
    } cases[] = {
        {"AAFRAD2.DB", "AAFRAD1.DB", "dmo"},
        {"BAENGS1.DB", "BAENGS.DB", "sys"},
        {"AAENGS2.DB", "AAENGS1.DB", "sys"},
    };
    for (const auto& c : cases) {
        const Written w = Write(Example(), {c.missing});
        ASSERT_TRUE(w.result.missingFile) << c.missing;
        EXPECT_EQ(*w.result.missingFile, std::string("d:\\cd\\data\\") + c.missing);
        // The leading line break makes the comparison cover a whole line, so a longer name with
        // the same ending would not match.
        const std::string ending = std::string("\r\n") + c.lastLine + "\r\n";
        EXPECT_EQ(w.text.substr(w.text.size() - ending.size()), ending) << c.missing;
        // Position 0 means that the text is a prefix of the example; any other position, or none,
        // fails.
        EXPECT_EQ(std::string(kDemoExample).find(w.text), 0u) << "a prefix of the complete file";
        EXPECT_TRUE(w.result.reducedWorkList.empty());
        EXPECT_EQ(w.result.kindSuffix, c.kindSuffix);
    }
}

TEST(MergeParamFileTest, AnElementOfTheBaseProductListsOnlyItsFirstFile) {
    // The repeated HR-ENG is not dropped: it opens no second group but adds HRENGS1.DB again.
    // PY-ENG is not the base product, so it lists both its files.
    MergeParamInput input = Example("sys", {"HR-ENG", "HR-ENG", "PY-ENG"});
    input.productLine = input.baseProduct = "HR";
    // Skips the header by its length, so the comparison starts at the first group.
    EXPECT_EQ(Write(input).text.substr(
                  std::string("d:\\cd\\data\r\nd:\\cd\\data\r\nc:\\temp\\dbmerge.log\r\n").size()),
              "\\\\\r\nHRENGS.DB\r\nHRENGS1.DB\r\nHRENGS1.DB\r\nPYENGS1.DB\r\nPYENGS2.DB\r\n");
}

// A last element in a language of its own opens its group like any other.
TEST(MergeParamFileTest, EveryLanguageGetsItsGroupAndItsElement) {
    MergeParamInput input = Example("sys", {"HR-ENG", "PY-ENG", "HR-FRA", "HR-GER"});
    input.productLine = input.baseProduct = "HR";
    const Written w = Write(input);
    // FRA and GER have an HR element alone, so each group holds the merged name and a single
    // source.
    EXPECT_NE(w.text.find("\\\\\r\nHRFRAS.DB\r\nHRFRAS1.DB\r\n\\\\\r\nHRGERS.DB\r\nHRGERS1.DB\r\n"),
              std::string::npos)
        << w.text;
    EXPECT_EQ(w.result.reducedWorkList, (std::vector<std::string>{"HR-ENG", "HR-FRA", "HR-GER"}));
}

TEST(MergeParamFileTest, NamesKeepTheCodesAsTheyStand) {
    // Product line and base product differ in case here, which shows where each name comes from:
    // the merged file takes the product line's "bA", the sources take the code of their own
    // element.
    MergeParamInput input = Example("sys", {"Ba-eng", "aA-eng"});
    input.productLine = "bA";
    input.baseProduct = "Ba";
    EXPECT_NE(Write(input).text.find("\\\\\r\nbAengS.DB\r\nBaengS1.DB\r\naAengS1.DB\r\naAengS2.DB\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace schemagen
