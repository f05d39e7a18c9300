/*
 * Shows a table with amounts and dates formatted by column name, and lets a view sort it. `_data`
 * holds the rows in their sorted order and `_original_data` in the order given, while `_positions`
 * tells for each row of `_data` where it stands in `_original_data`; a sort must keep the three in
 * step. A view's row goes through `_get_actual_row` before it is used on `_data`. The pinyin cache
 * holds whole sorted tables, so a change to the data has to clear it.
 */
#include "core/widgets/data_model.h"

#include "core/utilities/money.h"
#include "support/console.h"
#include "support/error.h"
#include "support/pinyin.h"
#include "support/text.h"

#include <numeric>

namespace {

const QStringList AMOUNT_KEYWORDS = {"金额", "收入", "支出", "余额"};
const QStringList DATE_KEYWORDS = {"日期", "创建"};
constexpr int DATE_LENGTH = 10;
// Travels with the rows through a sort and is removed afterwards, so no table shown here may have
// a column of this name.
const QString POSITION_COLUMN = "__position";

bool contains_any(const QString& text, const QStringList& keywords)
{
    return std::ranges::any_of(keywords, [&](const QString& keyword) { return text.contains(keyword); });
}

QVariant to_variant(const Value& value)
{
    return std::visit(
        []<typename T>(const T& content) {
            if constexpr (std::is_same_v<T, Null>)
                return QVariant();
            else
                return QVariant(content);
        },
        value);
}

std::vector<qint64> given_order(const Table& table)
{
    std::vector<qint64> positions(size_t(table.row_count()));
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

Table with_positions(const Table& table, const std::vector<qint64>& positions)
{
    return table.with_column({POSITION_COLUMN, ColumnType::Integer}, {positions.begin(), positions.end()});
}

/// Nothing if no row has the key.
std::optional<Table> with_cell(const Table& table, const Value& key, const QString& column,
                               const Value& value)
{
    // The first column is the key, and only the first match changes. Keys must be unique: among
    // duplicates, the first in the sorted table may be another record than the first in the
    // original.
    const auto row = table.equal_to({table.column_name(0)}, {key}).first();
    return row ? std::optional(table.with_value(*row, column, value)) : std::nullopt;
}

} // namespace

MyModel::MyModel(const Table& data, Alignments alignment_override)
    : _data(data), _original_data(data), _positions(given_order(data)),
      _alignment_override(std::move(alignment_override))
{
}

bool MyModel::_is_amount_column(const QString& col_name)
{
    return contains_any(col_name, AMOUNT_KEYWORDS);
}

bool MyModel::_is_date_column(const QString& col_name)
{
    return contains_any(col_name, DATE_KEYWORDS);
}

QString MyModel::_format_display_value(const Value& value, const QString& col_name)
{
    // An integer in an amount column is fen: 123456 under 金额 shows 1,234.56. An amount held as
    // text is shown as it is.
    if (const auto* fen = std::get_if<qint64>(&value); fen && _is_amount_column(col_name))
        return format_fen(*fen);
    // Only texts and date-times are shortened: the text 2024-05-06 12:30:00 under 日期 shows
    // 2024-05-06. Whoever needs the rest must ask for RawDataRole.
    const bool may_hold_time =
        std::holds_alternative<QString>(value) || std::holds_alternative<QDateTime>(value);
    return may_hold_time && _is_date_column(col_name) ? first_characters(to_text(value), DATE_LENGTH)
                                                      : to_text(value);
}

Qt::Alignment MyModel::_get_alignment(const QString& col_name)
{
    if (_is_amount_column(col_name))
        return Qt::AlignRight | Qt::AlignVCenter;
    return _is_date_column(col_name) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant MyModel::data(const QModelIndex& index, int role) const
{
    const int column = index.column();
    if (!index.isValid() || index.row() >= rowCount() || column >= columnCount())
        return {};
    // Read on demand, so that the roles that need no cell, which views ask for often, cost no
    // access to the table.
    const auto value = [&] { return _data.value(_get_actual_row(index.row()), column); };

    switch (role) {
    case AmountCentsRole:
        // Anything but whole fen gives an invalid QVariant, which a caller can tell from an amount
        // of zero.
        if (_is_amount_column(_data.column_name(column)) && std::holds_alternative<qint64>(value()))
            return to_variant(value());
        return {};
    case RawDataRole:
        return to_variant(value());
    case Qt::DisplayRole:
        return _format_display_value(value(), _data.column_name(column));
    // An override may be shorter than the table: the columns beyond it are aligned by name.
    case Qt::TextAlignmentRole:
        return int(size_t(column) < _alignment_override.size() ? _alignment_override[size_t(column)]
                                                               : _get_alignment(_data.column_name(column)));
    default:
        return {};
    }
}

QVariant MyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const bool is_column = orientation == Qt::Horizontal && section >= 0 && section < columnCount();
    // The column name goes out unchanged, because the templates page uses it to find the clicked
    // column again. Rows are numbered from 1 as they are shown, whatever the sort.
    return is_column ? _data.column_name(section) : QString::number(section + 1);
}

std::optional<qint64> MyModel::get_id_at_row(int row) const
{
    if (row < 0 || row >= rowCount() || !_data.has_column("ID"))
        return std::nullopt;
    // Read through its text, so that an ID column may hold text as well as integers.
    return parse_integer(to_text(_data.value(_get_actual_row(row), "ID")));
}

Record MyModel::get_row_data(int row, bool raw) const
{
    if (row < 0 || row >= rowCount())
        return {};
    Record record = _data.record(_get_actual_row(row));
    // Formatting turns every value into text, amounts included, so the fen are found only in the
    // raw record.
    if (!raw) {
        for (auto& [name, value] : record)
            value = _format_display_value(value, name);
    }
    return record;
}

Row MyModel::get_row_values(int row, bool raw) const
{
    Row values;
    for (const auto& cell : get_row_data(row, raw))
        values.push_back(cell.second);
    return values;
}

void MyModel::update_data(const Table& new_data)
{
    // The casts are done before the reset begins, so that one that throws leaves the model as it
    // was. A date-time column keeps its type, since a plain date would lose the time.
    Table converted = new_data;
    for (const auto& [name, type] : new_data.schema()) {
        if (_is_amount_column(name))
            converted = converted.cast({name, ColumnType::Integer});
        else if (_is_date_column(name) && type != ColumnType::DateTime)
            converted = converted.cast({name, ColumnType::Date});
    }

    beginResetModel();
    _data = _original_data = converted;
    _positions = given_order(converted);
    _pinyin_cache.clear();
    _sort_state.reset();
    _sort_column = -1;
    endResetModel();
}

void MyModel::set_reverse_display(bool reverse)
{
    // No row of the data moves; the signal makes the views read the rows again.
    _reverse_display = reverse;
    Q_EMIT layoutChanged();
}

bool MyModel::update_cell_by_id(const Value& row_id, const QString& col_name, const Value& new_value)
{
    if (_data.empty() || !_data.has_column(col_name))
        return false;
    try {
        const std::optional<Table> changed = with_cell(_data, row_id, col_name, new_value);
        if (!changed)
            return false;
        // The original gets the value too, or a return to the given order would bring the old one
        // back. The changed row keeps its place even if the table is sorted by this column.
        _original_data = with_cell(_original_data, row_id, col_name, new_value).value_or(_original_data);
        _data = *changed;
    } catch (const std::exception& error) {
        print_line("更新失败: " + error_text(error));
        return false;
    }
    _pinyin_cache.clear();
    Q_EMIT layoutChanged();
    return true;
}

// The order that Qt passes is ignored, as the model keeps its own cycle: two calls for the same
// column sort it, once each way, and the third restores the given order.
void MyModel::sort(int column, Qt::SortOrder)
{
    if (_data.empty() || column < 0 || column >= columnCount())
        return;
    // With the hint the views keep a selection by its rows: without it, one persistent index for each
    // selected cell, which a block of many rows makes slow to move and to paint.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Another column starts the cycle afresh.
    if (std::exchange(_sort_column, column) != column)
        _sort_state.reset();

    // A copy, because the sort overwrites the positions and `_follow_records` needs both the old
    // and the new.
    const std::vector<qint64> before = _positions;
    if (_sort_state == SortState::Desc) {
        _sort_state.reset();
        _sort_column = -1;
        _data = _original_data;
        _positions = given_order(_original_data);
        _pinyin_cache.clear();
    } else {
        _sort_state = _sort_state ? SortState::Desc : SortState::Asc;
        _apply_sort(column, _sort_state == SortState::Desc);
    }
    // Persistent indexes have to move between the two layout signals. Left alone, a selection
    // would keep its row numbers and cover other records.
    _follow_records(before);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void MyModel::_apply_sort(int column, bool ascending)
{
    const QString name = _data.column_name(column);
    const Order order = ascending ? Order::Ascending : Order::Descending;
    try {
        const bool by_pinyin = _data.type(name) == ColumnType::Text || _data.type(name) == ColumnType::Other;
        // A cached pinyin order holds the positions that it gave the rows when it was made.
        const auto pinyin_sorted = [&] {
            if (_pinyin_cache.contains({name, order}))
                return _get_pinyin_sorted(_original_data, name, order);
            return _get_pinyin_sorted(with_positions(_original_data, given_order(_original_data)), name,
                                      order);
        };
        // The pinyin order starts from the original rows and the other one from the current rows,
        // so each carries the positions that belong to its start.
        const Table sorted =
            by_pinyin ? pinyin_sorted() : with_positions(_data, _positions).sorted({name}, order);
        _positions = sorted.integers(POSITION_COLUMN);
        _data = sorted.without(POSITION_COLUMN);
    } catch (const std::exception& error) {
        print_line(error_text(error), stderr); // the caller is Qt's header, which no exception may cross
    }
}

void MyModel::_follow_records(const std::vector<qint64>& before)
{
    std::vector<int> now(_positions.size());
    // Inverts `_positions`: with {2, 0, 1}, the record given first is now in row 1.
    for (size_t row = 0; row < _positions.size(); ++row)
        now[size_t(_positions[row])] = int(row);

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        // Goes from the old row in the view to the record's place in the original, and from there
        // to its new row. `_get_actual_row` serves both ways, from view to data and back.
        const int row = now[size_t(before[size_t(_get_actual_row(index.row()))])];
        to += createIndex(_get_actual_row(row), index.column());
    }
    changePersistentIndexList(from, to);
}

Table MyModel::_get_pinyin_sorted(const Table& df, const QString& col_name, Order order)
{
    // The key names the column and the order but not the table, so an entry kept after a change
    // would bring back old rows.
    if (const auto cached = _pinyin_cache.find({col_name, order}); cached != _pinyin_cache.end())
        return cached->second;

    const QString key_column = "__pinyin_sort_key";
    const int column = df.column_index(col_name);
    std::vector<Value> keys;
    keys.reserve(size_t(df.row_count()));
    for (int row = 0; row < df.row_count(); ++row) {
        const Value cell = df.value(row, column);
        // A null stays null, so that the sort can tell it from an empty text.
        keys.push_back(is_null(cell) ? cell : plain_pinyin(to_text(cell)));
    }
    return _pinyin_cache[{col_name, order}] = df.with_column({key_column, ColumnType::Text}, keys)
                                                  .sorted({key_column}, order)
                                                  .without(key_column);
}
