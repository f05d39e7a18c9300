#include "platform/process.h"

#include "platform/files.h"

#include <QFile>

#include <stdexcept>

#ifdef Q_OS_WIN
#include <cstdio>
#include <qt_windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

[[noreturn]] void fail_to_start()
{
    throw std::runtime_error(("无法创建进程：" + qt_error_string()).toStdString());
}

} // namespace

#ifdef Q_OS_WIN

void prepare_process()
{
    for (FILE* stream : {stdin, stdout, stderr}) {
        FILE* reopened = nullptr;
        if (_fileno(stream) < 0)
            freopen_s(&reopened, "NUL", stream == stdin ? "r" : "w", stream);
    }
}

QString executable_path()
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return from_path(path);
}

ChildProcess::ChildProcess(const char* argument)
{
    std::wstring command = QString("\"%1\" %2").arg(executable_path(), argument).toStdWString();
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        fail_to_start();
    CloseHandle(process.hThread);
    _handle = qintptr(process.hProcess);
}

ChildProcess::~ChildProcess()
{
    TerminateProcess(HANDLE(_handle), 0);
    CloseHandle(HANDLE(_handle));
}

#else

void prepare_process()
{
    // Left closed, the number would go to the next data file, and a printed message into that file.
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) < 0)
            ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

QString executable_path()
{
    return from_path(std::filesystem::read_symlink("/proc/self/exe"));
}

ChildProcess::ChildProcess(const char* argument)
{
    const QByteArray program = QFile::encodeName(executable_path());
    _handle = ::fork();
    if (_handle < 0)
        fail_to_start();
    if (_handle == 0) {
        // A parent that is killed cannot end the child itself.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execl(program.constData(), program.constData(), argument, nullptr);
        ::_exit(1);
    }
}

ChildProcess::~ChildProcess()
{
    ::kill(pid_t(_handle), SIGKILL);
    ::waitpid(pid_t(_handle), nullptr, 0);
}

#endif

} // namespace platform
