#pragma once

#include <optional>
#include <string>

#include "setup/platform/FolderAccess.h"
#include "setup/platform/PathStyle.h"
#include "setup/ui/Control.h"

namespace schemagen {

// The folder list's view of the file system: reads through FolderAccess and
// keeps the reason of the last failed read, for the message that names it.
class FolderAccessSource final : public FolderSource {
public:
    explicit FolderAccessSource(const FolderAccess& folders) : folders_(folders) {}

    std::optional<Listing> List(const std::string& path) const override;
    std::string ShortName(const std::string& path) const override {
        return FolderShortName(PathStyle::Native(), path);
    }

    // Why the last read failed; nullopt after a read that worked.
    const std::optional<FolderError>& lastError() const { return lastError_; }

private:
    const FolderAccess& folders_;
    mutable std::optional<FolderError> lastError_;
};

}  // namespace schemagen
