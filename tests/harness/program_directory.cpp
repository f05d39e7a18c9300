/*
 * Gives a test a temporary program directory and runs outside programs for it.
 */
#include "harness/program_directory.h"

#include "core/config.h"
#include "support/error.h"

#include <QDir>
#include <QProcess>

void enter_program_directory(const QString& path)
{
    initialise_settings(path);
    QDir::setCurrent(path);
}

ProgramDirectory::ProgramDirectory()
    : _folder(QDir::tempPath() + "/票据 test-XXXXXX"), _previous(QDir::currentPath())
{
    // Resolves symbolic links, so that the path agrees with what the system reports as the working
    // directory.
    enter_program_directory(QDir(_folder.path()).canonicalPath());
}

ProgramDirectory::~ProgramDirectory()
{
    // Runs before the members are destroyed, so the process has left the folder when `_folder`
    // deletes it.
    QDir::setCurrent(_previous);
}

QString run_program(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits without a time limit. A program that never started, crashed or returned another code
    // ends in the Error.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw Error(program + " failed: " + process.errorString() + '\n' + process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString run_python(const QString& script, const QStringList& arguments)
{
    return run_program(PYTHON, QStringList{"-X", "utf8", "-c", script} + arguments);
}
