#include "setup/platform/SystemCodePage.h"

namespace schemagen {

std::string SystemCodePageText(std::string_view text) {
    return InSystemCodePage(text).value_or(std::string(text));
}

}  // namespace schemagen
