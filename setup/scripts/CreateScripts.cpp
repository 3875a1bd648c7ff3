#include "setup/scripts/CreateScripts.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "setup/catalog/ProductCatalog.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/SystemCodePage.h"
#include "setup/platform/TextRules.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/scripts/CleanupSql.h"
#include "setup/scripts/GrantSection.h"
#include "setup/scripts/ImportSection.h"
#include "setup/scripts/PlatformDdl.h"
#include "setup/scripts/ScriptHeader.h"
#include "setup/scripts/ScriptSink.h"
#include "setup/scripts/WorkList.h"
#include "setup/state/LanguageTable.h"
#include "setup/state/PlatformProfile.h"
#include "setup/state/SetupState.h"

namespace schemagen {
namespace {

bool FolderExists(const std::string& text) {
    std::error_code ec;
    return !text.empty() && std::filesystem::is_directory(PathFromUtf8(text), ec);
}

// A carriage return alone separates the lines of the message, as in the other messages built here.
MessageRequest FolderError(const char* fieldName, const std::string& text) {
    return {"Directory Error",
            std::string(fieldName) + "\r" + text + "\rdoes not exist.\rPlease correct and try again.",
            MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok};
}

// A value the setup script cannot carry, the field that holds it (None for
// one that is no field of the window, so that nothing is selected) and the
// message saying why.
struct RefusedField {
    ScriptField field;
    std::string message;
};

// A character that would break the statement its value stands in.
struct StatementBreaker {
    // The parts are cut to fit the sentence in BreakerText: the article carries its own trailing
    // blank, and the harm is a verb that takes "a statement" as its object. A semicolon gives
    // "holds a semicolon, which would end a statement of the setup script".
    const char* name;
    const char* article;
    const char* harm;
};

// A line break in any value the setup script carries would split its
// statement. Where a value stands outside quotes, a semicolon would end the
// statement and an apostrophe or a double quote would open a literal that
// swallows what follows; only there are those refused, since a value inside
// quotes has its apostrophes doubled. A folder stands in a path that runs to
// the end of its statement unquoted, so a blank in it would end the path.
std::optional<StatementBreaker> FindStatementBreaker(const std::string& text, bool outsideQuotes, bool path) {
    if (text.find_first_of("\r\n") != std::string::npos) return StatementBreaker{"line break", "a ", "split"};
    if (path && text.find(' ') != std::string::npos) {
        return StatementBreaker{"blank", "a ", "cut short the path in"};
    }
    const std::size_t at = outsideQuotes ? text.find_first_of(";'\"") : std::string::npos;
    if (at == std::string::npos) return std::nullopt;
    if (text[at] == ';') return StatementBreaker{"semicolon", "a ", "end"};
    if (text[at] == '\'') return StatementBreaker{"apostrophe", "an ", "open a quoted text in"};
    return StatementBreaker{"double quote", "a ", "open a quoted text in"};
}

// Names what holds the character, never the value itself (it may be the password).
std::string BreakerText(const std::string& what, const StatementBreaker& breaker) {
    return "The " + what + " holds " + breaker.article + breaker.name + ", which would " + breaker.harm +
           " a statement of the setup script.";
}

// A folder as the setup script names it: from the root where the style has
// no drives, so that a loader started in another folder finds it; a relative
// folder is read from the program's current folder, as the check that it
// exists read it.
std::string ScriptFolder(const std::string& text, const ScriptOptions& options) {
    const std::string currentFolder = options.currentFolder ? options.currentFolder() : std::string();
    return options.style->MadeAbsolute(text, currentFolder).value_or(text);
}

std::optional<RefusedField> FieldTheScriptCannotCarry(const CreateScriptsInput& input,
                                                      const SetupState& state, const ScriptOptions& options) {
    // Which values this platform's script writes outside quotes: the log
    // folder in every "set log" line and the data folder in every "set input"
    // line; DB2/400's access ID as its collection and grantee; the connect ID
    // as the DB family's grantee; the DB2/MVS DDL's storage groups, database
    // name and table owner.
    const std::string_view platformCode = state.platformCode;
    const bool mvs = IsDb2MvsFamily(platformCode);
    // The folders as the script will name them: a relative one takes in the
    // current folder's path, blanks included.
    const std::string logDir = ScriptFolder(input.logDirText, options);
    const std::string dataDir = ScriptFolder(state.dataDir, options);
    struct Field {
        ScriptField field;
        const char* what;  // what holds the character, as the message names it
        const std::string* text;
        bool outsideQuotes;
        const char* remedy = nullptr;  // none: the character is to be removed, a blank the folder changed
        bool path = false;             // a folder the script names in its paths
    };
    const Field fields[] = {
        {ScriptField::OutputDir, "Directory for Output Scripts field", &input.outputDirText, false},
        {ScriptField::LogDir, "Directory for Generated Log Files field", &logDir, true, nullptr, true},
        {ScriptField::DatabaseName, "Database Name field", &input.params.dbName, mvs},
        {ScriptField::AccessId, "Access ID field", &input.params.accessId, platformCode == "DB4"},
        {ScriptField::AccessPassword, "Access Password field", &input.params.accessPassword, false},
        {ScriptField::ConnectId, "Connect ID field", &input.params.connectId, IsDbFamily(platformCode)},
        {ScriptField::TableStorageGroup, "Tablespace Storage Group field", &input.params.tableStorageGroup,
         mvs},
        {ScriptField::IndexStorageGroup, "Index Storage Group field", &input.params.indexStorageGroup, mvs},
        {ScriptField::TableOwner, "Table Owner field", &input.params.tableOwner, mvs},
        {ScriptField::None, "folder of the data files", &dataDir, true,
         "Put the data files and input scripts in a folder whose name has none", true},
    };
    for (const Field& field : fields) {
        if (const auto breaker = FindStatementBreaker(*field.text, field.outsideQuotes, field.path)) {
            const bool blank = std::string_view(breaker->name) == "blank";
            const std::string remedy = field.remedy ? field.remedy
                                       : blank      ? std::string("Choose a folder whose path has no blank")
                                                    : "Remove the " + std::string(breaker->name);
            return RefusedField{field.field,
                                BreakerText(field.what, *breaker) + "\r" + remedy + " and try again."};
        }
        // The script is text in the system's code page: a character it has
        // none for would come out as another.
        if (!InSystemCodePage(*field.text)) {
            const std::string remedy =
                field.remedy ? "Put the data files and input scripts in a folder whose name it can hold"
                             : "Use only characters it can hold";
            return RefusedField{field.field, "The " + std::string(field.what) +
                                                 " holds a character that the system's code page, the setup "
                                                 "script's text, cannot hold.\r" +
                                                 remedy + " and try again."};
        }
    }
    return std::nullopt;
}

ScriptFolders FormFolders(const CreateScriptsInput& input, const ScriptOptions& options) {
    const PathStyle& style = *options.style;
    ScriptFolders folders{input.outputDirText, ScriptFolder(input.logDirText, options)};
    if (!folders.outputDir.empty() && style.IsSeparator(folders.outputDir.back()))
        folders.outputDir.pop_back();
    if (folders.logPrefix.empty() || !style.IsSeparator(folders.logPrefix.back())) {
        folders.logPrefix += style.separator;
    }
    return folders;
}

// When the search finds nothing, the plain joined path is returned all the same. Opening it then
// fails, and the error message can show which file was expected.
std::string InputScriptPath(const SetupState& state, const std::string& name, const PathStyle& style) {
    if (auto found = FindFileCaseInsensitive(state.scriptsDir, name)) return *found;
    return style.Join(state.scriptsDir, name);
}

MessageRequest FileErrorMessage(const ScriptWriteFailure& failure) {
    return {kProgramTitle,
            "Create Scripts File Error : " + std::to_string(failure.error.number) + "\r" +
                failure.error.text + "\rInput file :  " + failure.inputPath + "\rOutput file: " +
                failure.outputPath + "\r\rVerify that Input file and Output file directory exists.",
            MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok};
}

}  // namespace

MessageRequest ScriptsCreatedMessage(const std::string& outputDirText, const std::string& scriptName) {
    return {"Loadwright Scripts Created",
            "SCHEMAGEN created the following Loadwright script files in " + AsciiUpper(outputDirText) +
                "\r\r" + scriptName,
            MessageIcon::None, MessageButtons::Ok, MessageResult::Ok};
}

ScriptWriteResult WriteSetupScript(SetupState& state, const ProductCodeFile& codes,
                                   const ScriptWriteRequest& request, const ScriptOptions& options) {
    const PathStyle& files = PathStyle::Native();
    const std::string chosenKind = state.dbKindSuffix;
    ScriptWriteResult result;
    std::string outputPath;
    StagedScriptSink staged;
    ScriptSink& output = options.sink ? *options.sink : staged;
    // One block of memory reads every input script, whatever their lines.
    InputScriptBlock block;
    std::string lastProductCode;
    std::string inputPath;

    const auto fail = [&](const FileError& error) {
        result.failure = ScriptWriteFailure{error, inputPath, outputPath};
        return result;
    };

    // The values as the script holds them, in the system's code page (the
    // command refused what it cannot hold before); what the script copies
    // from the CD's files is in that code page already.
    ParameterValues params = request.params;
    for (std::string* value : {&params.dbName, &params.accessId, &params.accessPassword, &params.connectId,
                               &params.tableStorageGroup, &params.indexStorageGroup, &params.tableOwner}) {
        *value = SystemCodePageText(*value);
    }
    const std::string logPrefix = SystemCodePageText(request.folders.logPrefix);
    const std::string dataFolderPath = ScriptFolder(state.dataDir, options);
    const std::string dataDir = SystemCodePageText(dataFolderPath);
    // The loader opens the data files by the names the script gives it. Where
    // the file system tells case apart, a file the CD holds under another case
    // (HRENGS1.DB) is named as the CD has it; the name of no file stays as formed.
    std::optional<CaseBlindFolder> dataFolder;
    std::function<std::string(const std::string&)> dataFileName;
    if (options.style->caseSensitive) {
        dataFolder.emplace(dataFolderPath);
        dataFileName = [&dataFolder](const std::string& name) {
            return dataFolder->Find(name).value_or(name);
        };
    }

    for (std::size_t k = 0; k < request.workList.size(); ++k) {
        const std::string& element = request.workList[k];
        const std::string productCode = request.merge ? state.baseProduct : EntryProduct(element);
        const std::string language = EntryLanguage(element);
        const ProductCodeFields fields = LookupProductCode(state, codes, productCode);
        state.baseProduct = fields.baseProduct;
        lastProductCode = productCode;

        inputPath = InputScriptPath(state, InputScriptName(productCode, language, chosenKind), files);
        FdInputFile input;
        if (!input.Open(inputPath)) return fail(input.error());
        if (block.empty()) return fail({ENOMEM, std::strerror(ENOMEM)});

        if (k == 0) {
            result.scriptName = SetupScriptName(state.productLine, chosenKind, state.platformCode);
            outputPath = files.Join(request.folders.outputDir, result.scriptName);
            if (!output.Open(outputPath)) return fail(output.error());
            WriteHeader(output.lines(), result.scriptName, kProgramVersion,
                        SystemCodePageText(LocaleDateTime(options.now())));
        }
        WriteEntryBanner(output.lines(), ProductDisplayName(state, codes, productCode), productCode,
                         chosenKind, GetLanguageName(language));
        WriteCollectionLine(output.lines(), state.platformCode, k == 0, request.chainChecked, params);

        const ElementPlanInput plan{productCode, state.baseProduct, state.productLineKind, chosenKind,
                                    request.merge};
        const PassPlan passes = PlanPasses(plan);
        state.productLineKind = passes.count;
        InputScriptReader script(input, block.span());
        const PassLines lines{logPrefix, dataDir, options.style->separator, state.platformCode, dataFileName};
        for (const Pass& pass : passes.passes) {
            WritePass(output, plan, passes, pass, language, state.productLine, lines, params, script);
            if (script.failed()) return fail(script.error());
            if (output.failed()) return fail(output.error());
        }
        if (!input.Close()) return fail(LastFileError());
    }
    if (!output.isOpen()) return result;

    WriteCleanup(output.lines(),
                 {state.platformCode, state.platformName, state.splitDatabaseFlag,
                  state.settings.operatorPasswordValue},
                 params);
    WriteGrants(output.lines(), {logPrefix, state.platformCode, lastProductCode, state.productLine}, params);
    if (!output.Commit()) return fail(output.error());
    return result;
}

CreateScriptsOutcome RunCreateScripts(SetupState& state, UiHost& host, const CreateScriptsInput& input,
                                      ScriptRunState& run, MergeStarter& merge,
                                      const ScriptOptions& options) {
    CreateScriptsOutcome outcome;
    if (!FolderExists(input.outputDirText)) {
        host.ShowMessage(FolderError("Directory for Output Scripts", input.outputDirText));
        return {CreateScriptsResult::FieldRefused, ScriptField::OutputDir};
    }
    if (!FolderExists(input.logDirText)) {
        host.ShowMessage(FolderError("Directory for Generated Log Files", input.logDirText));
        return {CreateScriptsResult::FieldRefused, ScriptField::LogDir};
    }
    if (const auto refused = FieldTheScriptCannotCarry(input, state, options)) {
        host.ShowMessage({kProgramTitle, refused->message, MessageIcon::Exclamation, MessageButtons::Ok,
                          MessageResult::Ok});
        return {CreateScriptsResult::FieldRefused, refused->field};
    }
    if (input.createEntries.empty()) return outcome;

    // Read again for the command: a file that has become unreadable since
    // start-up must stop it, not give other names and a different script.
    std::string codesProblem;
    const std::optional<ProductCodeFile> codes = ProductCodeFile::Load(state.setupDir, &codesProblem);
    if (!codes) {
        host.ShowMessage(
            {kProgramTitle, codesProblem, MessageIcon::Stop, MessageButtons::Ok, MessageResult::Ok});
        return {CreateScriptsResult::FileError, ScriptField::None};
    }
    host.SetBusyPointer(true);
    const bool mergeOn = input.mergeChecked;
    ScriptWriteRequest request{BuildWorkList(state, *codes, input.createEntries), mergeOn,
                               FormFolders(input, options), input.params, input.chainChecked};
    if (mergeOn && !merge.Start(state, host, request.folders, request.workList, run)) {
        return {CreateScriptsResult::MergeEnded, ScriptField::None};
    }

    const ScriptWriteResult written = WriteSetupScript(state, *codes, request, options);
    if (written.failure) {
        host.SetBusyPointer(false);
        host.ShowMessage(FileErrorMessage(*written.failure));
        return {CreateScriptsResult::FileError, ScriptField::None};
    }
    run.lastScriptName = written.scriptName;
    if (mergeOn) return {CreateScriptsResult::WrittenMerging, ScriptField::None};
    host.SetBusyPointer(false);
    host.ShowMessage(ScriptsCreatedMessage(input.outputDirText, run.lastScriptName));
    return {CreateScriptsResult::Written, ScriptField::None};
}

}  // namespace schemagen
