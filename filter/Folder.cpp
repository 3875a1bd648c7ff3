#include "filter/Folder.h"

#include <utility>

// What both halves share; each closes the folder its own way.
namespace hashfix {

Folder::~Folder() {
    close();
}

Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, kNone)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kNone);
        path_ = std::move(other.path_);
    }
    return *this;
}

}  // namespace hashfix
