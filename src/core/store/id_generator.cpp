/*
 * Hands out ascending record IDs from a counter that is kept in memory and in a small file, and
 * tests each candidate against the IDs in the year files. Construction takes the counter from its
 * file or, if that does not check out, recounts it from the year files. generate() and
 * update_max() hold the lock while they change and save the counter; the private steps below them
 * do not lock. Year files are read again only when their stamp changes.
 */
#include "core/store/id_generator.h"

#include "support/atomic_file.h"
#include "support/error.h"
#include "support/feather.h"

#include <QDir>
#include <QtEndian>

#include <limits>

namespace {

// The second half of the counter file is the counter XOR this mask. Counter 5 is stored as 5 and
// 0x5A17C3EC, and eight zero bytes do not pass as counter 0.
constexpr quint32 CHECK_MASK = 0x5A17'C3E9;
constexpr qint64 MAX_ID = std::numeric_limits<quint32>::max();
constexpr int COUNTER_FILE_SIZE = 8;
constexpr int ATTEMPTS = 3;
constexpr int RECENT_FILES = 3;
constexpr int ALL_FILES = std::numeric_limits<int>::max();

[[noreturn]] void fail_out_of_ids()
{
    throw Error(QString("记录 ID 超出上限 %1").arg(MAX_ID));
}

std::vector<qint64> read_ids(const QString& path)
{
    try {
        std::vector<qint64> ids = read_feather_column(path, "ID").integers("ID");
        // _id_exists() searches these by bisection and _recover() takes the last as the highest,
        // so both need the order.
        std::ranges::sort(ids);
        return ids;
    } catch (const std::exception&) {
        return {}; // loading the year tells the user
    }
}

} // namespace

IDGenerator::IDGenerator(const QString& folder) : data_dir(folder), meta_file(folder + "/.id")
{
    _load();
}

qint64 IDGenerator::generate()
{
    return generate(1).front();
}

std::vector<qint64> IDGenerator::generate(int count)
{
    const std::scoped_lock guard(lock);
    Files recent = _stored_ids(RECENT_FILES);
    std::vector<qint64> ids;
    while (int(ids.size()) < count)
        ids.push_back(_next_id(recent));
    // One write covers the whole batch, and it comes before any of the IDs leaves this method.
    _save();
    return ids;
}

void IDGenerator::update_max(qint64 max_id)
{
    const std::scoped_lock guard(lock);
    if (max_id > _current_id) {
        _current_id = max_id;
        _save();
    }
}

void IDGenerator::_recover()
{
    _current_id = 0;
    // A file without readable IDs counts as 0; if no file has any, the next ID is 1.
    for (const Ids* ids : _stored_ids(ALL_FILES))
        _current_id = std::max(_current_id, ids->empty() ? 0 : ids->back());
    _save();
}

void IDGenerator::_load()
{
    QFile file(meta_file);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(COUNTER_FILE_SIZE) : QByteArray();
    file.close();
    if (bytes.size() == COUNTER_FILE_SIZE) {
        const auto counter = qFromBigEndian<quint32>(bytes.constData());
        if (qFromBigEndian<quint32>(bytes.constData() + 4) == (counter ^ CHECK_MASK)) {
            _current_id = counter;
            return;
        }
    }
    _recover();
}

void IDGenerator::_save() const
{
    if (_current_id > MAX_ID)
        fail_out_of_ids();
    QByteArray bytes(COUNTER_FILE_SIZE, 0);
    qToBigEndian(quint32(_current_id), bytes.data());
    qToBigEndian(quint32(_current_id) ^ CHECK_MASK, bytes.data() + 4);
    make_folder(data_dir);
    write_file(meta_file, bytes);
}

qint64 IDGenerator::_next_id(Files& recent)
{
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        if (_current_id >= MAX_ID)
            fail_out_of_ids();
        // With the counter at 10 and stored IDs up to 12, the candidate 11 is taken, the recount
        // gives 12, and the next attempt returns 13.
        if (!_id_exists(++_current_id, recent))
            return _current_id;
        _recover();
        recent = _stored_ids(RECENT_FILES);
    }
    return _find_first_available();
}

bool IDGenerator::_id_exists(qint64 id_value, const Files& files)
{
    return std::ranges::any_of(files,
                               [&](const Ids* ids) { return std::ranges::binary_search(*ids, id_value); });
}

qint64 IDGenerator::_find_first_available()
{
    const Files files = _stored_ids(ALL_FILES);
    _current_id = 1;
    // Takes the lowest gap: with 1, 2 and 4 stored it gives 3, and the counter goes on from there.
    while (_id_exists(_current_id, files))
        ++_current_id;
    _save();
    return _current_id;
}

IDGenerator::Files IDGenerator::_stored_ids(int file_count)
{
    const QDir folder(data_dir);
    Files files;
    for (const QString& name :
         folder.entryList({"data_*.feather"}, QDir::Files | QDir::Hidden, QDir::Time).mid(0, file_count)) {
        // Taken before the read, so that a change during the read shows as a different stamp next
        // time.
        const platform::FileStamp stamp = platform::file_stamp(folder.filePath(name));
        FileIds& known = _known_files[name];
        if (known.stamp != stamp)
            known = {stamp, read_ids(folder.filePath(name))};
        // The pointer stays good because map nodes do not move; a later read replaces the IDs in
        // place.
        files.push_back(&known.ids);
    }
    return files;
}
