#pragma once

#include <ostream>
#include <string_view>

#include "setup/scripts/ScriptText.h"

namespace schemagen {

// DB2/400: "CREATE COLLECTION <access ID>;" in the first entry section, and in
// every later one while chkChain is unchecked.
void WriteCollectionLine(std::ostream& out, std::string_view platformCode, bool firstElement,
                         bool chainChecked, const ParameterValues& params);

// The storage settings of one pass, right after its "set input" line:
// the Informix block, the DB2/MVS block, or nothing.
void WritePassSettings(std::ostream& out, std::string_view platformCode, const ParameterValues& params);

}  // namespace schemagen
