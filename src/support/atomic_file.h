#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

/// Replaces the file at `path`, or creates it, in one step. `write` fills a temporary file beside it, which
/// is flushed to the disk and renamed over the target, so a write that fails or is cut off leaves the old
/// file as it was.
void write_atomically(const QString& path, const std::function<void(const QString& temporary)>& write);
void write_atomically(const QString& path, const QByteArray& content);
/// For a file that is built where it is not yet known: a failure calls it `name`, the place it will take.
void write_atomically(const QString& path, const QByteArray& content, const QString& name);

/// Writes all of the bytes to the open file. If that fails, the file's errorString() gives the system's
/// reason, which QFile leaves out when a full disk cuts a write short.
bool write_whole(QFileDevice& file, const char* bytes, qint64 size);

/// Writes in place, with every error checked but without a flush to the disk.
void write_file(const QString& path, const QByteArray& content);
QByteArray read_file(const QString& path);

/// Creates the folder with its missing parents.
void make_folder(const QString& path);

/// Removes a file, or a folder with all that it holds. That nothing is there is no error.
void remove_path(const QString& path);
