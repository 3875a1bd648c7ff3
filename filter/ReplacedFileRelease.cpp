#include "filter/ReplacedFileRelease.h"

#include <utility>

namespace hashfix {

void ReplacedFileRelease::letGo(FileDescriptor held) {
    if (!held.isOpen()) return;
    thread_.wait();
    held_ = std::move(held);
    if (!thread_.start([this] { held_.close(); })) held_.close();
}

void ReplacedFileRelease::waitForAll() {
    thread_.wait();
}

}  // namespace hashfix
