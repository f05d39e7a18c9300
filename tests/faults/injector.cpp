// Preloaded into the fault driver. Counts the calls that change files below FAULT_FOLDER, once the file
// "armed" is there, and spoils call number FAULT_AT. FAULT_KIND "fail" makes it fail as on a full disk,
// "broken" every later call too, and "kill" ends the process there, after half of a write. Each spoiled
// call prints "FAULT" and its name.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Function>
Function* real(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string path_of(int descriptor)
{
    char path[4096];
    const ssize_t length =
        readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), path, sizeof path);
    return {path, length > 0 ? size_t(length) : 0};
}

bool is_due(const std::string& path)
{
    static int calls = 0;
    const std::string folder = setting("FAULT_FOLDER");
    if (folder.empty() || !path.starts_with(folder) || access((folder + "/armed").c_str(), F_OK) != 0)
        return false;
    static bool reached = false;
    reached =
        std::to_string(++calls) == setting("FAULT_AT") || (reached && setting("FAULT_KIND") == "broken");
    return reached;
}

int spoil(const std::string& call)
{
    const std::string line = "FAULT " + call + "\n";
    real<decltype(write)>("write")(STDOUT_FILENO, line.data(), line.size());
    if (setting("FAULT_KIND") == "kill")
        raise(SIGKILL);
    errno = ENOSPC;
    return -1;
}

/// The file that a spoiled write has filled the disk with. Descriptors and inode numbers are reused.
struct Filled {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
} filled;

Filled identity(int descriptor)
{
    struct stat file = {};
    fstat(descriptor, &file);
    return {path_of(descriptor), file.st_dev, file.st_ino};
}

bool is_filled(int descriptor)
{
    const Filled file = identity(descriptor);
    return !filled.path.empty() && file.path == filled.path && file.device == filled.device
           && file.inode == filled.inode;
}

} // namespace

extern "C" {

ssize_t write(int descriptor, const void* bytes, size_t count)
{
    const auto next = real<decltype(write)>("write");
    if (is_filled(descriptor))
        return spoil("write");
    // Arrow writes a file in dozens of small pieces; the one that starts it stands for them all.
    if (lseek(descriptor, 0, SEEK_CUR) != 0 || !is_due(path_of(descriptor)))
        return next(descriptor, bytes, count);
    // As on a disk that fills: what still fits is written, and the call after it fails.
    const ssize_t written = next(descriptor, bytes, count / 2);
    const int failure = spoil("write");
    filled = identity(descriptor);
    return written > 0 ? written : failure;
}

int fsync(int descriptor)
{
    return is_due(path_of(descriptor)) ? spoil("fsync") : real<decltype(fsync)>("fsync")(descriptor);
}

int rename(const char* from, const char* to) noexcept
{
    return is_due(to) ? spoil("rename") : real<int(const char*, const char*)>("rename")(from, to);
}
}
