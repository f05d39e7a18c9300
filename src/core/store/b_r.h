#pragma once

#include <QStringList>

/// What a backup holds, relative to the program directory, and all that a restore may replace.
inline const QStringList BACKUP_ITEMS = {"data", "res", "字符坐标.xlsx"};

/// Backup to a zip archive with a manifest of MD5 digests, and restore from one. Failures are Errors.
class BackupRestore {
public:
    /// Of a file's content, or of the contents of a folder's files in the order of their paths.
    static QString get_md5(const QString& path);

    /// Archives those of the files and folders that exist. Returns the archive's absolute path.
    static QString backup(const QStringList& items, const QString& zip_path);

    /// Verifies the whole archive, then replaces either all of its items or none.
    static bool restore(const QString& zip_path);
};
