// A response file of any bytes.
#include <cstdint>
#include <string_view>

#include "setup/response/ResponseFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace schemagen;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ResponseFileResult result = ParseResponseFile("fuzz.ini", text);
    // A result that holds no settings passes unchecked; only the reading without a crash matters
    // then.
    if (const auto* settings = std::get_if<ResponseSettings>(&result)) {
        for (const auto& application : settings->applications) {
            // Six is the length of HR-ENG: two product characters, a hyphen, three language
            // characters.
            if (application.value.size() != 6) __builtin_trap();
        }
    }
    return 0;
}
