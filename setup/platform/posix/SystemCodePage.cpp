#include "setup/platform/SystemCodePage.h"

namespace schemagen {

std::optional<std::string> InSystemCodePage(std::string_view text) {
    return std::string(text);
}

}  // namespace schemagen
