// The limit of what hashfix does with each file, as its peer in the benchmark:
// every file of the input folder is copied into the output folder under a
// temporary name, with a read/write loop over a large buffer, and renamed into
// place; no fsync, as hashfix has none. No filter, no text mode, no log.
// With --reserve the copy's room is set aside first, as hashfix does.
//   hashfix_safe_replace [--reserve] <input folder> <output folder>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool fail(const std::string& what) {
    std::fprintf(stderr, "hashfix_safe_replace: %s: %s\n", what.c_str(), std::strerror(errno));
    return false;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool reserve = false;

bool copyFile(int inFolder, int outFolder, const char* name, std::vector<char>& buffer) {
    const int in = ::openat(inFolder, name, O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(name);
    const std::string temporary = std::string(".safe-replace-") + name;
    const int out = ::openat(outFolder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return fail(temporary);
    }
    struct stat info {};
    if (reserve && ::fstat(in, &info) == 0 && info.st_size > 0) {
        (void)::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, info.st_size);
    }
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = fail(name);
        if (got <= 0) break;
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            ok = fail(temporary);
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0) ok = fail(temporary);
    if (ok && ::renameat(outFolder, temporary.c_str(), outFolder, name) != 0) ok = fail(name);
    if (!ok) ::unlinkat(outFolder, temporary.c_str(), 0);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--reserve") == 0) {
        reserve = true;
        ++argv;
        --argc;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--reserve] input-folder output-folder\n", argv[0]);
        return 2;
    }
    const int inFolder = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int outFolder = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (inFolder < 0 || outFolder < 0) {
        fail(inFolder < 0 ? argv[1] : argv[2]);
        return 1;
    }
    DIR* listing = ::fdopendir(::dup(inFolder));
    if (listing == nullptr) {
        fail(argv[1]);
        return 1;
    }
    std::vector<char> buffer(kBufferSize);
    bool ok = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_type == DT_DIR || entry->d_name[0] == '.') continue;
        ok = copyFile(inFolder, outFolder, entry->d_name, buffer) && ok;
    }
    ::closedir(listing);
    return ok ? 0 : 1;
}
