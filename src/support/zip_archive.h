#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct zip;

struct ZipMember {
    quint64 index;
    QString name;
    quint64 size;    ///< inflated, as the archive declares it
    bool is_special; ///< a link, a device: anything but a file or a folder
};

class ZipReader {
public:
    explicit ZipReader(const QString& path);

    const std::vector<ZipMember>& members() const { return _members; }

    /// Streams the member to `take`. A wrong check sum, or more bytes than declared, is an Error.
    void read(const ZipMember& member, const std::function<void(std::string_view)>& take) const;

private:
    std::shared_ptr<zip> _archive;
    std::vector<ZipMember> _members;
};

struct ZipEntry {
    QString name;
    QByteArray content;
};

/// Replaces the file atomically with an archive of deflated members under UTF-8 names.
void write_zip(const QString& path, const std::vector<ZipEntry>& entries);
