#pragma once

#include <QStringList>
#include <QTemporaryDir>

/// Makes the folder the program directory and the working directory, as a start of the program does.
void enter_program_directory(const QString& path);

/// A new, empty program directory, with Chinese characters and a blank in its path.
class ProgramDirectory {
public:
    ProgramDirectory();
    ~ProgramDirectory();

private:
    QTemporaryDir _folder;
    QString _previous;
};

/// Runs a program to its end and returns its output. Any exit code but 0 is an Error.
QString run_program(const QString& program, const QStringList& arguments);

/// Runs a script under the Python that has the outside readers and writers.
QString run_python(const QString& script, const QStringList& arguments = {});
