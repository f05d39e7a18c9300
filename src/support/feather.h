#pragma once

#include "support/table.h"

// ".feather" files: one table in the Arrow IPC file format.

/// Reads and fully validates the file. Texts come out in one layout, whichever the file uses. The text of
/// a failure names the file.
Table read_feather(const QString& path);

/// Reads one column and leaves the bytes of the others on the disk.
Table read_feather_column(const QString& path, const QString& column);

/// Replaces the file atomically, uncompressed.
void write_feather(const QString& path, const Table& table);
