#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

/// Replaces the file at `path`, or creates it, in one step. `write` fills a temporary file beside it, which
/// is flushed to the disk and renamed over the target, so a write that fails or is cut off leaves the old
/// file as it was.
void write_atomically(const QString& path, const std::function<void(const QString& temporary)>& write);
void write_atomically(const QString& path, const QByteArray& content);

/// Writes in place, with every error checked but without a flush to the disk.
void write_file(const QString& path, const QByteArray& content);
QByteArray read_file(const QString& path);

/// Creates the folder with its missing parents.
void make_folder(const QString& path);

/// Removes a file, or a folder with all that it holds. That nothing is there is no error.
void remove_path(const QString& path);
