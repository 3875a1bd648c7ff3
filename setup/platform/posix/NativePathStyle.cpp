#include "setup/platform/PathStyle.h"

namespace schemagen {

const PathStyle& PathStyle::Native() {
    return Posix();
}

}  // namespace schemagen
