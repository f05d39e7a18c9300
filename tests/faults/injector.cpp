// Preloaded into the fault driver. Counts the calls that change files below FAULT_FOLDER, once the file
// "armed" is there, and spoils call number FAULT_AT. FAULT_KIND "fail" makes it fail as on a full disk,
// "broken" every later call too, and "kill" ends the process there, after half of a write.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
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

int spoil()
{
    real<decltype(write)>("write")(STDOUT_FILENO, "FAULT\n", 6);
    if (setting("FAULT_KIND") == "kill")
        raise(SIGKILL);
    errno = ENOSPC;
    return -1;
}

} // namespace

extern "C" {

ssize_t write(int descriptor, const void* bytes, size_t count)
{
    const auto next = real<decltype(write)>("write");
    // Arrow writes a file in dozens of small pieces; the one that starts it stands for them all.
    if (lseek(descriptor, 0, SEEK_CUR) != 0 || !is_due(path_of(descriptor)))
        return next(descriptor, bytes, count);
    next(descriptor, bytes, count / 2);
    return spoil();
}

int fsync(int descriptor)
{
    return is_due(path_of(descriptor)) ? spoil() : real<decltype(fsync)>("fsync")(descriptor);
}

int rename(const char* from, const char* to) noexcept
{
    return is_due(to) ? spoil() : real<int(const char*, const char*)>("rename")(from, to);
}
}
