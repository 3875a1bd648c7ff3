/*
 * Adapts folder reads to the interface of the folder list, moving the chain and subfolders out of
 * a good result and remembering the error of a failed one.
 */
#include "setup/picker/FolderAccessSource.h"

#include <variant>

namespace schemagen {

std::optional<FolderSource::Listing> FolderAccessSource::List(const std::string& path) const {
    FolderReadResult result = folders_.Read(path);
    if (auto* error = std::get_if<FolderError>(&result)) {
        lastError_ = std::move(*error);
        return std::nullopt;
    }
    lastError_.reset();
    auto& listing = std::get<FolderListing>(result);
    return Listing{std::move(listing.chain), std::move(listing.subfolders)};
}

}  // namespace schemagen
