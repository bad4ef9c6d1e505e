#include "config/DefaultsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace davezor {

namespace fs = std::filesystem;

namespace {

bool ensurePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;
    ::chmod(folder.c_str(), 0700);
    return true;
}

}  // namespace

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const fs::path target(path);
    if (!ensurePrivateFolder(target.parent_path())) return false;
    std::string tmp =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

FileDefaultsStore::FileDefaultsStore(std::string folder) : folder_(std::move(folder)) {}

std::string FileDefaultsStore::pathFor(const std::string& key) const {
    // Keys are our own constants, but never let one escape the folder.
    if (key.empty() || key == "." || key == ".." || key.find('/') != std::string::npos ||
        key.find('\0') != std::string::npos) {
        return {};
    }
    return (fs::path(folder_) / key).string();
}

std::optional<std::string> FileDefaultsStore::data(const std::string& key) const {
    const std::string path = pathFor(key);
    if (path.empty()) return std::nullopt;
    return readFile(path);
}

bool FileDefaultsStore::setData(const std::string& key, const std::string& bytes) {
    const std::string path = pathFor(key);
    if (path.empty()) return false;
    return writeFileAtomically(path, bytes);
}

void FileDefaultsStore::remove(const std::string& key) {
    const std::string path = pathFor(key);
    if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace davezor
