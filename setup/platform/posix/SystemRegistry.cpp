#include "setup/platform/Environment.h"
#include "setup/platform/RegistryFile.h"

namespace schemagen {

std::unique_ptr<Registry> OpenSystemRegistry(const Environment& environment) {
    return std::make_unique<RegistryFile>(RegistryFilePath(environment));
}

}  // namespace schemagen
