#pragma once

#include <QString>

namespace platform {

/// The first step of either process: opens missing standard streams on the null device, and lets a write
/// that hits a size limit or a closed pipe fail instead of ending the process.
void prepare_process();

/// The running executable's absolute path. Needs no application object.
QString executable_path();

/// This executable, run again as a child process. The destructor ends it by force.
class ChildProcess {
public:
    explicit ChildProcess(const char* argument);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

private:
    qintptr _handle = 0;
};

} // namespace platform
