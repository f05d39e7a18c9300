#pragma once

#include "platform/files.h"

#include <map>
#include <mutex>
#include <vector>

/// Hands out record IDs. The last one is kept in the file ".id" under a check word, and is recounted from
/// the year files when that file is damaged or turns out to be behind them.
class IDGenerator {
public:
    /// Reads the counter file; this is the only time that it is read.
    explicit IDGenerator(const QString& folder);

    qint64 generate();
    /// The IDs that `count` calls would give, with one look at the year files and one write of the counter.
    std::vector<qint64> generate(int count);

    qint64 get_current_max() const { return _current_id; }
    /// Raises the counter; never lowers it.
    void update_max(qint64 max_id);
    /// Sets the counter to the highest stored ID.
    void _recover();

    const QString data_dir;
    const QString meta_file;

private:
    using Ids = std::vector<qint64>; ///< those of one file, ascending
    using Files = std::vector<const Ids*>;

    void _load();
    void _save() const;
    qint64 _next_id(Files& recent);
    static bool _id_exists(qint64 id_value, const Files& files);
    qint64 _find_first_available();
    /// The IDs in each of the most recently modified files.
    Files _stored_ids(int file_count);

    struct FileIds {
        platform::FileStamp stamp;
        Ids ids;
    };

    std::mutex lock;
    qint64 _current_id = 0;
    std::map<QString, FileIds> _known_files;
};
