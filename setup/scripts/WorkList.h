#pragma once

#include <string>
#include <vector>

namespace schemagen {

struct SetupState;
class ProductCodeFile;

// Orders entries by language, US English first, by neighbour exchanges in
// N full passes, so two ENG neighbours are exchanged in
// every pass and their final order follows from N.
void OrderByLanguage(std::vector<std::string>& entries);

// Copies the scripts-to-create list into scriptFileList, orders it, looks up
// the product of its first element, and returns the work list: the base
// product's entry in front of each language group, or the first element alone
// when its product has no base product. Sets catalogCount to the list's size.
std::vector<std::string> BuildWorkList(SetupState& state, const ProductCodeFile& codes,
                                       const std::vector<std::string>& createEntries);

// The name of the setup script Create Scripts writes for these entries:
// named after the product line of the first entry of the work list, which
// is ordered by language (HRDMOORA.LWS).
std::string SetupScriptNameFor(const SetupState& state, const ProductCodeFile& codes,
                               const std::vector<std::string>& createEntries);

}  // namespace schemagen
