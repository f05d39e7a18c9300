#include "support/atomic_file.h"

#include "platform/files.h"
#include "support/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

namespace {

Error file_error(const QString& action, const QString& path, const QString& reason)
{
    return Error("无法" + action + ' ' + QDir::toNativeSeparators(path) + "：" + reason);
}

/// `name` is the file as the user knows it.
void write_bytes(const QString& path, const QByteArray& content, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !write_whole(file, content.constData(), content.size()))
        throw file_error("写入", name, file.errorString());
}

/// `name` is the file as the user knows it.
void replace_file(const QString& path, const std::function<void(const QString&)>& write, const QString& name)
{
    // A rename would replace a link, a device or a write-protected file without complaint.
    const QFileInfo old(path);
    if (old.exists() && !(old.isFile() && old.isWritable()))
        throw file_error("写入", name, "不是可写的文件");
    const QString target = old.exists() ? old.canonicalFilePath() : old.absoluteFilePath();

    // What a kill leaves behind under this name is no year file, and backups pass over it.
    const QString temporary =
        QFileInfo(target).path() + "/~" + QUuid::createUuid().toString(QUuid::Id128).left(12) + ".tmp";
    const auto discard = qScopeGuard([&] { QFile::remove(temporary); });
    write(temporary);

    QFile file(temporary);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        throw file_error("写入", name, file.errorString());
    if (old.exists())
        file.setPermissions(old.permissions());
    platform::flush_to_disk(file, name);
    file.close();
    platform::rename_over(temporary, target, name);
}

} // namespace

void write_atomically(const QString& path, const std::function<void(const QString&)>& write)
{
    replace_file(path, write, path);
}

void write_atomically(const QString& path, const QByteArray& content)
{
    write_atomically(path, content, path);
}

void write_atomically(const QString& path, const QByteArray& content, const QString& name)
{
    replace_file(
        path, [&](const QString& temporary) { write_bytes(temporary, content, name); }, name);
}

bool write_whole(QFileDevice& file, const char* bytes, qint64 size)
{
    // The call that a full disk cuts short returns what it wrote; only the next one fails with the reason.
    for (qint64 written = 0; written < size;) {
        const qint64 more = file.write(bytes + written, size - written);
        if (more <= 0)
            return false;
        written += more;
    }
    return true;
}

void write_file(const QString& path, const QByteArray& content)
{
    write_bytes(path, content, path);
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw file_error("读取", path, file.errorString());
    QByteArray content = file.readAll();
    if (file.error() != QFile::NoError || content.size() != file.size())
        throw file_error("读取", path, file.errorString());
    return content;
}

void make_folder(const QString& path)
{
    std::error_code error;
    std::filesystem::create_directories(platform::to_path(path), error);
    if (error)
        throw file_error("创建文件夹", path, QString::fromLocal8Bit(error.message().c_str()));
}

void remove_path(const QString& path)
{
    std::error_code error;
    std::filesystem::remove_all(platform::to_path(path), error);
    if (error)
        throw file_error("删除", path, QString::fromLocal8Bit(error.message().c_str()));
}
