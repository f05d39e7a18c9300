#pragma once

#include <QString>

#include <filesystem>

class QFileDevice;

/// What differs between operating systems about files. Failures are std::runtime_error with a UTF-8 text.
namespace platform {

std::filesystem::path to_path(const QString& path);
QString from_path(const std::filesystem::path& path);

/// Tells one version of a file from the next. All missing files have the same stamp.
struct FileStamp {
    qint64 size = -1;
    qint64 modified_ns = 0;
    quint64 inode = 0;

    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const QString& path);

/// Returns once everything written to the open file is on the disk. A failure calls the file `name`.
void flush_to_disk(QFileDevice& file, const QString& name);

/// Renames a file or a folder in one step, over a file that stands at `to`, and makes the new name durable.
/// A failure calls it `name`, or else `to`.
void rename_over(const QString& from, const QString& to, const QString& name = {});

/// The folder that a backup is proposed in, with a closing slash.
QString backup_folder();

/// A file dialog filter written the Windows way ("*.a;*.b", "*.*"), as this system's dialogs need it.
QString file_dialog_filter(const QString& windows_filter);

} // namespace platform
