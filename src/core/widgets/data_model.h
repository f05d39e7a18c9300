#pragma once

#include "support/table.h"

#include <QAbstractTableModel>

#include <map>

/// A table behind a view. Columns are shown as amounts or dates by keywords in their names. Every row
/// number here is the view's, which reverse display turns upside down.
class MyModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        AmountCentsRole = Qt::UserRole + 1, ///< the fen of a cell in an amount column
        RawDataRole,                        ///< the stored value
    };

    /// The step that a column's sort cycle has reached, named for the order that the next click gives.
    enum class SortState { Asc, Desc };

    using Alignments = std::vector<Qt::Alignment>;

    explicit MyModel(const Table& data = {}, Alignments alignment_override = {});

    int rowCount(const QModelIndex& = {}) const override { return _data.row_count(); }
    int columnCount(const QModelIndex& = {}) const override { return _data.column_count(); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Each call on a column gives the next of: descending, ascending, the given order. `order` is ignored.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// In the current sort order; reverse display does not affect it.
    const Table& table() const { return _data; }
    std::optional<qint64> get_id_at_row(int row) const;
    /// The stored values or the display texts; empty for a row that is not there.
    Record get_row_data(int row, bool raw = false) const;
    /// The same without the column names.
    Row get_row_values(int row, bool raw = false) const;
    /// Where the view's row stands in the table as it was given, which stays with its record through sorts.
    qint64 given_row(int row) const { return _positions[size_t(_get_actual_row(row))]; }
    /// Column -1 and no state while nothing is sorted.
    std::pair<int, std::optional<SortState>> get_sort_state() const { return {_sort_column, _sort_state}; }

    /// Replaces the table, converting its amount and date columns. If that fails nothing changes.
    void update_data(const Table& new_data);
    void set_reverse_display(bool reverse);
    /// Changes one cell of the first row that has `row_id` in its first column.
    bool update_cell_by_id(const Value& row_id, const QString& col_name, const Value& new_value);

    static bool _is_amount_column(const QString& col_name);
    static bool _is_date_column(const QString& col_name);
    static QString _format_display_value(const Value& value, const QString& col_name);
    static Qt::Alignment _get_alignment(const QString& col_name);

private:
    int _get_actual_row(int row) const { return _reverse_display ? rowCount() - 1 - row : row; }
    void _apply_sort(int column, bool ascending);
    /// Moves every persistent index to the row that its record has come to. `before` is `_positions` as it
    /// was before the table was reordered.
    void _follow_records(const std::vector<qint64>& before);
    Table _get_pinyin_sorted(const Table& df, const QString& col_name, Order order);

    Table _data;
    Table _original_data; ///< in the order in which it was given
    /// For each row of `_data`, its row in `_original_data`; so that a selection can follow its record.
    std::vector<qint64> _positions;
    std::map<std::pair<QString, Order>, Table> _pinyin_cache;
    bool _reverse_display = false;
    std::optional<SortState> _sort_state;
    int _sort_column = -1;
    Alignments _alignment_override;
};
