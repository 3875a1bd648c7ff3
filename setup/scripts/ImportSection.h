#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/scripts/InputScript.h"
#include "setup/scripts/ScriptSink.h"
#include "setup/scripts/ScriptText.h"

namespace schemagen {

// What decides the passes of one element of the work list.
struct ElementPlanInput {
    std::string_view productCode;   // P
    std::string_view baseProduct;   // B, from the lookup of P
    int productLineKind = 1;        // K, from the lookup of P
    std::string_view chosenKind;    // C: "dmo" or "sys"
    bool merge = false;             // M
};

struct Pass {
    char kindLetter;  // 's' or 'd'
    int number;       // which data file of the kind: 1 or 2
};

struct PassPlan {
    int count = 0;  // stored in productLineKind by the command
    std::vector<Pass> passes;
};

PassPlan PlanPasses(const ElementPlanInput& input);

// The stem of a pass's log and data file names, lower case: hrengs1 or hrengd.
std::string PassFileStem(const ElementPlanInput& input, const PassPlan& plan, const Pass& pass,
                         std::string_view languageCode, std::string_view productLine);

// Whether the pass imports the merged file of its group, which the merge
// program writes, rather than a data file of the CD.
bool ImportsMergedFile(const ElementPlanInput& input, const PassPlan& plan);

// The merged file of a group as the merge program is told to name it: HRENGS.DB.
std::string MergedFileName(std::string_view productLine, std::string_view languageCode, char kindLetter);

// Whether the pass ends in a bare "import *;" rather than the block copied
// from the input script.
bool HasPlainImportBlock(const ElementPlanInput& input, const PassPlan& plan);

struct PassLines {
    std::string_view logPrefix;  // log folder with its trailing separator
    std::string_view dataDir;
    char separator;  // between dataDir and the file name
    std::string_view platformCode;
    // Set where the file system tells case apart: the data file's name as the
    // data folder holds it, given the name formed from the stem. A merged file
    // is then named as the merge program writes it, whether or not it is
    // there yet. Unset: every name as formed.
    std::function<std::string(const std::string&)> dataFileName = {};
};

// One pass: log and input lines, the platform's settings, the fixed
// settings, "set ignore_dups;" for a second data file, and the import block.
// A failed read of the input script leaves the script's error() set.
void WritePass(ScriptSink& sink, const ElementPlanInput& input, const PassPlan& plan, const Pass& pass,
               std::string_view languageCode, std::string_view productLine, const PassLines& lines,
               const ParameterValues& params, InputScriptReader& script);

}  // namespace schemagen
