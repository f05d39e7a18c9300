/*
 * Does the file work that Windows and POSIX systems handle differently, with one of two sets of
 * the same functions compiled in. Nothing is kept between calls. flush_to_disk and rename_over
 * throw through fail, while file_stamp answers with the default stamp when it cannot read one. To
 * replace a file durably, flush the new one before rename_over, which secures the name but not the
 * contents.
 */
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw std::runtime_error(("无法写入 " + QDir::toNativeSeparators(path) + "：" + reason).toStdString());
}

} // namespace

std::filesystem::path to_path(const QString& path)
{
    return path.toStdU16String();
}

QString from_path(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.generic_u16string());
}

#ifdef Q_OS_WIN

FileStamp file_stamp(const QString& path)
{
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(to_path(path), error).time_since_epoch();
    if (error)
        return {};
    // Subtracted before the steps of 100 ns are multiplied: the full count times 100 would
    // overflow 64 bits. One step after the start of 1970 gives 1 * 100 = 100 ns.
    constexpr qint64 FILE_TIME_OF_1970 = 116'444'736'000'000'000;
    return {QFileInfo(path).size(), (modified.count() - FILE_TIME_OF_1970) * 100};
}

void flush_to_disk(QFileDevice& file, const QString& name)
{
    if (!file.flush() || _commit(file.handle()) != 0)
        fail(name, qt_error_string());
}

void rename_over(const QString& from, const QString& to, const QString& name)
{
    if (!MoveFileExW(to_path(from).c_str(), to_path(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(name.isEmpty() ? to : name, qt_error_string());
}

QString backup_folder()
{
    return "c:/";
}

QString file_dialog_filter(const QString& windows_filter)
{
    return windows_filter;
}

#else

FileStamp file_stamp(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // Unsigned, so that a time stamp centuries away wraps instead of overflowing.
    const quint64 modified = quint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    // The inode tells apart a file and its replacement of equal size and time.
    return {status.st_size, qint64(modified), status.st_ino};
}

void flush_to_disk(QFileDevice& file, const QString& name)
{
    // Flushing comes first because fsync writes out only what has already left Qt's own buffer.
    if (!file.flush() || ::fsync(file.handle()) != 0)
        fail(name, qt_error_string());
}

void rename_over(const QString& from, const QString& to, const QString& name)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(name.isEmpty() ? to : name, qt_error_string());

    // The rename has happened whatever follows, and some file systems cannot sync a folder at all.
    const int folder = ::open(QFile::encodeName(QFileInfo(to).path()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

QString backup_folder()
{
    return QDir::homePath() + '/';
}

QString file_dialog_filter(const QString& windows_filter)
{
    // Turns "*.a;*.b" into "*.a *.b". Here "*.*" would hide names without a dot, so it becomes
    // "*".
    return QString(windows_filter).replace(';', ' ').replace("*.*", "*");
}

#endif

} // namespace platform
