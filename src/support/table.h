#pragma once

#include "support/mask.h"
#include "support/value.h"

#include <QStringList>

#include <chrono>
#include <memory>

namespace arrow {
class RecordBatch;
}

enum class ColumnType {
    Untyped, ///< Arrow's null type: every cell is null
    Integer, ///< 64 bits, signed
    Number,  ///< any other number
    Text,
    Date,
    DateTime,
    Other,
};

struct Column {
    QString name;
    ColumnType type;

    bool operator==(const Column&) const = default;
};
using Schema = std::vector<Column>;

Schema text_schema(const QStringList& names);
QStringList names_of(const Schema& schema);

/// Nulls come first in ascending order and last in descending order.
enum class Order { Ascending, Descending };

/// Named, typed columns. An immutable value over Arrow's arrays: a copy is free, and every change gives a
/// new table. Naming a column that the table lacks is an Error.
class Table {
public:
    /// No columns and no rows.
    Table();
    explicit Table(const Schema& schema, const std::vector<Row>& rows = {});
    explicit Table(std::shared_ptr<arrow::RecordBatch> batch);

    /// One row, each column typed by its value.
    static Table from_record(const Record& record);
    /// One below the other. Names, order and types must agree, but an untyped column fits any type.
    static Table concat(const std::vector<Table>& tables);

    int row_count() const;
    int column_count() const;
    bool empty() const { return row_count() == 0; }
    Schema schema() const;
    QStringList column_names() const { return names_of(schema()); }
    QString column_name(int column) const;
    bool has_column(const QString& name) const;
    int column_index(const QString& name) const;
    ColumnType type(const QString& name) const;
    const arrow::RecordBatch& batch() const { return *_batch; }
    bool operator==(const Table& other) const;

    Value value(int row, int column) const;
    Value value(int row, const QString& name) const { return value(row, column_index(name)); }
    Row row(int row) const;
    Record record(int row) const;
    /// The column in text form, a null as the empty text.
    QStringList texts(const QString& name) const;
    /// The column as whole numbers, without its nulls.
    std::vector<qint64> integers(const QString& name) const;

    Table select(const QStringList& names) const;
    /// Like select, but a column that the table lacks comes out untyped.
    Table reshaped(const QStringList& names) const;
    Table without(const QString& name) const;
    /// Replaces the column of that name in its place, or adds it at the end.
    Table with_column(const Column& column, const std::vector<Value>& values) const;
    Table with_value(const Mask& rows, const QString& name, const Value& value) const;
    Table with_value(int row, const QString& name, const Value& value) const;
    /// Converts one column, or each of several. A cell that does not convert is an Error.
    Table cast(const Column& column) const;
    Table cast(const Schema& columns) const;
    /// Every column as text, with the empty text for a null.
    Table as_texts() const;

    Table filter(const Mask& rows) const;
    /// Stable; texts compare by code point.
    Table sorted(const QStringList& names, Order order) const;
    Table appended(const Table& below) const { return concat({*this, below}); }
    Table appended(const Row& row) const { return appended(Table(schema(), {row})); }
    /// Joins by column name: this table's columns, then those that only `below` has.
    Table appended_by_name(const Table& below) const;

    /// Rows that hold exactly these values. A null equals only a null.
    Mask equal_to(const QStringList& names, const Row& values) const;
    /// Both ends included. A null is never between them.
    Mask between(const QString& name, const Value& low, const Value& high) const;
    Mask is_in(const QString& name, const std::vector<qint64>& numbers) const;
    /// Cells that contain the text, every character standing for itself. Case counts.
    Mask containing(const QString& name, const QString& text) const;
    /// Cells that contain a match of the regular expression (RE2). Running out of patience is an Error.
    Mask matching(const QString& name, const QString& pattern,
                  std::chrono::milliseconds patience = std::chrono::seconds(5)) const;
    /// Rows that equal some row of `other`, which has the same columns.
    Mask found_in(const Table& other) const;
    /// Every copy of a row that occurs more than once.
    Mask repeated() const;
    /// The first copy of each row.
    Mask first_copies() const;
    /// The last copy of each row.
    Mask last_copies() const;

private:
    std::shared_ptr<arrow::RecordBatch> _batch;
};

/// Fails with an Error unless Table::matching takes the pattern.
void check_pattern(const QString& pattern);
