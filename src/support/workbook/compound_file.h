#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

/// The container of an .xls file (Compound File Binary format): named streams, chained over sectors like
/// the files of a FAT disk. Every offset is checked; damage is an Error.
class CompoundFile {
public:
    explicit CompoundFile(QByteArray file);

    /// A stream of the root storage.
    std::optional<QByteArray> stream(const QString& name) const;

private:
    using SectorTable = std::vector<quint32>;

    QByteArray sector(quint32 number) const;
    QByteArray chain(quint32 first) const;
    QByteArray entry(quint32 number) const;
    QByteArray content(const QByteArray& entry) const;

    QByteArray _file;
    int _sector_size = 0;
    SectorTable _next_sector;
    QByteArray _directory;
};

[[noreturn]] void fail_damaged_workbook();

/// A little-endian number. An offset outside the bytes is an Error.
quint16 u16_at(const QByteArray& bytes, qint64 offset);
quint32 u32_at(const QByteArray& bytes, qint64 offset);
