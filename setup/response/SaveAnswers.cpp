#include "setup/response/SaveAnswers.h"

#include <algorithm>
#include <utility>

#include "setup/catalog/ProductCatalog.h"
#include "setup/response/ParameterField.h"
#include "setup/scripts/ScriptHeader.h"
#include "setup/scripts/WorkList.h"
#include "setup/state/SetupState.h"
#include "setup/ui/UiHost.h"
#include "setup/ui/Utf8.h"
#include "setup/window/SelectionLists.h"

namespace schemagen {
namespace {

constexpr const char* kSaveAnswersTitle = "Save Answers";

std::string BaseProductOf(const ProductCodeFile& codes, const std::string& entry) {
    return ProductCodeFieldsOf(codes, EntryProduct(entry)).baseProduct;
}

// Whether typing the text into the box through its key filter gives the text
// back; a filter that turns letters to upper case does not for lower-case
// ones, which the field got some other way (pasted, or filled in by the
// window).
bool TypesBackTheSame(const TextBox& box, std::string_view text) {
    if (!box.onKeyPress) return true;
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCharacter c = DecodeCharacter(text, i);
        int character = c.codePoint;
        box.onKeyPress(character);
        if (character != c.codePoint) return false;
        i += c.length;
    }
    return true;
}

// The order a replay adds the applications in. The stand-alone ones go in
// while the list holds nothing or starts with an FK entry, so FK entries come
// before AU ones (AU sorts first once added); Merge DB Files is left enabled
// by the last add only when that application has a base product.
std::vector<std::string> ReplayOrder(const std::vector<std::string>& entries, const ProductCodeFile& codes) {
    std::vector<std::pair<int, std::string>> ranked;
    for (const std::string& entry : entries) {
        const std::string code = EntryProduct(entry);
        const int rank = code == "FK" ? 0 : code == "AU" ? 1 : BaseProductOf(codes, entry).empty() ? 2 : 3;
        ranked.emplace_back(rank, entry);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> order;
    for (auto& [rank, entry] : ranked) order.push_back(std::move(entry));
    return order;
}

// The first application a replay's Add would refuse with the stand-alone
// message, or empty when every one goes in.
std::string RefusedAdd(const std::vector<std::string>& order) {
    // The list as the window keeps it: sorted.
    std::vector<std::string> list;
    for (const std::string& entry : order) {
        if (StandAloneRefusalOf(list, entry) != StandAloneRefusal::None) return entry;
        list.insert(std::upper_bound(list.begin(), list.end(), entry), entry);
    }
    return "";
}

}  // namespace

std::string AnswersFileName(const SetupState& state, const ProductCodeFile& codes,
                            const std::vector<std::string>& createEntries) {
    std::string name = SetupScriptNameFor(state, codes, createEntries);
    name.resize(name.size() - std::string_view(".LWS").size());
    return name + ".rsp";
}

RecordedAnswers RecordAnswers(const SetupState& state, const ProductCodeFile& codes,
                              const MainWindowControls& c, const CdInputFolders& cd) {
    RecordedAnswers recorded;
    ResponseAnswers& a = recorded.answers;
    const auto note = [&a](std::string key, std::string text) {
        a.notes.emplace(std::move(key), std::move(text));
    };
    const auto notReplayed = [&recorded](std::string text) {
        recorded.notReplayed.push_back(std::move(text));
    };

    a.cdFolder = state.sourceRoot;
    a.platform = state.toolsDbType;
    a.system = c.optSystem.value();
    a.applications = ReplayOrder(c.lstCreate.items(), codes);
    a.mergeDbFiles = c.chkDAT.value() == CheckValue::Checked;
    a.outputDir = c.txtLWSOutputDir.text();
    a.logDir = c.txtLogDir.text();

    if (state.dataDir != cd.dataDir || state.scriptsDir != cd.scriptsDir) {
        notReplayed("The data files and input scripts are read from " + state.dataDir +
                    " (chosen with Ctrl + right click on Zentrik Application); a replay reads the CD's " +
                    cd.dataDir + " and " + cd.scriptsDir + ".");
        note("Applications", "The window read them from " + state.dataDir + "; a replay reads " + cd.dataDir);
    }
    if (const std::string refused = RefusedAdd(a.applications); !refused.empty()) {
        notReplayed(
            "Loadwright Scripts to Create holds the stand-alone FKDMO or AUSYS applications together with "
            "others (as Add All leaves them); a replay adds one at a time and is refused at " +
            refused + ".");
    } else if (a.mergeDbFiles && !a.applications.empty() &&
               BaseProductOf(codes, a.applications.back()).empty()) {
        notReplayed(
            "Merge DB Files is checked, but none of the applications has a base product, so a replay "
            "finds it disabled and refuses MergeDbFiles=1.");
    }
    const auto unwritable = [&](const std::string& caption) {
        notReplayed("The " + caption +
                    " field holds what a response file cannot carry (a control character, or a double quote "
                    "with blanks or a semicolon); a replay leaves the field as its window fills it.");
    };
    if (!ResponseValueText(a.outputDir)) unwritable("Directory for Output Scripts");
    if (!ResponseValueText(a.logDir)) unwritable("Directory for Generated Log files");

    for (int i = 0; i < kResponseParameterCount; ++i) {
        const auto parameter = static_cast<ResponseParameter>(i);
        if (parameter == ResponseParameter::AccessPassword) continue;  // below
        const ParameterField field = ParameterFieldOf(c, parameter);
        // A replay may type only into the fields its window shows.
        if (!field.box->visible()) continue;
        const std::string& text = field.box->text();
        const std::string key(ResponseParameterKey(parameter));
        if (!ResponseValueText(text)) {
            unwritable(field.caption);
            continue;
        }
        if (TypesBackTheSame(*field.box, text)) {
            a.parameters[i] = text;
            continue;
        }
        // Lower case the field does not let anyone type: left out when the
        // replay's adds fill it in the same way.
        if (parameter == ResponseParameter::DatabaseName && text == state.toolsDbName) {
            note(key,
                 "DatabaseName is left out: the window fills it in from the installed tool set's DBName");
        } else if (parameter == ResponseParameter::AccessId && text == state.defaultAccessId) {
            note(key, "AccessId is left out: the window fills in the platform's default");
        } else if (parameter == ResponseParameter::AccessId && state.platformCode == "DB4" &&
                   text == c.txtDBname.text()) {
            note(key, "AccessId is left out: on DB2/400 it follows the Database Name");
        } else {
            a.parameters[i] = text;
            notReplayed(
                "The " + std::string(field.caption) +
                " field holds letters it turns to upper case when they are typed; a replay types them "
                "in upper case.");
        }
    }
    // The password is never written. A replay types the one --password-stdin
    // reads, through the same key filter; one the window filled in itself in
    // letters the filter would change is kept only by leaving the option out.
    const std::string& password = c.txtAccessPW.text();
    if (!TypesBackTheSame(c.txtAccessPW, password)) {
        if (password == state.defaultAccessPassword ||
            (state.platformCode == "DB4" && password == c.txtDBname.text())) {
            a.passwordNote =
                "AccessPassword is not saved: the window fills it in as in this session; leave out "
                "--password-stdin to keep it";
        } else {
            notReplayed(
                "The Access Password field holds letters it turns to upper case when they are typed; a "
                "replay with --password-stdin types them in upper case.");
        }
    }
    return recorded;
}

void SaveSessionAnswers(const SetupState& state, UiHost& host, const ProductCodeFile& codes,
                        const MainWindowControls& c, const CdInputFolders& cd) {
    if (c.lstCreate.ListCount() == 0) {
        host.ShowMessage(
            {kSaveAnswersTitle,
             "Add the applications to Loadwright Scripts to Create first:\ra response file names the "
             "applications a replay adds.",
             MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok});
        return;
    }
    const RecordedAnswers recorded = RecordAnswers(state, codes, c, cd);
    if (!recorded.notReplayed.empty()) {
        std::string text = "A replay of the saved answers will not repeat this session exactly:\r";
        for (const std::string& line : recorded.notReplayed) text += "\r- " + line;
        text += "\r\rSave the answers anyway?";
        const MessageResult answer = host.ShowMessage({kSaveAnswersTitle, text, MessageIcon::Exclamation,
                                                       MessageButtons::OkCancel, MessageResult::Cancel});
        if (answer != MessageResult::Ok) return;
    }
    const std::optional<std::string> path =
        host.AskSaveFileName({kSaveAnswersTitle, c.txtLWSOutputDir.text(),
                              AnswersFileName(state, codes, c.lstCreate.items()), "Response Files", "rsp"});
    if (!path) return;
    if (const std::optional<FileError> error = WriteResponseFile(*path, ResponseFileText(recorded.answers))) {
        host.ShowMessage({kProgramTitle,
                          "Save Answers File Error : " + std::to_string(error->number) + "\r" + error->text +
                              "\rOutput file: " + *path +
                              "\r\rNothing was written; choose another file or folder.",
                          MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok});
    }
}

void OfferSaveAnswers(frmDbPrompt& window, const SetupState& state) {
    window.mnuSaveAnswers.onClick = [&window, &state] {
        SaveSessionAnswers(state, window.host(), window.productCodes(), window.mainWindowControls(),
                           window.cdInputFolders());
    };
}

}  // namespace schemagen
