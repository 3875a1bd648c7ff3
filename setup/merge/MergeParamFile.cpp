/*
 * Checks and lists the source files that go into each merged file, line by line, in a parameter
 * text for the merge program. The work list is run through once per kind, and a change of language
 * opens a new group. The stream is written as the checks go, while the result gathers names for
 * the caller.
 */
#include "setup/merge/MergeParamFile.h"

#include "setup/platform/TextRules.h"
#include "setup/scripts/ScriptText.h"
#include "setup/catalog/ProductCatalog.h"

namespace schemagen {
namespace {

constexpr std::string_view kGroupLine = "\\\\";

}  // namespace

MergeParamResult WriteMergeParamFile(std::ostream& out, const MergeParamInput& input,
                                     const SourceFileCheck& sourceExists) {
    MergeParamResult result;
    WriteLine(out, input.dataDir);
    WriteLine(out, input.dataDir);
    WriteLine(out, input.logPrefix + "dbmerge.log");

    const std::vector<std::string>& workList = input.workList;
    const int passCount = AsciiUpper(input.chosenKind) == "DMO" ? 2 : 1;
    result.kindSuffix = "sys";
    // Leaves just the three lines above in the file, and keeps front() from being called on an
    // empty list.
    if (workList.empty()) return result;
    std::vector<std::string> reduced{workList.front()};

    // Writes the name after checking that the file exists; false when it does not.
    const auto writeSource = [&](const std::string& name) {
        if (!sourceExists(input.dataDir, name)) {
            result.missingFile = input.dataDir + input.separator + name;
            return false;
        }
        WriteLine(out, name);
        return true;
    };

    for (int pass = 1; pass <= passCount; ++pass) {
        if (pass == 2) result.kindSuffix = "dmo";
        const std::string kind = AsciiUpper(result.kindSuffix.substr(0, 1));
        const bool lastPass = pass == passCount;
        std::string language = EntryLanguage(workList.front());
        // Reads language by reference, so a new language must be set before the call. Product line
        // X, language ENG and kind S give XENGS.DB.
        const auto writeGroupStart = [&] {
            WriteLine(out, kGroupLine);
            result.mergedFiles.push_back(input.productLine + language + kind + ".DB");
            WriteLine(out, result.mergedFiles.back());
        };
        writeGroupStart();
        for (std::size_t k = 0; k < workList.size(); ++k) {
            const std::string product = EntryProduct(workList[k]);
            if (!writeSource(product + language + kind + "1.DB")) return result;
            // The base product has one source file, others two: HR in ENG for kind S needs
            // HRENGS1.DB, then HRENGS2.DB.
            if (product != input.baseProduct && !writeSource(product + language + kind + "2.DB"))
                return result;
            // Every following element of another language opens its group, the
            // last element too: it would otherwise be merged into the group
            // before it under that group's language.
            if (k + 1 < workList.size()) {
                const std::string next = EntryLanguage(workList[k + 1]);
                if (next != language) {
                    language = next;
                    writeGroupStart();
                    // Both passes meet the same language changes, so adding in the last one alone
                    // lists each group once.
                    if (lastPass) reduced.push_back(input.productLine + "-" + language);
                }
            }
        }
    }
    // A missing file returns before this, leaving the list empty though mergedFiles may already
    // hold names.
    result.reducedWorkList = std::move(reduced);
    return result;
}

}  // namespace schemagen
