/*
 * Checks how the window's answers are saved as a response file: the text of single values, the
 * whole file, the offered file name, the warnings about what a replay would change, and failed or
 * repeated writes. The value test calls ResponseValueText directly and feeds the result to
 * ParseResponseFile, which holds writer and reader to the same quoting rules. The other tests
 * drive a window through SaveAnswersFixture, then look at the messages and save-file requests its
 * host recorded and at the files on disk. Queued replies and modal handlers must be in place
 * before the action that uses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/picker/DirSeek.h"
#include "setup/response/ResponseWriter.h"
#include "tests/response/SaveAnswersFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::ReadFile;

// What the reader makes of a value written as the writer writes it.
std::optional<std::string> ReadBack(const std::string& written) {
    // The value is wrapped in the smallest file that can carry it, so it passes through the full
    // parser, with its trimming, comment and quote handling. TableOwner merely serves as the
    // carrier.
    const ResponseFileResult read = ParseResponseFile("a.rsp", "[Parameters]\nTableOwner=" + written + "\n");
    if (const auto* error = std::get_if<ResponseFileError>(&read)) {
        ADD_FAILURE() << error->message;
        return std::nullopt;
    }
    const auto& value =
        std::get<ResponseSettings>(read).parameters[static_cast<int>(ResponseParameter::TableOwner)];
    // An entry that was never set gives nullopt, while an entry set to nothing gives an empty
    // string. The empty case of the table depends on that difference: it must read back as "", not
    // as absent.
    return value ? std::optional(value->value) : std::nullopt;
}

// Compares the written text with the table first, then reads it back, so a wrong quoting rule
// shows up even where writer and reader would agree on it.
TEST(ResponseValueText, EveryWrittenValueReadsBackAsItWas) {
    struct Case {
        std::string value;
        std::optional<std::string> written;  // nullopt: no text carries it
    };
    const Case cases[] = {
        {"HRDMO", "HRDMO"},
        {"", ""},
        {"a\"b", "a\"b"},      // a quote inside is plain text
        {"x ;y", "\"x ;y\""},  // else the comment would start at the blank
        {"x;y", "\"x;y\""},
        {";x", "\";x\""},
        {" lead", "\" lead\""},  // else the reader trims the blanks
        {"trail ", "\"trail \""},
        {"\"open", std::nullopt},  // a leading quote would be taken as the quotes
        {" a\"b", std::nullopt},   // needs the quotes, which its quote would end
        {"a\tb", std::nullopt},    // control characters cannot be typed
        {"line\nbreak", std::nullopt},
        {"\x85", std::nullopt},  // not UTF-8
        {"caf\xC3\xA9 #1 [x] a=b", "caf\xC3\xA9 #1 [x] a=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<std::string> written = ResponseValueText(c.value);
        EXPECT_EQ(written, c.written);
        // Where no text can carry the value there is nothing to read back; the comparison above
        // has already required the nullopt.
        if (written) {
            EXPECT_EQ(ReadBack(*written), c.value);
        }
    }
}

// The table sessions further down take this class by reference from outside it, so they can reach
// only its public members, such as cd, host and window.
class SaveAnswersTest : public ::testing::Test, public testing::SaveAnswersFixture {};

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(SaveAnswersTest, WritesTheWindowsAnswersWithoutThePassword) {
    frmDbPrompt& w = Started();
    Add("PY-FRA");
    Add("GL-ENG");
    Type(w.txtDBname, "hrtest");
    Type(w.txtAccessID, "sysadm");
    Type(w.txtAccessPW, "topsecret");
    SaveAnswers(Answers());
    EXPECT_TRUE(host.messages.empty());
    // Comparing the whole text makes an extra, lost or reordered line fail. It also shows that
    // typed letters arrive in upper case (hrtest becomes DATABASE name HRTEST) and that the
    // applications are not in the order they were added.
    EXPECT_EQ(ReadFile(Answers()),
              "; Saved by Zentrik Database Setup 7.00.17 for the CD in " + Cd() +
                  "\n"
                  "; Replay: schemagen \"<file in the CD's setup folder>\" <second argument> --response "
                  "<this file> "
                  "--password-stdin\n"
                  "[Setup]\n"
                  "Platform=ORACLE\n"
                  "Kind=Demo\n"
                  "Applications=GL-ENG,PY-FRA\n"  // the one with a base product last
                  "MergeDbFiles=0\n"
                  "OutputDir=" +
                  Out() +
                  "\n"
                  "LogDir=" +
                  (cd.path() / "Temp").string() +
                  "/\n"
                  "[Parameters]\n"
                  "DatabaseName=HRTEST\n"
                  "AccessId=SYSADM\n"
                  "; AccessPassword is not saved: give it on standard input with --password-stdin\n");
    // The search is for upper case because the other typed fields reach the file that way; looking
    // for the password as typed could miss a leak.
    EXPECT_EQ(ReadFile(Answers()).find("TOPSECRET"), std::string::npos);
}
#endif

TEST_F(SaveAnswersTest, TheDialogOffersTheSetupScriptsStemInTheOutputFolder) {
    struct Case {
        const char* dbType;
        bool system;
        std::vector<std::string> adds;
        const char* fileName;
    };
    // The stem is product, kind and platform: GL-FRA with the System kind on DB2 gives GL + SYS +
    // DB2. In the last case GL-ENG leads the script, so the name begins with GL although PY-FRA
    // was added first.
    const Case cases[] = {
        {"ORACLE", false, {"PY-ENG"}, "HRDMOORA.rsp"},  // named after the base product
        {"DB2", true, {"GL-FRA"}, "GLSYSDB2.rsp"},
        {"SYBASE", false, {"PY-FRA", "GL-ENG"}, "GLDMOSYB.rsp"},  // English comes first in the script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // A fresh fixture for every case, because the platform is set before Start and the request
        // and message checks below count from zero.
        testing::SaveAnswersFixture f;
        f.SetDbType(c.dbType);
        ASSERT_EQ(f.Start(), std::nullopt);
        if (c.system) f.window->UserClick(f.window->optSystem);
        for (const std::string& entry : c.adds) f.Add(entry);
        f.Type(f.window->txtLWSOutputDir, f.Out());
        // No path stands for a dialog the user cancels; the request is still recorded and can be
        // inspected.
        f.SaveAnswers(std::nullopt);
        ASSERT_EQ(f.host.saveFileRequests.size(), 1u);
        const SaveFileRequest& asked = f.host.saveFileRequests[0];
        EXPECT_EQ(asked.title, "Save Answers");
        EXPECT_EQ(asked.folder, f.Out());
        EXPECT_EQ(asked.fileName, c.fileName);
        EXPECT_EQ(asked.extension, "rsp");
        // Cancelled: nothing is written, nothing said.
        EXPECT_TRUE(f.host.messages.empty());
        EXPECT_FALSE(fs::exists(f.cd.path() / "out" / c.fileName));
    }
}

TEST_F(SaveAnswersTest, AnEmptyScriptsListIsNotSaved) {
    Started();
    SaveAnswers(Answers());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Save Answers");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(Lines(host.messages[0].text),
              "Add the applications to Loadwright Scripts to Create first:\n"
              "a response file names the applications a replay adds.");
    // The refusal takes the place of the file dialog, so no request may have been recorded.
    EXPECT_TRUE(host.saveFileRequests.empty());
    EXPECT_FALSE(fs::exists(Answers()));
}

// What a replay would do differently is said before the file is asked for;
// Cancel saves nothing, OK saves the answers all the same.
struct NotReplayedCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold no
    // blanks or punctuation.
    const char* name;
    // Runs on a window that is already started and must leave at least one application in the
    // list, or the save is refused with another message.
    std::function<void(SaveAnswersTest&)> session;
    std::string warning;  // the line of the warning
    std::string inFile;   // a line the saved file holds
};

// The paths of the table name the test's own folder as {cd}.
std::string WithCd(std::string text, const std::string& cd) {
    // The search goes on behind the inserted path, so a folder whose own name held the placeholder
    // could not make the loop run forever. With /tmp/x for the folder, "{cd}/cd/data" becomes
    // "/tmp/x/cd/data" and the next search starts at 6.
    for (std::size_t at = text.find("{cd}"); at != std::string::npos;
         at = text.find("{cd}", at + cd.size())) {
        text.replace(at, 4, cd);
    }
    return text;
}

// The parameter comes from WithParamInterface and not from TestWithParam, which would bring in a
// second ::testing::Test base beside the one SaveAnswersTest already has.
class SaveAnswersWarning : public SaveAnswersTest, public ::testing::WithParamInterface<NotReplayedCase> {};

TEST_P(SaveAnswersWarning, IsShownBeforeTheDialogAndCancelSavesNothing) {
    Started();
    GetParam().session(*this);
    // The session may have caused messages of its own, so the warning is counted from here.
    const std::size_t before = host.messages.size();
    host.AnswerNext(MessageResult::Cancel);
    SaveAnswers(Answers());
    ASSERT_EQ(host.messages.size(), before + 1);
    const MessageRequest& warning = host.messages.back();
    EXPECT_EQ(warning.title, "Save Answers");
    EXPECT_EQ(warning.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(warning.defaultButton, MessageResult::Cancel);
    const std::string text = Lines(warning.text);
    const std::string folder = cd.path().string();
    EXPECT_TRUE(
        text.starts_with("A replay of the saved answers will not repeat this session exactly:\n\n- "));
    // The bullet in front and the line break behind make this a match of one complete item, while
    // still allowing other items in the same warning.
    EXPECT_NE(text.find("\n- " + WithCd(GetParam().warning, folder) + "\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n\nSave the answers anyway?"));
    EXPECT_TRUE(host.saveFileRequests.empty());
    EXPECT_FALSE(fs::exists(Answers()));

    host.AnswerNext(MessageResult::Ok);
    SaveAnswers(Answers());
    // Still one request in total: the cancelled attempt must not have added any.
    EXPECT_EQ(host.saveFileRequests.size(), 1u);
    // A line break is put in front of the file's text so that its first line can match too. With
    // breaks on both sides of the wanted line, "Applications=GL-ENG" would not pass for
    // "Applications=GL-ENG,PY-FRA".
    const std::string saved = std::string(1, '\n').append(ReadFile(Answers()));
    const std::string line = std::string(1, '\n').append(WithCd(GetParam().inFile, folder)).append(1, '\n');
    EXPECT_NE(saved.find(line), std::string::npos) << saved;
}

const NotReplayedCase kNotReplayedCases[] = {
#ifndef _WIN32
        // POSIX only: the directory picker is the POSIX form's.
        NotReplayedCase{
            "InputFolderOverride",
            [](SaveAnswersTest& t) {
                t.cd.Write("other/GLENGD1.DB", "data");
                const std::string other = (t.cd.path() / "other").string();
                // The handler is registered before the mouse click below, which opens the picker
                // as a modal form. It holds its own copy of the path because the host keeps the
                // handler beyond this statement.
                t.host.OnModal("DirSeek", [other](Form& form) {
                    auto& picker = static_cast<DirSeek&>(form);
                    picker.UserFocus(picker.CurrentDir);
                    picker.UserEdit(picker.CurrentDir, other, 0);
                    picker.UserClick(picker.Exit);
                });
                t.window->UserMouseUp(t.window->lblLstProduct, MouseButton::Right, shift::kCtrl, 1, 1);
                t.Add("GL-ENG");
            },
            "The data files and input scripts are read from {cd}/other (chosen with Ctrl + right "
            "click on Zentrik Application); a replay reads the CD's {cd}/cd/data and {cd}/cd/scripts.",
            "; The window read them from {cd}/other; a replay reads {cd}/cd/data"},
        // Add All moves the first stand-alone entry back and leaves the next.
#endif
        NotReplayedCase{
            "StandAloneMixedInByAddAll",
            [](SaveAnswersTest& t) {
                // FK has to go in first: AU sorts ahead of it, and with AU in front no other
                // stand-alone entry is accepted. Add All then takes AU back and leaves FK-ENG
                // leading the mixed list.
                t.Add("FK-ENG");
                t.Add("AU-ENG");
                t.window->UserClick(t.window->btnAddall);
            },
            "Loadwright Scripts to Create holds the stand-alone FKDMO or AUSYS applications together "
            "with others (as Add All leaves them); a replay adds one at a time and is refused at "
            "GL-ENG.",
            "Applications=FK-ENG,GL-ENG,GL-FRA,PY-ENG,PY-FRA"},
        // Checked while PY-ENG was in; PY-ENG removed, the box stays as it was.
        NotReplayedCase{
            "MergeWithoutABaseProduct",
            [](SaveAnswersTest& t) {
                // GL-ENG has no base product and stays behind when PY-ENG goes, which keeps the
                // list from being empty.
                t.Add("GL-ENG");
                t.Add("PY-ENG");
                t.window->UserClick(t.window->chkDAT);
                t.Remove("PY-ENG");
                // A failure here leaves just this lambda, not the test that called it, so the
                // checks after the session still run.
                ASSERT_EQ(t.window->chkDAT.value(), CheckValue::Checked);
            },
            "Merge DB Files is checked, but none of the applications has a base product, so a replay "
            "finds it disabled and refuses MergeDbFiles=1.",
            "MergeDbFiles=1"},
        NotReplayedCase{"PastedLowerCase",
                        [](SaveAnswersTest& t) {
                            t.Add("GL-ENG");
                            t.window->UserFocus(t.window->txtDBname);
                            // Setting the text in one edit passes by the upper-casing that Type
                            // brings about key by key, so the field really holds "gldb" when it is
                            // saved.
                            t.window->UserEdit(t.window->txtDBname, "gldb", 4);
                        },
                        "The Database Name field holds letters it turns to upper case when they are typed; a "
                        "replay types them in upper case.",
                        "DatabaseName=gldb"},
        NotReplayedCase{
            "FolderAResponseFileCannotCarry",
            [](SaveAnswersTest& t) {
                t.Add("GL-ENG");
                // The leading blank calls for surrounding quotes, and the value's own quote would
                // end them, so no written form exists. The save still succeeds, with a comment
                // line standing where LogDir would be.
                t.window->UserEdit(t.window->txtLogDir, " \"logs\"", 0);
            },
            "The Directory for Generated Log files field holds what a response file cannot carry (a "
            "control character, or a double quote with blanks or a semicolon); a replay leaves the "
            "field as its window fills it.",
            "; LogDir is left out: its value cannot be written in a response file"},
};

INSTANTIATE_TEST_SUITE_P(Table, SaveAnswersWarning, ::testing::ValuesIn(kNotReplayedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveAnswersTest, AFailedWriteNamesTheFileAndTheSystemsError) {
    Started();
    Add("GL-ENG");
    struct Case {
        std::string path;
        int number;
        const char* text;
    };
    // A folder under the wanted file name makes the write fail even for a user who may write
    // anywhere.
    fs::create_directories(cd.path() / "taken.rsp");
    const Case cases[] = {
        {(cd.path() / "missing" / "a.rsp").string(), 2, "No such file or directory"},
        {(cd.path() / "taken.rsp").string(), 21, "Is a directory"},
    };
    for (const Case& c : cases) {
        // The messages pile up over the cases, and the check below expects exactly one.
        host.messages.clear();
        SaveAnswers(c.path);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(Lines(host.messages[0].text),
                  "Save Answers File Error : " + std::to_string(c.number) + "\n" + c.text +
                      "\nOutput file: " + c.path + "\n\nNothing was written; choose another file or folder.");
    }
    // A failed save must leave no trace: the folder in the way is neither replaced nor filled, and
    // the missing one is not created.
    EXPECT_TRUE(fs::is_directory(cd.path() / "taken.rsp"));
    EXPECT_TRUE(fs::is_empty(cd.path() / "taken.rsp"));
    EXPECT_FALSE(fs::exists(cd.path() / "missing"));
}

TEST_F(SaveAnswersTest, ASecondSaveReplacesTheFileWholeAndLeavesNothingElse) {
    frmDbPrompt& w = Started();
    Add("GL-ENG");
    SaveAnswers(Answers());
    Type(w.txtDBname, "SECOND");
    SaveAnswers(Answers());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_NE(ReadFile(Answers()).find("\nDatabaseName=SECOND\n"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cd.path())) {
        // Folders are passed over; a temporary file left behind by either save would appear among
        // these names.
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no fixed order, so the names are sorted before
    // they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"answers.rsp", "user.reg"}));
}

}  // namespace
}  // namespace schemagen
