#pragma once

#include <QString>

#include <cstdio>

/// Writes one line to a standard stream, at once.
inline void print_line(const QString& text, std::FILE* stream = stdout)
{
    std::fprintf(stream, "%s\n", qUtf8Printable(text));
    std::fflush(stream);
}
