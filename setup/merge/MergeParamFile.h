#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace schemagen {

// What the merge parameter file is formed from.
struct MergeParamInput {
    std::string dataDir;      // written as it stands
    std::string logPrefix;    // the log folder with its trailing separator
    std::string productLine;  // as the work list's lookup left them
    std::string baseProduct;
    std::string chosenKind;             // C: dbKindSuffix when the merge starts
    std::vector<std::string> workList;  // application entries, "HR-ENG"
    char separator = '/';               // between dataDir and a file name in the existence check
};

struct MergeParamResult {
    // The full path, as built, of the first source file that does not exist;
    // the file then ends after the last name that passed the check.
    std::optional<std::string> missingFile;
    // One element per language group: element 1 unchanged, then productLine
    // + "-" + language. Set only when no file was missing.
    std::vector<std::string> reducedWorkList;
    // The names of the merged files the group lines ask for, in their order.
    std::vector<std::string> mergedFiles;
    // dbKindSuffix as the passes leave it ("sys" or "dmo"); the caller puts C back.
    std::string kindSuffix;
};

// Asks whether the source file `name` exists in `folder`.
using SourceFileCheck = std::function<bool(const std::string& folder, const std::string& name)>;

// Writes the parameter file of the merge program, CR LF line ends: dataDir
// twice, the log file, then per kind pass ("S", and "D" after it for a Demo
// database) one group per language: a line of two backslashes, the merged
// file's name and the names of its source files, each checked before it is
// written. A language group begins wherever the next element's language
// differs.
MergeParamResult WriteMergeParamFile(std::ostream& out, const MergeParamInput& input,
                                     const SourceFileCheck& sourceExists);

}  // namespace schemagen
