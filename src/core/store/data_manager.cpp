/*
 * Serves bill records from one cached table per year file and keeps the rows on show in
 * current_df. A query passes from load_data through _join_years to year_as_stored, which reads a
 * year again when its file's stamp differs from the cached one. _cache lines up each table with
 * the standard columns, which the first table with rows fixes. add_data and a deletion rewrite a
 * year from its file's present content and change the shown rows only after the save. References
 * to cached entries last only until all_data next changes.
 */
#include "core/store/data_manager.h"

#include "core/config.h"
#include "support/console.h"
#include "support/error.h"
#include "support/feather.h"
#include "support/text.h"

#include <QFileInfo>

#include <limits>

namespace {

QDate first_day_of(std::optional<qint64> year)
{
    // Text that parse_integer cannot read arrives here as an empty optional and fails like a year
    // out of range.
    if (!year || *year < 1 || *year > 9999)
        throw Error("年份须为 1 到 9999 的整数");
    return {int(*year), 1, 1};
}

/// The first of the names that is a column of the table. A column that only alignment added comes last.
std::optional<QString> first_column(const Table& table, const QStringList& names)
{
    std::optional<QString> untyped;
    // A typed column wins over an untyped one named earlier: if "日期" is untyped and "创建时间" is a
    // DateTime, the answer is "创建时间".
    for (const QString& name : names) {
        if (table.has_column(name) && table.type(name) != ColumnType::Untyped)
            return name;
        if (table.has_column(name) && !untyped)
            untyped = name;
    }
    return untyped;
}

// Text and times are cast so that a comparison with QDate bounds works by whole days. Other column
// types pass unchanged.
Table with_dates(const Table& table, const QString& column)
{
    const ColumnType type = table.type(column);
    return type == ColumnType::Text || type == ColumnType::DateTime ? table.cast({column, ColumnType::Date})
                                                                    : table;
}

Table newest_first(const Table& table)
{
    return table.has_column("ID") ? table.sorted({"ID"}, Order::Descending) : table;
}

Table stacked(const Table& top, const Table& bottom)
{
    // An empty bottom can be a default Table without columns, as for a year that has no file, so
    // it is left out of the join.
    return bottom.empty() ? top : top.appended(bottom);
}

Mask rows_with_ids(const Table& table, const std::vector<qint64>& ids)
{
    // Without IDs to look at, the mask is false for each row, so its negation in without_ids keeps
    // the whole table.
    return table.empty() || !table.has_column("ID") ? Mask(table.row_count(), false) : table.is_in("ID", ids);
}

/// Runs `action`; if it fails, prints the reason after `prefix` and returns false.
template <typename Action>
bool attempt(const QString& prefix, Action action)
{
    // Nothing is rolled back here: what the action changed before it threw stays changed, so the
    // order of steps inside an action matters.
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        print_line(prefix + error_text(error));
        print_line(error_text(error), stderr);
        return false;
    }
}

} // namespace

Table without_ids(const Table& table, const std::vector<qint64>& ids)
{
    return table.filter(~rows_with_ids(table, ids));
}

// id_generator is built from the member data_dir, not from the argument, so data_dir must stay
// declared before it in the class.
DataManager::DataManager(const QString& folder)
    : data_dir(folder.isEmpty() ? DATA_Y_DIR : folder), id_generator(data_dir)
{
}

std::optional<QDate> DataManager::_parse_date_input(const DateInput& value)
{
    struct {
        std::optional<QDate> operator()(Null) const { return std::nullopt; }
        std::optional<QDate> operator()(QDate date) const { return date; }
        std::optional<QDate> operator()(const QDateTime& time) const { return time.date(); }
        std::optional<QDate> operator()(int year) const { return first_day_of(year); }
        std::optional<QDate> operator()(const QString& text) const
        {
            // A hyphen marks a full date. Other text is taken as a year and stands for its first
            // day: "2024" gives 1 January 2024.
            return text.contains('-') ? require_date(text) : first_day_of(parse_integer(text));
        }
    } date_of;
    return std::visit(date_of, value);
}

Table DataManager::load_data(const DateInput& start, const DateInput& end)
{
    _last_start = start;
    _last_end = end;
    const std::optional<QDate> from = _parse_date_input(start);
    const std::optional<QDate> to = _parse_date_input(end);
    const bool bounded = from || to;
    QDate first, last;
    if (bounded) {
        // A missing bound comes from the other one's year: a start of 2024-03-05 alone runs to
        // 2024-12-31, and an end of 2024-03-05 alone begins at 2024-01-01. Bounds in reverse order
        // are swapped.
        first = from ? *from : QDate(to->year(), 1, 1);
        last = to ? *to : QDate(from->year(), 12, 31);
        if (first > last)
            std::swap(first, last);
    }

    std::vector<int> years;
    current_df = _join_years(bounded ? years_in_range(first.year(), last.year()) : get_all_years(), years);
    // The table is tested rather than the years, because a failed merge gives no rows though years
    // were collected. years.front() below needs at least one year.
    if (current_df.empty()) {
        current_year.reset();
        return current_df;
    }

    if (bounded) {
        // Whole years were loaded, so the days outside the range are cut here. If none of these
        // columns exists, all rows stay.
        if (const auto column = first_column(current_df, {"日期", "入职日期", "创建时间"})) {
            const Table dated = with_dates(current_df, *column);
            current_df = dated.filter(dated.between(*column, first, last));
        }
        current_year = to_text(first) + '~' + to_text(last);
    } else {
        // Only years with rows count: rows in 2021 and 2023 alone give "2021-2023".
        current_year = QString::number(years.front());
        if (years.size() > 1)
            *current_year += '-' + QString::number(years.back());
    }
    return current_df = newest_first(current_df);
}

Table DataManager::_join_years(const std::vector<int>& years, std::vector<int>& years_with_rows)
{
    load_failures.clear();
    std::vector<Table> tables;
    QStringList files;
    for (const int year : years) {
        // This refers into all_data, which the next year's load may reallocate, so the table is
        // copied into `tables` within the same pass. A year that failed to load has an empty table
        // and does not hold up the others.
        const CachedYear& cached = year_as_stored(year);
        if (cached.failure)
            load_failures += *cached.failure;
        // "data_2024" and "data_02024" both list the year, and its records must not come twice.
        if (cached.table.empty() || (!years_with_rows.empty() && years_with_rows.back() == year))
            continue;
        tables.push_back(cached.table);
        // The test for a repeated year looks at the last entry only, so equal years must be
        // neighbours in `years`.
        years_with_rows.push_back(year);
        files += QFileInfo(year_file(data_dir, year)).fileName();
        if (cached.table.type("日期")
            == ColumnType::Untyped) // no range of dates will ever show these records
            load_failures += files.back() + "：缺少列“日期”";
    }
    try {
        return Table::concat(tables);
    } catch (const std::exception& error) {
        print_line("合并数据失败: " + error_text(error));
        load_failures += "无法合并 " + files.join("、") + "：" + error_text(error);
        return {};
    }
}

Table DataManager::load_year_data(int year)
{
    // The file's stamp is not compared here, so the table may be older than the file;
    // year_as_stored makes that check. A year that failed to load looks empty.
    return _cached(year).table;
}

Table DataManager::reload_year_data(int year)
{
    std::erase_if(all_data, [&](const CachedYear& cached) { return cached.year == year; });
    return load_year_data(year);
}

void DataManager::reload_all()
{
    // The old entries are moved out first, so each load misses the cache and reads its file, and
    // the loop does not walk a vector that is being filled.
    for (const CachedYear& cached : std::exchange(all_data, {}))
        load_year_data(cached.year);
    reload_data();
}

const DataManager::CachedYear& DataManager::_cached(int year)
{
    if (const auto found = std::ranges::find(all_data, year, &CachedYear::year); found != all_data.end())
        return *found;

    const QString path = year_file(data_dir, year);
    // The stamp is taken before the read. If the file changes in between, the stored stamp is the
    // older one and year_as_stored reads again; taken afterwards, it would pass old rows off as
    // current.
    CachedYear entry = {year, {}, platform::file_stamp(path), {}};
    try {
        // A missing file is no failure: the year is cached as empty and can be written.
        if (QFileInfo::exists(path))
            entry.table = read_feather(path);
    } catch (const std::exception& error) {
        entry.failure = error_text(error);
    }
    _cache(std::move(entry));
    // The year was not found above, so _cache has appended it and it is the last entry.
    return all_data.back();
}

void DataManager::_cache(CachedYear entry)
{
    // This comes before the alignment, so that the first table with rows is itself brought to the
    // columns it fixes.
    _set_standard_columns(entry.table);
    entry.table = _align_columns(entry.table);
    if (const auto found = std::ranges::find(all_data, entry.year, &CachedYear::year);
        found != all_data.end())
        *found = std::move(entry);
    else
        all_data.push_back(std::move(entry));
}

const DataManager::CachedYear& DataManager::year_as_stored(int year)
{
    // A failed year is tried again even if its stamp is unchanged, as a later read may succeed.
    if (_cached(year).failure || _cached(year).stamp != platform::file_stamp(year_file(data_dir, year)))
        reload_year_data(year);
    return _cached(year);
}

Table DataManager::_year_to_rewrite(int year)
{
    const CachedYear& cached = year_as_stored(year);
    // The cached table of a failed year is empty, and rewriting from it would wipe out the records
    // in the file.
    if (cached.failure)
        throw Error(*cached.failure);
    return cached.table;
}

void DataManager::_set_standard_columns(const Table& df)
{
    if (df.empty() || !_standard_columns.isEmpty())
        return;
    // Left out here, a record column would be dropped from every other year at its next rewrite.
    column_types = df.schema();
    // Each missing column goes in at its place in the schema. Position i always exists, since the
    // i columns before it are present by then.
    for (size_t i = 0; i < DATA_BT_SCHEMA.size(); ++i) {
        if (!df.has_column(DATA_BT_SCHEMA[i].name))
            column_types.insert(column_types.begin() + std::ptrdiff_t(i), DATA_BT_SCHEMA[i]);
    }
    column_names = _standard_columns = names_of(column_types);
}

Table DataManager::_align_columns(const Table& df) const
{
    return _standard_columns.isEmpty() || df.empty() ? df : df.reshaped(_standard_columns);
}

void DataManager::write_year(int year, const Table& table)
{
    const QString path = year_file(data_dir, year);
    // The write comes first: if it throws, the cache still holds the earlier entry. The stamp
    // below is taken after it, so the next check does not take this write for a change from
    // outside.
    write_feather(path, table);
    _cache({year, table, platform::file_stamp(path), {}});
}

void DataManager::insert_row(const Table& new_row)
{
    current_df = current_df.empty() ? new_row : newest_first(new_row.appended(current_df));
}

bool DataManager::add_data(const Record& new_row)
{
    return !column_names.isEmpty() && attempt("添加数据失败: ", [&] {
        Record record = {{"ID", id_generator.generate()}};
        record.insert(record.end(), new_row.begin(), new_row.end());
        const Table row = _align_columns(Table::from_record(record));
        const int year = _get_row_year(record);
        // Joined before the save, so that a failure to join leaves the file untouched; current_df
        // takes the result once the save is through.
        const Table shown = stacked(row, current_df);
        _save_to_file(stacked(row, _year_to_rewrite(year)), year);
        current_df = shown;
        current_year = QString::number(year);
    });
}

bool DataManager::delete_by_ids(const std::vector<qint64>& ids)
{
    return !current_df.empty() && !ids.empty() && attempt("删除数据失败: ", [&] {
        // The loop runs over a copy because reloading and saving change all_data.
        for (const CachedYear& cached : std::vector(all_data)) {
            const bool held_some = rows_with_ids(cached.table, ids).any();
            // A year is skipped only if its cached rows hold none of the IDs and its file is
            // unchanged. A changed file may have gained one of them.
            if (!held_some && cached.stamp == platform::file_stamp(year_file(data_dir, cached.year)))
                continue;
            // A year that has become unreadable is in the way only if it held one of the records.
            const Table stored = held_some ? _year_to_rewrite(cached.year) : reload_year_data(cached.year);
            // The IDs are looked up again in the fresh table, since the file may have lost them
            // since it was cached.
            const Mask doomed = rows_with_ids(stored, ids);
            if (!doomed.any())
                continue;
            const Table kept = stored.filter(~doomed);
            _save_to_file(kept.empty() ? Table(column_types) : kept, cached.year);
            // Year by year, so that after a failure the shown records are still those in the files.
            current_df = without_ids(current_df, stored.filter(doomed).integers("ID"));
        }
        // Takes away the shown rows whose IDs no searched year held any more.
        current_df = without_ids(current_df, ids);
    });
}

bool DataManager::clear_all_data()
{
    return !column_names.isEmpty() && attempt("清空数据失败: ", [&] {
        current_df = Table(column_types);
        // Goes by the years on disk, cached or not. Their files stay, with columns but no rows.
        for (const int year : get_all_years())
            _save_to_file(current_df, year);
        all_data.clear();
        id_generator._recover();
    });
}

Table DataManager::filter_by_date(const Table& df, const QString& start_date, const QString& end_date,
                                  const std::optional<QString>& date_col)
{
    QDate first, last;
    const auto read_bounds = [&] {
        first = require_date(start_date);
        last = require_date(end_date);
    };
    if (df.empty() || !attempt("日期格式错误: ", read_bounds))
        return df;

    const auto column = first_column(df, date_col ? QStringList{*date_col} : QStringList{"日期", "创建时间"});
    if (!column) {
        print_line(date_col ? "列 '" + *date_col + "' 不存在" : "未找到日期列");
        return df;
    }

    Table result = df;
    // The second step runs only if the first succeeds, and the shown rows and their label change
    // only if both do.
    if (attempt("日期转换失败: ", [&] { result = with_dates(df, *column); })
        && attempt("日期过滤失败: ", [&] { result = result.filter(result.between(*column, first, last)); })) {
        current_df = result;
        current_year = start_date + '~' + end_date;
    }
    return result;
}

int DataManager::get_year_count()
{
    return int(get_all_years().size());
}

std::optional<int> DataManager::_get_year_from_date(const Value& date_val)
{
    if (const auto* date = std::get_if<QDate>(&date_val))
        return date->year();
    if (const auto* time = std::get_if<QDateTime>(&date_val))
        return time->date().year();
    const auto* text = std::get_if<QString>(&date_val);
    if (!text)
        return std::nullopt;

    const QString separators = "-/.";
    const auto* separator = std::ranges::find_if(separators, [&](QChar c) { return text->contains(c); });
    // The text before the separator is the year, or the first four characters if there is none:
    // "2024/3/5" and "20240305" both give 2024.
    const auto year = parse_integer(separator != separators.end() ? text->section(*separator, 0, 0)
                                                                  : first_characters(*text, 4));
    // The upper limit guards the narrowing to int. A hyphen counts as a separator, so no minus
    // sign gets as far as parse_integer.
    return year && *year <= std::numeric_limits<int>::max() ? std::optional(int(*year)) : std::nullopt;
}

int DataManager::_get_row_year(const Record& row_data)
{
    // A record whose date is missing or unreadable belongs to the current year, as does one with
    // year 0.
    const int year = _get_year_from_date(field(row_data, "日期")).value_or(0);
    return year != 0 ? year : QDate::currentDate().year();
}
