#include "setup/scripts/ImportSection.h"

#include "setup/platform/TextRules.h"
#include "setup/scripts/PlatformDdl.h"

namespace schemagen {

// The later rules override the earlier ones, with merge last. A demo element that is not the base
// and has kind 2 gets count 4, giving s1, s2, d1, d2; a demo base or a demo merge gets s1, d1.
PassPlan PlanPasses(const ElementPlanInput& input) {
    const bool demo = input.chosenKind == "dmo";
    const bool isBase = input.productCode == input.baseProduct;
    PassPlan plan;
    int count = input.productLineKind;
    if (demo && !isBase && count > 1) count = 4;
    if (demo && isBase) count = 2;
    if (input.merge) count = demo ? 2 : 1;
    plan.count = count;

    // A multi-pass element starts with the System data; the kind then stays
    // on Demo once a pass has switched to it.
    char kind = count > 1 ? 's' : (input.chosenKind.empty() ? ' ' : input.chosenKind.front());
    for (int i = 1; i <= count; ++i) {
        int number = i;
        if (i > 2 || (input.merge && demo && i > 1) || (isBase && i > 1)) {
            kind = 'd';
            number = i > 2 ? i - 2 : 1;
        }
        plan.passes.push_back({kind, number});
    }
    return plan;
}

namespace {

// Whether the pass's file stem has the numbered form (hrengs1) rather than
// the product-line form (hrengs).
bool NumberedStem(const ElementPlanInput& input, const PassPlan& plan) {
    const std::string_view p = input.productCode;
    const bool standAlone = p == "FK" || p == "AU";
    if (!input.merge && plan.count > 1) return true;
    return (!input.merge && p == input.baseProduct) || (!standAlone && input.baseProduct.empty());
}

}  // namespace

std::string PassFileStem(const ElementPlanInput& input, const PassPlan& plan, const Pass& pass,
                         std::string_view languageCode, std::string_view productLine) {
    const std::string_view p = input.productCode;
    const bool numbered = NumberedStem(input, plan);
    std::string stem = numbered ? std::string(p) : std::string(productLine);
    stem += languageCode;
    stem += pass.kindLetter;
    if (numbered) stem += std::to_string(pass.number);
    return AsciiLower(stem);
}

bool ImportsMergedFile(const ElementPlanInput& input, const PassPlan& plan) {
    return input.merge && !NumberedStem(input, plan);
}

std::string MergedFileName(std::string_view productLine, std::string_view languageCode, char kindLetter) {
    std::string name(productLine);
    name += languageCode;
    name += AsciiUpper(std::string_view(&kindLetter, 1));
    return name + ".DB";
}

bool HasPlainImportBlock(const ElementPlanInput& input, const PassPlan& plan) {
    return input.merge || (plan.count == 1 && input.productCode != input.baseProduct);
}

void WritePass(ScriptSink& sink, const ElementPlanInput& input, const PassPlan& plan, const Pass& pass,
               std::string_view languageCode, std::string_view productLine, const PassLines& lines,
               const ParameterValues& params, InputScriptReader& script) {
    std::ostream& out = sink.lines();
    const std::string stem = PassFileStem(input, plan, pass, languageCode, productLine);
    WriteLine(out, "set log " + std::string(lines.logPrefix) + stem + ".log;");
    std::string dataFile = stem + ".db";
    if (lines.dataFileName) {
        dataFile = ImportsMergedFile(input, plan) ? MergedFileName(productLine, languageCode, pass.kindLetter)
                                                  : lines.dataFileName(dataFile);
    }
    WriteLine(out, "set input " + std::string(lines.dataDir) + lines.separator + dataFile + ";");
    WritePassSettings(out, lines.platformCode, params);
    WriteLine(out, "set no view;");
    WriteLine(out, "set no space;");
    WriteLine(out, "set no trace;");
    if (pass.number > 1 && !input.merge) WriteLine(out, "set ignore_dups;");
    if (!HasPlainImportBlock(input, plan)) script.CopyImportBlock(sink);
    WriteLine(out, "import *;");
    WriteLine(out, "");
}

}  // namespace schemagen
