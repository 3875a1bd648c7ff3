#include "setup/scripts/CreateScripts.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <system_error>

#include "setup/catalog/ProductCatalog.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/StagedFile.h"
#include "setup/platform/TextRules.h"
#include "setup/scripts/CleanupSql.h"
#include "setup/scripts/GrantSection.h"
#include "setup/scripts/ImportSection.h"
#include "setup/scripts/PlatformDdl.h"
#include "setup/scripts/ScriptHeader.h"
#include "setup/scripts/WorkList.h"
#include "setup/state/LanguageTable.h"
#include "setup/state/SetupState.h"

namespace schemagen {
namespace {

bool FolderExists(const std::string& text) {
    std::error_code ec;
    return !text.empty() && std::filesystem::is_directory(text, ec);
}

MessageRequest FolderError(const char* fieldName, const std::string& text) {
    return {"Directory Error",
            std::string(fieldName) + "\r" + text + "\rdoes not exist.\rPlease correct and try again.",
            MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok};
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A line break in any value the setup script carries would split its statement.
struct FieldText {
    ScriptField field;
    const char* caption;
    const std::string* text;
};

std::optional<FieldText> FieldWithLineBreak(const CreateScriptsInput& input) {
    const FieldText fields[] = {
        {ScriptField::OutputDir, "Directory for Output Scripts", &input.outputDirText},
        {ScriptField::LogDir, "Directory for Generated Log Files", &input.logDirText},
        {ScriptField::DatabaseName, "Database Name", &input.params.dbName},
        {ScriptField::AccessId, "Access ID", &input.params.accessId},
        {ScriptField::AccessPassword, "Access Password", &input.params.accessPassword},
        {ScriptField::ConnectId, "Connect ID", &input.params.connectId},
        {ScriptField::TableStorageGroup, "Tablespace Storage Group", &input.params.tableStorageGroup},
        {ScriptField::IndexStorageGroup, "Index Storage Group", &input.params.indexStorageGroup},
        {ScriptField::TableOwner, "Table Owner", &input.params.tableOwner},
    };
    for (const FieldText& field : fields) {
        if (HasLineBreak(*field.text)) return field;
    }
    return std::nullopt;
}

ScriptFolders FormFolders(const CreateScriptsInput& input, const PathStyle& style) {
    ScriptFolders folders{input.outputDirText, input.logDirText};
    if (!folders.outputDir.empty() && style.IsSeparator(folders.outputDir.back())) folders.outputDir.pop_back();
    if (folders.logPrefix.empty() || !style.IsSeparator(folders.logPrefix.back())) {
        folders.logPrefix += style.separator;
    }
    return folders;
}

std::string InputScriptPath(const SetupState& state, const std::string& name, const PathStyle& style) {
    if (auto found = FindFileCaseInsensitive(state.scriptsDir, name)) return *found;
    return style.Join(state.scriptsDir, name);
}

MessageRequest FileErrorMessage(const ScriptWriteFailure& failure) {
    return {kProgramTitle,
            "Create Scripts File Error : " + std::to_string(failure.error.number) + "\r" + failure.error.text +
                "\rInput file :  " + failure.inputPath + "\rOutput file: " + failure.outputPath +
                "\r\rVerify that Input file and Output file directory exists.",
            MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok};
}

}  // namespace

MessageRequest ScriptsCreatedMessage(const std::string& outputDirText, const std::string& scriptName) {
    return {"Loadwright Scripts Created",
            "SCHEMAGEN created the following Loadwright script files in " + AsciiUpper(outputDirText) + "\r\r" +
                scriptName,
            MessageIcon::None, MessageButtons::Ok, MessageResult::Ok};
}

ScriptWriteResult WriteSetupScript(SetupState& state, const ProductCodeFile& codes,
                                   const ScriptWriteRequest& request, const ScriptOptions& options) {
    const PathStyle& files = PathStyle::Native();
    const std::string chosenKind = state.dbKindSuffix;
    ScriptWriteResult result;
    std::string outputPath;
    // The script holds the access password, and a loader run must never find
    // a cut or mixed one under its name: it is staged, owner-only.
    StagedFile output;
    std::ostream out(&output.buffer());
    std::string lastProductCode;
    std::string inputPath;

    const auto fail = [&](const FileError& error) {
        result.failure = ScriptWriteFailure{error, inputPath, outputPath};
        output.Abandon();
        return result;
    };

    for (std::size_t k = 0; k < request.workList.size(); ++k) {
        const std::string& element = request.workList[k];
        const std::string productCode = request.merge ? state.baseProduct : EntryProduct(element);
        const std::string language = EntryLanguage(element);
        const ProductCodeFields fields = LookupProductCode(state, codes, productCode);
        state.baseProduct = fields.baseProduct;
        lastProductCode = productCode;

        inputPath = InputScriptPath(state, InputScriptName(productCode, language, chosenKind), files);
        FdInputBuffer inputBuffer;
        if (!inputBuffer.Open(inputPath)) return fail(inputBuffer.error());
        std::istream in(&inputBuffer);

        if (k == 0) {
            result.scriptName = SetupScriptName(state.productLine, chosenKind, state.platformCode);
            outputPath = files.Join(request.folders.outputDir, result.scriptName);
            if (!output.Create(outputPath, StagedFileMode::OwnerOnly)) return fail(output.error());
            WriteHeader(out, result.scriptName, kProgramVersion, LocaleDateTime(options.now()));
        }
        WriteEntryBanner(out, ProductDisplayName(state, codes, productCode), productCode, chosenKind,
                         GetLanguageName(language));
        WriteCollectionLine(out, state.platformCode, k == 0, request.chainChecked, request.params);

        const ElementPlanInput plan{productCode, state.baseProduct, state.productLineKind, chosenKind,
                                    request.merge};
        const PassPlan passes = PlanPasses(plan);
        state.productLineKind = passes.count;
        InputScriptReader script(in);
        const PassLines lines{request.folders.logPrefix, state.dataDir, options.style->separator,
                              state.platformCode};
        for (const Pass& pass : passes.passes) {
            WritePass(out, plan, passes, pass, language, state.productLine, lines, request.params, script);
            if (inputBuffer.failed()) return fail(inputBuffer.error());
            if (output.failed()) return fail(output.error());
        }
        if (!inputBuffer.Close()) return fail(LastFileError());
    }
    if (!output.isOpen()) return result;

    WriteCleanup(out,
                 {state.platformCode, state.platformName, state.splitDatabaseFlag,
                  state.settings.operatorPasswordValue},
                 request.params);
    WriteGrants(out, {request.folders.logPrefix, state.platformCode, lastProductCode, state.productLine},
                request.params);
    if (!output.Commit()) return fail(output.error());
    return result;
}

CreateScriptsOutcome RunCreateScripts(SetupState& state, UiHost& host, const CreateScriptsInput& input,
                                      ScriptRunState& run, MergeStarter& merge, const ScriptOptions& options) {
    CreateScriptsOutcome outcome;
    if (!FolderExists(input.outputDirText)) {
        host.ShowMessage(FolderError("Directory for Output Scripts", input.outputDirText));
        return {CreateScriptsResult::FieldRefused, ScriptField::OutputDir};
    }
    if (!FolderExists(input.logDirText)) {
        host.ShowMessage(FolderError("Directory for Generated Log Files", input.logDirText));
        return {CreateScriptsResult::FieldRefused, ScriptField::LogDir};
    }
    if (const auto field = FieldWithLineBreak(input)) {
        host.ShowMessage({kProgramTitle,
                          std::string("The ") + field->caption +
                              " field holds a line break, which would split a statement of the setup script."
                              "\rRemove the line break and try again.",
                          MessageIcon::Exclamation, MessageButtons::Ok, MessageResult::Ok});
        return {CreateScriptsResult::FieldRefused, field->field};
    }
    if (input.createEntries.empty()) return outcome;

    host.SetBusyPointer(true);
    const bool mergeOn = input.mergeChecked;
    const ProductCodeFile codes = ProductCodeFile::Load(state.setupDir);
    ScriptWriteRequest request{BuildWorkList(state, codes, input.createEntries), mergeOn,
                               FormFolders(input, *options.style), input.params, input.chainChecked};
    if (mergeOn && !merge.Start(state, host, request.folders, request.workList, run)) {
        return {CreateScriptsResult::MergeEnded, ScriptField::None};
    }

    const ScriptWriteResult written = WriteSetupScript(state, codes, request, options);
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
