/*
 * Makes the Windows path rules the native ones for this build.
 */
#include "setup/platform/PathStyle.h"

namespace schemagen {

const PathStyle& PathStyle::Native() {
    return Windows();
}

}  // namespace schemagen
