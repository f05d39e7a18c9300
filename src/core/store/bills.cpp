#include "core/store/bills.h"

#include "core/config.h"
#include "core/store/list_file.h"
#include "support/atomic_file.h"
#include "support/console.h"
#include "support/error.h"
#include "support/feather.h"
#include "support/text.h"

#include <QFileInfo>

#include <set>

namespace {

const QString OUT_OF_DATE = "所选记录与文件中同一 ID 的记录不一致，请重新查询后再试。";
/// The form still holds the bill as it was when its row was clicked, so querying again alone does not help.
const QString CHANGED_BEFORE_MODIFY =
    "所选记录与文件中同一 ID 的记录不一致，请重新查询并重新选中该记录后再修改。";

/// The year's records, with the record columns in their proper types. A file that cannot be read or holds
/// something else is an Error, so that nothing is written over it.
Table stored_year(const DataManager& store, int year)
{
    const QString path = year_file(store.data_dir, year);
    const Table table = read_or_empty(path);
    if (table.empty())
        return Table(DATA_BT_SCHEMA);
    return with_error_prefix(QFileInfo(path).fileName() + "：", [&] { return table.cast(DATA_BT_SCHEMA); });
}

void show_on_top(DataManager& store, const Table& records)
{
    store.insert_row(store._align_columns(records));
}

/// Once a year file is written the change has happened, and a failure to add it to the shown records must
/// not report it as undone: the shown records are then read again from the files.
template <typename Action>
void show_written(DataManager& store, Action bring_in_step)
{
    try {
        bring_in_step();
    } catch (const std::exception& error) {
        print_line(error_text(error), stderr);
        store.reload_data();
    }
}

/// Whether a year file holds any of the IDs. Each file's IDs are read once, however many IDs are asked for.
bool is_any_stored_anywhere(const DataManager& store, const std::vector<qint64>& ids)
{
    if (ids.empty())
        return false;
    return std::ranges::any_of(get_all_years(), [&](int year) {
        try {
            return read_feather_column(year_file(store.data_dir, year), "ID").is_in("ID", ids).any();
        } catch (const Error&) {
            return false; // an unreadable year must not block changes to the others
        }
    });
}

/// Fails unless every stored row with the ID of one of the `known` records is one of them. After a restore,
/// or the work of another running copy, an ID on the screen can belong to a bill that the user has not seen.
void require_unchanged(const Table& stored, const Table& known, const QString& refusal = OUT_OF_DATE)
{
    if (stored.empty())
        return;
    const auto comparable = [](const Table& records) {
        return records.reshaped(DATA_BT).cast(DATA_BT_SCHEMA).as_texts();
    };
    const Table same_ids = stored.filter(stored.is_in("ID", known.integers("ID")));
    if (comparable(same_ids).found_in(comparable(known)).count() < same_ids.row_count())
        throw Error(refusal);
}

/// The rows of the table with one of the IDs; none if it has no IDs.
Table held_rows(const Table& table, const std::vector<qint64>& ids)
{
    if (table.empty() || !table.has_column("ID"))
        return {};
    return table.filter(table.is_in("ID", ids));
}

/// Undoes a write of `year`. If that fails too the record stands in two years, which loses nothing.
void take_back(DataManager& store, int year, const std::optional<Table>& before)
{
    if (before)
        return store.write_year(year, *before);
    remove_path(year_file(store.data_dir, year));
    store.reload_year_data(year);
}

/// The IDs of the records that the shown years hold now, each as it is among the records. Fails if a year
/// holds one of the IDs for another bill, or cannot be read while it held one of them.
std::set<qint64> ids_stored_as_shown(DataManager& store, const Table& records)
{
    const std::vector<qint64> ids = records.integers("ID");
    std::set<qint64> stored;
    std::vector<int> years;
    std::ranges::transform(store.all_data, std::back_inserter(years), &DataManager::CachedYear::year);
    for (const int year : years) {
        const Table shown = store.load_year_data(year); // before it is read again
        const DataManager::CachedYear& now = store.year_as_stored(year);
        if (now.failure) {
            // A year that has become unreadable is in the way only if it held one of the records.
            if (!held_rows(shown, ids).empty())
                throw Error(*now.failure);
            continue;
        }
        // The year is searched once: it may hold a million bills.
        const Table same_ids = held_rows(now.table, ids);
        if (same_ids.empty())
            continue;
        require_unchanged(same_ids, records);
        std::ranges::copy(same_ids.integers("ID"), std::inserter(stored, stored.end()));
    }
    return stored;
}

} // namespace

Bill Bill::from_record(const Record& record)
{
    const auto text = [&](const QString& name) { return to_text(field(record, name)); };
    return {text("票据名称"),
            text("出票单位"),
            parse_date(text("日期").left(10)).value_or(QDate()),
            parse_integer(text("金额")).value_or(0),
            text("付款单位"),
            text("收款单位"),
            text("用途"),
            text("备注")};
}

Row Bill::fields() const
{
    return {
        null_if_empty(type),    null_if_empty(drawer), date, fen, null_if_empty(payer), null_if_empty(payee),
        null_if_empty(purpose), null_if_empty(remark)};
}

bool Bill::is_stored_as(const Record& record) const
{
    return std::ranges::equal(fields(), BILL_FIELDS, {}, {},
                              [&](const QString& name) { return field(record, name); });
}

Table Bill::with_id(qint64 id) const
{
    Row row = fields();
    row.insert(row.begin(), id);
    return Table(DATA_BT_SCHEMA, {row});
}

bool _t1_check_duplicate(const Table& records, const Bill& bill, std::optional<qint64> exclude_id)
{
    if (records.empty())
        return false;
    const Table same_key = records.filter(
        records.equal_to({"金额", "日期", "票据名称"}, {bill.fen, bill.date, null_if_empty(bill.type)}));
    const Table equal = same_key.filter(same_key.equal_to(BILL_FIELDS, bill.fields()));
    if (!exclude_id)
        return !equal.empty();
    return std::ranges::any_of(equal.integers("ID"), [&](qint64 id) { return id != *exclude_id; });
}

bool save_bill(DataManager& store, const Bill& bill)
{
    const Table stored = stored_year(store, bill.date.year());
    if (_t1_check_duplicate(stored, bill))
        return false;
    const Table record = bill.with_id(IDGenerator(store.data_dir).generate());
    store.write_year(bill.date.year(), stored.appended_by_name(record));
    show_written(store, [&] { show_on_top(store, record); });
    return true;
}

bool modify_bill(DataManager& store, const Table& original, const Bill& bill)
{
    const qint64 id = original.integers("ID").at(0);
    const int old_year = DataManager::_get_row_year(original.record(0));
    const int new_year = bill.date.year();
    const bool moves = new_year != old_year;
    const Table record = bill.with_id(id);
    const Table source = stored_year(store, old_year);
    const Table target = moves ? stored_year(store, new_year) : source;

    require_unchanged(source, original, CHANGED_BEFORE_MODIFY);
    if (moves) // it is there already if the same move was once cut off
        require_unchanged(target, record, CHANGED_BEFORE_MODIFY);
    else if (_t1_check_duplicate(source, bill, id))
        return false;
    const Table rest = without_ids(source, {id});
    const bool was_stored = rest.row_count() < source.row_count();
    if (!was_stored && is_any_stored_anywhere(store, {id}))
        throw Error(CHANGED_BEFORE_MODIFY);
    if (!was_stored) // deleted since it was shown, and about to come back under its old ID
        IDGenerator(store.data_dir).update_max(id);

    // The new year first: whenever the program stops, the record is in at least one file.
    const bool year_existed = QFileInfo::exists(year_file(store.data_dir, new_year));
    store.write_year(new_year, (moves ? without_ids(target, {id}) : rest).appended_by_name(record));
    try {
        if (moves && was_stored)
            store.write_year(old_year, rest);
    } catch (const std::exception&) {
        take_back(store, new_year, year_existed ? std::optional(target) : std::nullopt);
        throw;
    }

    show_written(store, [&] {
        const Table others = without_ids(store.current_df, {id});
        store.current_df =
            others.empty() ? store._align_columns(record) : store._align_columns(record).appended(others);
    });
    return true;
}

std::optional<int> delete_bills(DataManager& store, const Table& records)
{
    const std::vector<qint64> ids = records.integers("ID");
    const std::set<qint64> stored = ids_stored_as_shown(store, records);
    std::vector<qint64> missing;
    std::ranges::copy_if(ids, std::back_inserter(missing), [&](qint64 id) { return !stored.contains(id); });
    if (is_any_stored_anywhere(store, missing)) // moved to a year that is not shown, by another running copy
        throw Error(OUT_OF_DATE);
    if (!store.delete_by_ids(ids))
        return std::nullopt;
    return int(stored.size());
}

void require_stored_as_shown(DataManager& store, const Table& records)
{
    const std::set<qint64> stored = ids_stored_as_shown(store, records);
    if (std::ranges::any_of(records.integers("ID"), [&](qint64 id) { return !stored.contains(id); }))
        throw Error(OUT_OF_DATE);
}

int import_bills(DataManager& store, const Table& rows)
{
    std::set<int> years;
    const int date_column = rows.column_index("日期");
    for (int row = 0; row < rows.row_count(); ++row)
        years.insert(std::get<QDate>(rows.value(row, date_column)).year());

    // Every year is read before any is written, so that an unreadable one stops the import as a whole.
    struct Addition {
        int year;
        Table stored;
        Table rows;
    };
    std::vector<Addition> additions;
    for (const int year : years) {
        const Table stored = stored_year(store, year).select(DATA_BT);
        const Table of_year = rows.filter(rows.between("日期", QDate(year, 1, 1), QDate(year, 12, 31)));
        if (const Table fresh = of_year.filter(~of_year.found_in(stored.select(BILL_FIELDS))); !fresh.empty())
            additions.push_back({year, stored, fresh});
    }

    IDGenerator generator(store.data_dir);
    int total = 0;
    for (const auto& [year, stored, fresh] : additions) {
        const std::vector<qint64> ids = generator.generate(fresh.row_count());
        const Table records = fresh.with_column(DATA_BT_SCHEMA.front(), {ids.begin(), ids.end()})
                                  .select(DATA_BT)
                                  .sorted({"ID"}, Order::Descending);
        store.write_year(year, records.appended(stored).sorted({"ID"}, Order::Descending));
        show_on_top(store, records);
        total += records.row_count();
    }
    return total;
}

void remember_parties(const Bill& bill)
{
    if (!bill.drawer.isEmpty())
        add_new_zf({"单位名称"}, {bill.drawer}, CP_DW_FILE);
    // As the bank page stores a unit, so that typing it there finds it stored. The bill keeps its text.
    const auto remember_unit = [](const QString& unit, const QString& path) {
        QStringList parts = split_into(unit, '|', YH_XX_BT.size());
        for (QString& part : parts)
            part = part.trimmed();
        if (!parts.front().isEmpty())
            add_new_zf(YH_XX_BT, parts, path);
    };
    remember_unit(bill.payer, FK_DW_FILE);
    remember_unit(bill.payee, SK_DW_FILE);
}
