/*
 * Turns the entries chosen for creation into the ordered work list and derives the setup script's
 * name from the same order. BuildWorkList records its results in the state, whereas
 * SetupScriptNameFor sorts a copy and only reads the state. Because both use OrderByLanguage, the
 * name and the list start from the same entry.
 */
#include "setup/scripts/WorkList.h"

#include <utility>

#include "setup/catalog/ProductCatalog.h"
#include "setup/scripts/ScriptHeader.h"
#include "setup/state/SetupState.h"

namespace schemagen {

void OrderByLanguage(std::vector<std::string>& entries) {
    const std::size_t n = entries.size();
    for (std::size_t pass = 0; pass < n; ++pass) {
        // Writing i + 1 < n instead of i < n - 1 keeps the unsigned arithmetic from wrapping on an
        // empty list.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::string a = EntryLanguage(entries[i]);
            const std::string b = EntryLanguage(entries[i + 1]);
            // The test on a keeps ENG in front of codes that sort lower, such as CFR. Two ENG
            // neighbours are exchanged even though they are equal: ENG1, ENG2, FRA takes three
            // passes and ends as ENG2, ENG1, FRA. Stopping early once the list is sorted would
            // change that result.
            if ((a > b && a != "ENG") || b == "ENG") std::swap(entries[i], entries[i + 1]);
        }
    }
}

std::vector<std::string> BuildWorkList(SetupState& state, const ProductCodeFile& codes,
                                       const std::vector<std::string>& createEntries) {
    state.scriptFileList = createEntries;
    state.catalogCount = static_cast<int>(createEntries.size());
    OrderByLanguage(state.scriptFileList);

    std::vector<std::string> workList;
    if (state.scriptFileList.empty()) return workList;
    // One lookup, for the first element, supplies the base product of every language group.
    state.baseProduct = LookupProductCode(state, codes, EntryProduct(state.scriptFileList.front())).baseProduct;
    if (state.baseProduct.empty()) {
        workList.push_back(state.scriptFileList.front());
        return workList;
    }
    std::string previousLanguage;
    for (std::size_t k = 0; k < state.scriptFileList.size(); ++k) {
        const std::string& element = state.scriptFileList[k];
        const std::string language = EntryLanguage(element);
        // Relies on equal languages being adjacent. With base product B, two ENG elements and one
        // FRA element give B-ENG, both elements, B-FRA, then the third. The k == 0 test covers a
        // first language that is empty, like the initial previousLanguage.
        if (k == 0 || language != previousLanguage) workList.push_back(state.baseProduct + "-" + language);
        workList.push_back(element);
        previousLanguage = language;
    }
    return workList;
}

std::string SetupScriptNameFor(const SetupState& state, const ProductCodeFile& codes,
                               const std::vector<std::string>& createEntries) {
    std::vector<std::string> ordered = createEntries;
    OrderByLanguage(ordered);
    std::string productLine;
    if (!ordered.empty()) {
        const std::string code = EntryProduct(ordered.front());
        productLine = ProductLineOf(ProductCodeFieldsOf(codes, code), code);
    }
    return SetupScriptName(productLine, state.dbKindSuffix, state.platformCode);
}

}  // namespace schemagen
