// A registry file of any bytes, then the tool set's key read from it.
#include <cstdint>
#include <string_view>

#include "setup/platform/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace schemagen;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto hive = RegistryHive::Parse(bytes)) {
        for (std::string_view key : {"Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS", "Software", "", "\\"}) {
            if (const RegistryHive::Key* found = hive->Find(key)) (void)found->values.size();
        }
    }
    return 0;
}
