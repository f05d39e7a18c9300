/*
 * Opens a compound file held in memory and hands out its streams by name. The constructor learns
 * the sector size, then gathers the numbers of the sectors that hold the FAT, then loads the FAT,
 * and only then the directory, because the directory is itself a chain that is followed through
 * that table. A lookup walks the directory entries and joins the blocks of the one it finds into a
 * single byte array.
 */
#include "support/workbook/compound_file.h"

#include "support/error.h"

#include <QtEndian>

namespace {

// Offsets in the file's header.
constexpr int SECTOR_SHIFT = 30, FAT_SECTOR_COUNT = 44, DIRECTORY_START = 48, MINI_STREAM_CUTOFF = 56,
              MINI_FAT_START = 60, MORE_FAT_SECTORS = 68, FIRST_FAT_SECTORS = 76, HEADER_SIZE = 512;
// Offsets in a directory entry.
constexpr int NAME_BYTES = 64, LEFT = 68, RIGHT = 72, CHILD = 76, START = 116, SIZE = 120, ENTRY_SIZE = 128;

constexpr int MINI_SECTOR_SIZE = 64;
constexpr quint32 END_OF_CHAIN = 0xFFFF'FFFE, NO_ENTRY = 0xFFFF'FFFF;

template <typename Number>
Number number_at(const QByteArray& bytes, qint64 offset)
{
    if (offset < 0 || offset + qint64(sizeof(Number)) > bytes.size())
        fail_damaged_workbook();
    return qFromLittleEndian<Number>(bytes.constData() + offset);
}

void append_numbers(std::vector<quint32>& numbers, const QByteArray& bytes)
{
    // A length that is no multiple of four fails on the last, partial number.
    for (int offset = 0; offset < bytes.size(); offset += 4)
        numbers.push_back(u32_at(bytes, offset));
}

/// Block `number` of the bytes; the last one may be short.
QByteArray block(const QByteArray& bytes, qint64 number, int size)
{
    // The product is 64 bits wide, as a sector number read from a damaged file can be near 2^32. A
    // block that would start at the very end fails too, so the result is never empty.
    if (number * size >= bytes.size())
        fail_damaged_workbook();
    return bytes.mid(int(number * size), size);
}

/// Joins the blocks of one chain. A chain longer than `limit` bytes has run into a loop.
template <typename BlockAt>
QByteArray follow(const std::vector<quint32>& next, quint32 first, int limit, BlockAt block_at)
{
    QByteArray bytes;
    for (quint32 number = first; number != END_OF_CHAIN; number = next[number]) {
        // Checked before next[number] is read. Each pass adds at least one byte, so a looping
        // chain must exceed the limit. Markers other than END_OF_CHAIN lie beyond the table and
        // fail here as well.
        if (number >= next.size() || bytes.size() > limit)
            fail_damaged_workbook();
        bytes += block_at(number);
    }
    return bytes;
}

QString name_of(const QByteArray& entry)
{
    QString name;
    // The stored length is in bytes and counts the closing null: 18 for "Workbook", so offsets 0
    // to 14 are read.
    for (int offset = 0; offset + 2 < std::min<int>(u16_at(entry, NAME_BYTES), NAME_BYTES); offset += 2)
        name += QChar(u16_at(entry, offset));
    return name;
}

} // namespace

void fail_damaged_workbook()
{
    throw Error("工作簿已损坏");
}

quint16 u16_at(const QByteArray& bytes, qint64 offset)
{
    return number_at<quint16>(bytes, offset);
}

quint32 u32_at(const QByteArray& bytes, qint64 offset)
{
    return number_at<quint32>(bytes, offset);
}

CompoundFile::CompoundFile(QByteArray file) : _file(std::move(file))
{
    const int shift = u16_at(_file, SECTOR_SHIFT);
    // The shift is a power of two: 9 means sectors of 512 bytes, 12 of 4096.
    if (shift != 9 && shift != 12)
        fail_damaged_workbook();
    _sector_size = 1 << shift;

    const quint32 fat_sector_count = u32_at(_file, FAT_SECTOR_COUNT);
    // Refusing a count that the file has no room for also bounds the two loops below.
    if (fat_sector_count > quint32(_file.size() / _sector_size))
        fail_damaged_workbook();
    // The header lists the first sectors of the table; each further list ends with the next one's number.
    SectorTable fat_sectors;
    append_numbers(fat_sectors, _file.mid(FIRST_FAT_SECTORS, HEADER_SIZE - FIRST_FAT_SECTORS));
    for (quint32 more = u32_at(_file, MORE_FAT_SECTORS); fat_sectors.size() < fat_sector_count;) {
        const QByteArray list = sector(more);
        more = u32_at(list, _sector_size - 4);
        append_numbers(fat_sectors, list.chopped(4));
    }
    for (quint32 i = 0; i < fat_sector_count; ++i)
        append_numbers(_next_sector, sector(fat_sectors[i]));

    _directory = chain(u32_at(_file, DIRECTORY_START));
}

std::optional<QByteArray> CompoundFile::stream(const QString& name) const
{
    std::vector<quint32> pending = {u32_at(entry(0), CHILD)};
    // Links in a damaged directory may form a loop, so no more entries are visited than it holds.
    // CHILD is followed from the root alone, which leaves out streams inside nested storages.
    for (int visits_left = _directory.size() / ENTRY_SIZE; !pending.empty();) {
        const quint32 number = pending.back();
        pending.pop_back();
        if (number == NO_ENTRY)
            continue;
        if (--visits_left < 0)
            fail_damaged_workbook();
        const QByteArray candidate = entry(number);
        if (name_of(candidate).compare(name, Qt::CaseInsensitive) == 0)
            return content(candidate);
        pending.insert(pending.end(), {u32_at(candidate, LEFT), u32_at(candidate, RIGHT)});
    }
    return std::nullopt;
}

QByteArray CompoundFile::sector(quint32 number) const
{
    return block(_file, qint64(number) + 1, _sector_size); // the header takes the first place
}

QByteArray CompoundFile::chain(quint32 first) const
{
    return follow(_next_sector, first, _file.size(), [this](quint32 number) { return sector(number); });
}

QByteArray CompoundFile::entry(quint32 number) const
{
    return block(_directory, number, ENTRY_SIZE);
}

QByteArray CompoundFile::content(const QByteArray& stream_entry) const
{
    const quint32 start = u32_at(stream_entry, START);
    const quint32 size = u32_at(stream_entry, SIZE);
    QByteArray bytes;
    if (size >= u32_at(_file, MINI_STREAM_CUTOFF)) {
        bytes = chain(start);
    } else {
        // Small streams lie in small sectors inside the root entry's stream, with a table of their own.
        const QByteArray pool = chain(u32_at(entry(0), START));
        SectorTable next;
        append_numbers(next, chain(u32_at(_file, MINI_FAT_START)));
        bytes = follow(next, start, pool.size(),
                       [&](quint32 number) { return block(pool, number, MINI_SECTOR_SIZE); });
    }
    // A chain ends on a whole block, so it may hold more than the stream's size, and the surplus
    // is cut off. Holding less is damage.
    if (quint32(bytes.size()) < size)
        fail_damaged_workbook();
    return bytes.left(int(size));
}
