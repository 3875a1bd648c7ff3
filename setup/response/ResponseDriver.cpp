/*
 * Checks the settings of a response file, then drives the main window with clicks and typed keys
 * until Create Scripts has ended, and turns the outcome into an exit status. RunResponseFile runs
 * the checks that need no window first, installs the handler that answers the platform dialog,
 * shows the window and hands it to a Driver. The Driver's steps run in a fixed order, and the
 * first one to return a Stop ends the run. The BatchHost is the state they share: after acting on
 * the window, a step asks it whether a message box has appeared.
 */
#include "setup/response/ResponseDriver.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unordered_set>

#include "setup/catalog/ProductCatalog.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/HiddenWindows.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/response/BatchHost.h"
#include "setup/response/ParameterField.h"
#include "setup/response/ScriptCheck.h"
#include "setup/startup/ToolSettings.h"
#include "setup/state/PlatformProfile.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/Utf8.h"
#include "setup/window/frmDbtype.h"

namespace schemagen {
namespace {

std::string Where(const ResponseSettings& settings, int line) {
    std::string text = Utf8FromPath(settings.path) + ":";
    if (line > 0) text += std::to_string(line) + ":";
    return text + " ";
}

// HR-ENG and PY-FRA give "HR-ENG, PY-FRA"; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

// Why the run stops: the exit status, and the line to write (empty when a
// message box has said it already).
struct Stop {
    // One of the kExit constants; it becomes the return value of RunResponseFile unless the
    // summary could not be written.
    int status;
    std::string line;
};

// Drives the loaded main window through one response file.
class Driver {
public:
    // Keeps references only, so the run, the state, the window and the host must outlive the
    // driver. s_ is a shortcut into run_, not a copy of the settings.
    Driver(const ResponseRun& run, SetupState& state, frmDbPrompt& window, BatchHost& host)
        : run_(run), s_(run.settings), state_(state), w_(window), host_(host) {}

    std::optional<Stop> CheckPlatform(bool dialogShown) const;
    std::optional<Stop> ChooseKind();
    std::optional<Stop> AddApplications();
    std::optional<Stop> SetMergeOption();
    std::optional<Stop> FillFolderFields();
    std::optional<Stop> FillParameters();
    // Create Scripts, and with a merge the wait for its end, said on `err`.
    Stop CreateScripts(std::ostream& err);
    // The line that says where the access password comes from when neither
    // the file nor standard input gives one; nullopt when one of them does.
    std::optional<std::string> UntoldPasswordNote() const;
    // Create Scripts under --check: the report of what a run would write,
    // and the status the run would end with.
    Stop CheckScripts(const ScriptCheck& check, std::ostream& out);

private:
    std::optional<Stop> ScriptsDisabled() const;
    // The count is read and not reset, so once a message box has been shown each later call stops
    // the run too. The line stays empty because the box's own text has been written already.
    std::optional<Stop> MessageEnded() const {
        if (host_.otherMessages() > 0) return Stop{kExitMessageEnded, ""};
        return std::nullopt;
    }
    // For faults of the response file itself: the text gets the file and line in front, and the
    // status is the one for an unusable file.
    Stop Refuse(int line, const std::string& what) const {
        return {kExitUnusableResponse, Where(s_, line) + what};
    }
    // Read from the window and not from the settings, so that messages name the kind in force even
    // when the file has no Kind key.
    std::string KindName() const { return w_.optSystem.value() ? "System" : "Demo"; }
    std::string EmptyListReason() const;
    // Replaces a field's text as a person does: into the field, its whole text
    // selected, the value typed through its key filter; an empty value deletes
    // the text.
    bool TypeInto(TextBox& box, const std::string& value);

    const ResponseRun& run_;
    const ResponseSettings& s_;
    SetupState& state_;
    frmDbPrompt& w_;
    BatchHost& host_;
};

// Compares only when the window took the platform without asking. If the dialog was shown, its
// handler has already chosen the file's platform or cancelled.
std::optional<Stop> Driver::CheckPlatform(bool dialogShown) const {
    // The window takes the platform from the tool set when the registry names
    // one; a script for another platform than the file asks for would be wrong.
    if (dialogShown || !s_.platform || s_.platform->value == state_.toolsDbType) return std::nullopt;
    return Refuse(s_.platform->line, "Platform " + s_.platform->value +
                                         " differs from the DBType of the installed tool set (" +
                                         state_.toolsDbType + ", HKEY_CURRENT_USER\\" + kToolSettingsKey +
                                         "), which the window takes; remove Platform or correct it");
}

// Has to come before the adds, because the applications offered belong to one kind. Without a Kind
// key the window keeps the choice it started with.
std::optional<Stop> Driver::ChooseKind() {
    if (!s_.system) return std::nullopt;
    w_.UserClick(s_.system->value ? static_cast<Control&>(w_.optSystem) : w_.optDemo);
    return MessageEnded();
}

// Why the applications list is empty. Most often the first argument is not a
// file in the CD's setup folder, so that the data folder derived from it is
// not the CD's; the response file is not to blame then.
std::string Driver::EmptyListReason() const {
    // The causes are tried in turn: base products only, files whose names are no application's,
    // files of the other kind only, and last a folder that is missing or holds nothing that fits.
    // Each answer names the folder searched.
    const std::string searched = "the data folder searched, " + state_.dataDir + ", ";
    const std::string pattern = CatalogSearchPattern(state_.dbKindSuffix);
    // Data files the catalog passed over: their names begin with other bytes
    // than letters and digits, so they name no application.
    std::size_t passedOver = 0;
    // Folders that match the pattern are not counted, only files.
    ForEachMatch(state_.dataDir, pattern, FileSearchOptions{.ignoreCase = true},
                 [&](std::string_view name, bool, bool isFile) {
                     if (isFile && !IsApplicationFileName(name)) ++passedOver;
                 });
    // Picks the singular or plural words: 1 gives "name does" and "it names", 3 gives "names do"
    // and "they name".
    const bool one = passedOver == 1;
    const std::string notApplications =
        std::to_string(passedOver) + (one ? " data file (" : " data files (") + pattern + ") whose " +
        (one ? "name does" : "names do") +
        " not begin with a product code and a language code of letters and digits (such as HRENG), so " +
        (one ? "it names" : "they name") + " no application";
    // The catalog did find products, so an empty list here means that none of them is offered on
    // its own.
    if (state_.catalogCount > 0) {
        return searched + "holds only base products, which the list does not offer by themselves" +
               (passedOver == 0 ? "" : ", and " + notApplications);
    }
    if (passedOver > 0) return searched + "holds no application's data file, only " + notApplications;
    // A suffix beginning with "s" means System, so the other kind's files are looked for with
    // "dmo"; otherwise with "sys". Finding one means that Kind is to blame and not the folder.
    const bool system = state_.dbKindSuffix.starts_with('s');
    const std::string otherPattern = CatalogSearchPattern(system ? "dmo" : "sys");
    const std::vector<FileSearchEntry> other = SearchFolder(state_.dataDir, otherPattern);
    if (std::any_of(other.begin(), other.end(),
                    [](const FileSearchEntry& e) { return e.isFile && IsApplicationFileName(e.name); })) {
        return searched + "holds " + (system ? "Demo" : "System") + " data files only (" + otherPattern +
               "); give Kind=" + (system ? "Demo" : "System");
    }
    // With an error code the test does not throw for a path that cannot be examined: it returns
    // false, and the folder is reported as one that does not exist.
    std::error_code error;
    const std::string found = std::filesystem::is_directory(PathFromUtf8(state_.dataDir), error)
                                  ? "holds no " + KindName() + " data file (" + pattern + ")"
                                  : "does not exist";
    return searched + found + "; the first argument (" + state_.startPath +
           ") must be a file in the CD's setup folder (<CD>/setup/setup.inf), so that <CD>/data is searched";
}

// Adds the applications in the order the file lists them. The order matters beyond the list
// itself, since the last one added decides whether Merge DB Files can be used.
std::optional<Stop> Driver::AddApplications() {
    if (s_.addAll) {
        // The parser records "*" as a flag and stores no entry for it, so the line is then 0 and
        // the message names the file alone.
        const int line = s_.applications.empty() ? 0 : s_.applications.front().line;
        w_.UserClick(w_.btnAddall);
        if (auto stop = MessageEnded()) return stop;
        // Add All may leave the list empty without a message box. The source list tells the two
        // causes apart: nothing was offered, or what was offered are stand-alone applications.
        if (w_.lstCreate.ListCount() == 0) {
            return Refuse(
                line, "Applications=* added nothing: the applications list (Kind=" + KindName() +
                          (w_.lstProduct.ListCount() == 0
                               ? ") is empty: " + EmptyListReason()
                               : ") holds only stand-alone applications (" + Joined(w_.lstProduct.items()) +
                                     "), which Add All leaves; name one of them instead"));
        }
        return std::nullopt;
    }
    for (const ResponseValue<std::string>& application : s_.applications) {
        // Looked up anew for each application, because an add may change the list and with it the
        // index to select.
        const std::vector<std::string>& items = w_.lstProduct.items();
        const auto found = std::find(items.begin(), items.end(), application.value);
        if (found == items.end()) {
            return Refuse(application.line, "Applications: " + application.value +
                                                " is not in the applications list (Kind=" + KindName() +
                                                (items.empty() ? "), which is empty: " + EmptyListReason()
                                                               : "); available: " + Joined(items)));
        }
        w_.UserSelect(w_.lstProduct, static_cast<int>(found - items.begin()));
        w_.UserClick(w_.btnAdd);
        if (auto stop = MessageEnded()) return stop;
        // The absence of a message box does not prove that the entry was added, so the target list
        // is searched for it.
        const std::vector<std::string>& created = w_.lstCreate.items();
        if (std::find(created.begin(), created.end(), application.value) == created.end()) {
            return Stop{kExitMessageEnded,
                        "schemagen: the window did not add " + application.value + " (Add >> is disabled)"};
        }
    }
    return std::nullopt;
}

// Follows the adds, because they decide whether the box is enabled. Without the key the window's
// own setting stays.
std::optional<Stop> Driver::SetMergeOption() {
    if (!s_.mergeDbFiles) return std::nullopt;
    const bool wanted = s_.mergeDbFiles->value;
    if (w_.chkDAT.enabled()) {
        // A click toggles the box, so it is made only when the state differs: with MergeDbFiles=1
        // and the box already checked, a click would clear it.
        if ((w_.chkDAT.value() == CheckValue::Checked) != wanted) w_.UserClick(w_.chkDAT);
        return MessageEnded();
    }
    // Disabled, the box is unchecked: there is nothing to merge with.
    if (!wanted) return std::nullopt;
    return Refuse(s_.mergeDbFiles->line,
                  "MergeDbFiles=1, but Merge DB Files is disabled: the last application added has no base "
                  "product to merge with; set MergeDbFiles=0 or leave it out");
}

// False means that the focus did not reach the box and nothing was typed. True means that the keys
// were sent; a message box they raised is for the caller to notice through MessageEnded.
bool Driver::TypeInto(TextBox& box, const std::string& value) {
    w_.UserFocus(box);
    if (w_.focus() != &box) return false;
    // A parameter field selects its text as it gets the focus; a folder field
    // (or a field that had the focus already) is selected as a person would.
    if (box.selStart() != 0 || box.selLength() != box.TextLength())
        w_.UserSelectText(box, 0, box.TextLength());
    // With the whole text selected, one Backspace removes it. Typing an empty string would send no
    // key and leave the old text in place.
    if (value.empty()) {
        w_.PressKey(KeyForCharacter(key::kBack));
    } else {
        w_.TypeText(value);
    }
    return true;
}

// A key that is missing leaves the window's folder as it is, while a key with an empty value
// clears the field. The output folder is typed before the log folder.
std::optional<Stop> Driver::FillFolderFields() {
    // Pointers into the settings and the window, so nothing is copied. The first test in the loop
    // asks whether the optional holds a value, not whether the pointer is null.
    const std::pair<const std::optional<ResponseValue<std::string>>*, TextBox*> folders[] = {
        {&s_.outputDir, &w_.txtLWSOutputDir}, {&s_.logDir, &w_.txtLogDir}};
    for (const auto& [value, box] : folders) {
        if (!*value) continue;
        if (!TypeInto(*box, (*value)->value)) {
            return Refuse((*value)->line, "the field " + box->name() + " cannot take the focus");
        }
        if (auto stop = MessageEnded()) return stop;
    }
    return std::nullopt;
}

// Goes through the parameters in the order of the enum, whatever their order in the file, and
// skips those with no value.
std::optional<Stop> Driver::FillParameters() {
    for (int i = 0; i < kResponseParameterCount; ++i) {
        const auto parameter = static_cast<ResponseParameter>(i);
        const std::optional<ResponseValue<std::string>>& given = s_.parameters[i];
        // CheckResponseSettings has refused a password given in both places, so when this is true
        // the file has no entry for it and the line below is 0.
        const bool fromStdin = parameter == ResponseParameter::AccessPassword && run_.password.has_value();
        if (!given && !fromStdin) continue;
        const int line = given ? given->line : 0;
        const ParameterField field = ParameterFieldOf(w_.mainWindowControls(), parameter);
        // Which fields are visible depends on the platform. A value for a hidden one is refused,
        // so that it is not dropped without a word.
        if (!field.box->visible()) {
            return Refuse(line, std::string(ResponseParameterKey(parameter)) + ": the window for " +
                                    state_.platformName + " has no " + field.caption +
                                    " field; leave the key out");
        }
        if (!TypeInto(*field.box, fromStdin ? *run_.password : given->value)) {
            return Refuse(line, std::string(ResponseParameterKey(parameter)) + ": the " + field.caption +
                                    " field cannot take the focus");
        }
        if (auto stop = MessageEnded()) return stop;
    }
    return std::nullopt;
}

// Call it after the fields are filled, as it reads the password the window holds by then. It also
// returns nothing when Create Scripts is disabled, because there would be no script for the note
// to speak of.
std::optional<std::string> Driver::UntoldPasswordNote() const {
    const bool given = run_.password || s_.parameters[static_cast<int>(ResponseParameter::AccessPassword)];
    if (given || ScriptsDisabled()) return std::nullopt;
    // Which password it is, never the password itself.
    const std::string& password = w_.txtAccessPW.text();
    // The first match wins: on DB4, a Database Name equal to the default password is reported as
    // the default.
    std::string source;
    if (password.empty()) {
        source = "an empty access password";
    } else if (password == state_.defaultAccessPassword) {
        source = "the default access password for " + state_.platformName + " from the program settings";
    } else if (state_.platformCode == "DB4" && password == w_.txtDBname.text()) {
        source = "the Database Name as access password, as the window fills it in for " + state_.platformName;
    } else {
        source = "the access password the window filled in";
    }
    return Where(s_, 0) + "no AccessPassword and no --password-stdin: the setup script gets " + source;
}

// Asked before the click on Create Scripts, so that an empty list of scripts ends with a line
// saying so.
std::optional<Stop> Driver::ScriptsDisabled() const {
    if (w_.btnScripts.CanAct()) return std::nullopt;
    return Stop{kExitMessageEnded,
                "schemagen: Create Scripts is disabled: nothing is in Loadwright Scripts to Create"};
}

// Clicks the same button as a real run; the ScriptCheck attached to the window beforehand collects
// the result. The report comes first, then a message box decides the status, and success is left
// for a script formed without one.
Stop Driver::CheckScripts(const ScriptCheck& check, std::ostream& out) {
    if (auto stop = ScriptsDisabled()) return *stop;
    w_.UserClick(w_.btnScripts);
    // What a run would write is said even when a message ends it (a merge
    // that cannot start still leaves the script written).
    if (check.script()) {
        // Cleared so that an error number left by an earlier call is not taken for this one's. If
        // the stream fails without setting it, the message falls back to EIO.
        errno = 0;
        out << TerminalText(check.Report()) << std::flush;
        if (!out) {
            return {kExitMessageEnded, std::string("schemagen: the report of --check cannot be written to "
                                                   "standard output: ") +
                                           std::strerror(errno != 0 ? errno : EIO)};
        }
    }
    if (auto stop = MessageEnded()) return *stop;
    if (!check.script()) {
        return {kExitMessageEnded, "schemagen: Create Scripts ended without forming a setup script"};
    }
    return {kExitScriptsCreated, ""};
}

// 1 gives "1 second"; 0 and 600 give "0 seconds" and "600 seconds".
std::string SecondsText(long long seconds) {
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Clicks the button, and if a merge is still active afterwards waits until it ends, the deadline
// passes or nothing is left to listen to. A merge that ends is judged by the same test as a run
// without one.
Stop Driver::CreateScripts(std::ostream& err) {
    if (auto stop = ScriptsDisabled()) return *stop;
    using Clock = std::chrono::steady_clock;
    // Taken before the click, so the time the window spends in it counts towards the limit.
    const auto deadline = Clock::now() + run_.mergeLimit;
    w_.UserClick(w_.btnScripts);
    // The message box is asked about first, so a run that showed both a message and the summary
    // does not count as a success.
    const auto finished = [this]() -> std::optional<Stop> {
        if (auto stop = MessageEnded()) return stop;
        if (host_.summaryShown()) return Stop{kExitScriptsCreated, ""};
        return std::nullopt;
    };
    // A message box ends the run even while the merge goes on (the setup
    // script could not be written).
    if (auto stop = finished()) return *stop;
    // With no message, no summary and no merge under way, there is nothing left to wait for.
    if (!w_.scriptRun().mergeActive)
        return {kExitMessageEnded, "schemagen: Create Scripts ended without its summary"};

    // A merge may take minutes: the wait is said, so that a silent run is not
    // taken for a hung one.
    const auto limitSeconds = std::chrono::duration_cast<std::chrono::seconds>(run_.mergeLimit).count();
    // Starts after the click, unlike the deadline. If the click took 5 of 600 seconds, the
    // deadline comes when about 595 seconds of waiting have been counted.
    const auto waitStart = Clock::now();
    const auto waited = [&] {
        return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - waitStart).count();
    };
    err << "schemagen: waiting for the DB Merger to report the end of the merge (at most "
        << SecondsText(limitSeconds) << ", --merge-timeout)\n"
        << std::flush;
    auto nextProgress = waitStart + kMergeProgressInterval;
    // The flag is read from the window on each pass, because nothing in this loop clears it
    // directly.
    while (w_.scriptRun().mergeActive) {
        const auto now = Clock::now();
        // Tested before the progress line, so a run that is out of time does not first say that it
        // is still waiting.
        if (now >= deadline) {
            return {kExitMessageEnded,
                    "schemagen: the DB Merger did not report the end of the merge within " +
                        SecondsText(limitSeconds) + "; the setup script " + w_.scriptRun().lastScriptName +
                        " is written, but its merged data files may be incomplete. See the merge log " +
                        w_.mergeLogPath() + ", and give the merge more time with --merge-timeout <seconds>"};
        }
        if (run_.progressLines && now >= nextProgress) {
            err << "schemagen: still waiting for the DB Merger: " << waited() << " of "
                << SecondsText(limitSeconds) << '\n'
                << std::flush;
            // Counted from the time the line was due and not from now, so the lines stay at 10, 20
            // and 30 seconds even when a wake-up comes late.
            nextProgress += kMergeProgressInterval;
        }
        // Sleeps until the next thing this loop has to do. Without progress lines nextProgress
        // never moves, so it must not take part.
        const auto until = run_.progressLines ? std::min(deadline, nextProgress) : deadline;
        // Rounded up: a rest of 0.4 ms becomes 1 ms. Rounded down it would be 0, and the loop
        // would spin without waiting until the time was reached.
        const auto slice = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        // When nothing is watched any more, no report can arrive, so the run ends now and does not
        // sit out the limit. A slice of 0 skips the wait, and the next pass deals with the time
        // that has come.
        if (slice.count() > 0 && host_.WaitForWatched(slice) == BatchHost::WaitResult::NothingWatched) {
            return {
                kExitMessageEnded,
                "schemagen: the merge started, but the DB Merger cannot be heard from; the setup script " +
                    w_.scriptRun().lastScriptName + " waits for merged data files that may be missing"};
        }
    }
    err << "schemagen: the wait for the DB Merger ended after " << SecondsText(waited()) << '\n'
        << std::flush;
    // The end of the merge is not yet a success: a message box may have reported its failure, or
    // the summary may be missing.
    if (auto stop = finished()) return *stop;
    return {kExitMessageEnded, "schemagen: Create Scripts ended without its summary"};
}

}  // namespace

std::optional<std::string> PasswordLineProblem(const std::string& password) {
    if (FirstInvalidUtf8(password) != std::string::npos) {
        return "standard input:1: the password line (--password-stdin) is not valid UTF-8";
    }
    if (FirstControlCharacter(password)) {
        return "schemagen: the password read from standard input holds a control character, which cannot be "
               "typed into a field";
    }
    return std::nullopt;
}

// Reports the first problem only, in the order applications, repeated names, folder fields,
// parameters, then the password given twice.
std::optional<std::string> CheckResponseSettings(const ResponseSettings& s, bool passwordFromStdin) {
    if (!s.addAll && s.applications.empty()) {
        return Where(s, 0) +
               "[Setup] names no Applications: list the applications to add (Applications=HR-ENG,PY-FRA) or "
               "give * for all";
    }
    // A set, so that a long list costs no comparison of every pair.
    std::unordered_set<std::string_view> named;
    // The set holds views of the strings in s.applications, which stay unchanged while it is in
    // use.
    named.reserve(s.applications.size());
    for (const ResponseValue<std::string>& application : s.applications) {
        // insert reports false for a name already there, so HR-ENG,PY-FRA,HR-ENG is refused at its
        // third name. The parser has turned the names into capitals, so hr-eng and HR-ENG count as
        // the same.
        if (!named.insert(application.value).second) {
            return Where(s, application.line) + "Applications names " + application.value + " twice";
        }
    }
    // A missing value passes. The message gives the key and the character's code, since the
    // character itself could not be shown.
    const auto control = [&](const std::optional<ResponseValue<std::string>>& value,
                             std::string_view key) -> std::optional<std::string> {
        if (!value) return std::nullopt;
        if (const auto code = FirstControlCharacter(value->value)) {
            return Where(s, value->line) + std::string(key) + " holds a control character (code " +
                   std::to_string(*code) + "), which cannot be typed into a field";
        }
        return std::nullopt;
    };
    if (auto problem = control(s.outputDir, "OutputDir")) return problem;
    if (auto problem = control(s.logDir, "LogDir")) return problem;
    for (int i = 0; i < kResponseParameterCount; ++i) {
        if (auto problem =
                control(s.parameters[i], ResponseParameterKey(static_cast<ResponseParameter>(i)))) {
            return problem;
        }
    }
    const auto& password = s.parameters[static_cast<int>(ResponseParameter::AccessPassword)];
    // Without this, the password from standard input would silently win over the file's in
    // FillParameters.
    if (passwordFromStdin && password) {
        return Where(s, password->line) +
               "AccessPassword is given here and with --password-stdin; leave it out of the file";
    }
    return std::nullopt;
}

int RunResponseFile(const ResponseRun& run, SetupState& state, const StartupServices& services,
                    std::ostream& out, std::ostream& err) {
    const ResponseSettings& s = run.settings;
    // Ends the run with a status; an empty line means that a message box has spoken, so nothing
    // more is written.
    const auto refuse = [&err](const Stop& stop) {
        if (!stop.line.empty()) err << TerminalText(stop.line) << '\n' << std::flush;
        return stop.status;
    };
    // Done before any window or host exists, so a file that fails here has no effect on the setup
    // state.
    if (auto problem = CheckResponseSettings(s, run.password.has_value())) {
        return refuse({kExitUnusableResponse, *problem});
    }
    if (run.password) {
        if (auto problem = PasswordLineProblem(*run.password))
            return refuse({kExitUnusableResponse, *problem});
    }

    BatchHost host(out, err);
    // Where the merge program clicks btnDAT through its window handle, the
    // handle must be a real window's, though nothing is shown.
    const std::unique_ptr<WindowHandleSource> hiddenWindows = MakeHiddenWindows();
    // The app is given a plain pointer to the hidden windows, so their owner is declared before it
    // and destroyed after it. The window below depends on the app in the same way.
    UiApp app(host, hiddenWindows.get());
    bool dialogShown = false;
    std::optional<Stop> dialogRefusal;
    // Must be set before window.Show, which is where the platform dialog can open. The handler
    // works on this function's variables by reference, so it must not be called after the function
    // returns.
    host.SetModalHandler([&](Form& form) {
        auto* dialog = dynamic_cast<frmDbtype*>(&form);
        // Other modal forms are left unanswered and do not count as the platform dialog.
        if (!dialog) return;
        dialogShown = true;
        const std::vector<std::string>& items = dialog->lstDbType.items();
        const auto found =
            s.platform ? std::find(items.begin(), items.end(), s.platform->value) : items.end();
        // Reached both when the file names no platform and when the dialog does not offer the one
        // it names; the message then differs.
        if (found == items.end()) {
            dialogRefusal =
                s.platform ? Stop{kExitUnusableResponse, Where(s, s.platform->line) + "Platform " +
                                                             s.platform->value +
                                                             " is not offered by the platform choice dialog"}
                           : Stop{kExitUnusableResponse,
                                  Where(s, 0) +
                                      "the installed tool set names no platform, so the window asks for one: "
                                      "add Platform=<DBType> to [Setup], one of " +
                                      DbTypeValueList()};
            // The reason is stored before Cancel is clicked, because cancelling can end the
            // program from inside Show.
            dialog->UserClick(dialog->btnCancel);
            return;
        }
        dialog->UserSelect(dialog->lstDbType, static_cast<int>(found - items.begin()));
        dialog->UserClick(dialog->btnOk);
    });

    frmDbPrompt window(app, state, services);
    try {
        window.Show();
    } catch (const ProgramEnd& end) {
        // The stored refusal goes first, as the status of a cancelled dialog would not tell what
        // is wrong with the file.
        if (dialogRefusal) return refuse(*dialogRefusal);
        return end.exitStatus;
    }

    Driver driver(run, state, window, host);
    ScriptCheck check(services.automation);
    // Attached before the steps run, so it is in place when Create Scripts is clicked.
    if (run.check) window.UseScriptCheck(&check);
    try {
        using Step = std::function<std::optional<Stop>()>;
        // The order is part of the behaviour: the kind decides which applications are offered, and
        // the adds decide whether a merge is possible. The lambdas delay each step until the ones
        // before it have succeeded.
        const Step steps[] = {
            [&] { return driver.CheckPlatform(dialogShown); }, [&] { return driver.ChooseKind(); },
            [&] { return driver.AddApplications(); },          [&] { return driver.SetMergeOption(); },
            [&] { return driver.FillFolderFields(); },         [&] { return driver.FillParameters(); },
        };
        for (const Step& step : steps) {
            if (std::optional<Stop> stop = step()) return refuse(*stop);
        }
        // Said of a script that is written (or, with --check, would be), so
        // taken before Create Scripts may change the fields.
        const std::optional<std::string> note = driver.UntoldPasswordNote();
        const auto ended = [&](const Stop& stop) {
            // Told only after success, since the note speaks of a script that now exists or, with
            // --check, would exist.
            if (note && stop.status == kExitScriptsCreated) err << *note << '\n' << std::flush;
            return refuse(stop);
        };
        if (run.check) return ended(driver.CheckScripts(check, out));
        const Stop created = driver.CreateScripts(err);
        // Outranks even a successful result: status 0 means the summary was shown, which is not
        // true if standard output did not take it.
        if (const int error = host.summaryWriteError()) {
            return refuse(
                {kExitMessageEnded, std::string("schemagen: the summary cannot be written to standard "
                                                "output: ") +
                                        std::strerror(error)});
        }
        return ended(created);
    } catch (const ProgramEnd& end) {
        // The window can end the program during a step as well; its own status is then passed on.
        return end.exitStatus;
    }
}

}  // namespace schemagen
