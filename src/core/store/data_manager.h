#pragma once

#include "core/store/id_generator.h"
#include "support/table.h"

Table without_ids(const Table& table, const std::vector<qint64>& ids);

/// A bound of a load. A year, as a number or as text, stands for its 1 January.
using DateInput = std::variant<Null, QDate, QDateTime, QString, int>;

/// The bill records: one file per calendar year, read through a cache, and the range of them that is shown.
/// The operations that return false print their reason to the standard output.
class DataManager {
public:
    /// On the folder of the year files, unless another is given.
    explicit DataManager(const QString& folder = {});

    /// Loads the records between the bounds into `current_df`, highest ID first. A single bound reaches to
    /// the end, or back to the start, of its year.
    Table load_data(const DateInput& start = {}, const DateInput& end = {});
    /// Repeats the last load.
    Table reload_data() { return load_data(_last_start, _last_end); }
    /// From the cache if it is there. A file that is missing or cannot be read gives an empty table.
    Table load_year_data(int year);
    Table reload_year_data(int year);
    /// Reads every cached year again, and the shown records from them.
    void reload_all();

    /// Adds new records to `current_df` only.
    void insert_row(const Table& new_row);
    /// Stores a record under a new ID.
    bool add_data(const Record& new_row);
    /// Removes the records from `current_df` and from the files of the cached years.
    bool delete_by_ids(const std::vector<qint64>& ids);
    /// Empties every year file and starts the IDs again from 1.
    bool clear_all_data();
    Table filter_by_date(const Table& df, const QString& start_date, const QString& end_date,
                         const std::optional<QString>& date_col = {});

    /// Replaces a year file with the table as it is and, once that has succeeded, the cached year.
    void write_year(int year, const Table& table);
    /// The same, with the table brought into the standard columns first.
    void _save_to_file(const Table& df, int year) { write_year(year, _align_columns(df)); }

    static int get_year_count();
    int get_total_rows() const { return current_df.row_count(); }

    static std::optional<QDate> _parse_date_input(const DateInput& value);
    static std::optional<int> _get_year_from_date(const Value& date_val);
    static int _get_row_year(const Record& row_data);
    /// Gives a table with rows exactly the standard columns.
    Table _align_columns(const Table& df) const;

    struct CachedYear {
        int year;
        Table table;
        platform::FileStamp stamp;      ///< of the file that the table came from
        std::optional<QString> failure; ///< why that file could not be read
    };

    const QString data_dir;
    Table current_df;                    ///< the shown records
    std::optional<QString> current_year; ///< says what range they cover
    std::vector<CachedYear> all_data;    ///< in the order in which the years came in
    /// The year as its file holds it now, even if another running copy has changed it: from the cache only
    /// while the file is unchanged.
    const CachedYear& year_as_stored(int year);

    /// The standard columns: those of the first year with rows, and any record column that it lacks.
    QStringList column_names;
    Schema column_types;
    DateInput _last_start;
    DateInput _last_end;
    IDGenerator id_generator;
    /// What the last load had to pass over: a file's name and the reason, for each.
    QStringList load_failures;

private:
    void _set_standard_columns(const Table& df);
    const CachedYear& _cached(int year);
    void _cache(CachedYear entry);
    /// The year as its file holds it now, even if another running copy has changed it. Fails if the file
    /// cannot be read, so that nothing is written over it.
    Table _year_to_rewrite(int year);
    Table _join_years(const std::vector<int>& years, std::vector<int>& years_with_rows);

    QStringList _standard_columns;
};
