/*
 * Holds a table of typed columns in an Arrow record batch and translates between its cells and the
 * program's own Value type. Cells enter through append, which insists on a matching type, and
 * leave through value_at. Queries run an Arrow kernel and bring its answers back as a Mask, which
 * filter then turns into a smaller table. Changes build new column arrays and wrap them in a new
 * batch, so tables can share columns that did not change. Comparisons of whole rows work on byte
 * keys made from the text form of the cells.
 */
#include "support/table.h"

#include "support/arrow_result.h"
#include "support/text.h"

#include <QDeadlineTimer>

#include <arrow/api.h>
#include <arrow/compute/api.h>
#include <arrow/compute/initialize.h>

#include <unordered_map>
#include <unordered_set>

namespace compute = arrow::compute;

// Initialises Arrow's compute kernels on the first call. The static keeps the status, so after a
// failure each later call hands the same failed status to check again.
void load_kernels()
{
    static const arrow::Status loaded = compute::Initialize();
    check(loaded);
}

namespace {

using ArrayPtr = std::shared_ptr<arrow::Array>;
using TypePtr = std::shared_ptr<arrow::DataType>;

// Shifts between Qt's Julian days and Arrow's date32, which counts days from 1970-01-01. The day
// after that is Julian day 2440589 and is stored as 1.
constexpr qint64 JULIAN_DAY_OF_1970 = 2'440'588;

// Other has no single Arrow type, so it shares the null type with Untyped. A column built for
// either can hold nothing but nulls, since append refuses other values.
TypePtr arrow_type(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return arrow::int64();
    case ColumnType::Number:
        return arrow::float64();
    case ColumnType::Text:
        return arrow::utf8();
    case ColumnType::Date:
        return arrow::date32();
    case ColumnType::DateTime:
        return arrow::timestamp(arrow::TimeUnit::MILLI);
    default:
        return arrow::null();
    }
}

// Not an exact inverse of arrow_type: Number also covers 32-bit integers, unsigned integers and
// decimals. Code that sees Number therefore must not assume that the array is a DoubleArray.
ColumnType column_type(arrow::Type::type id)
{
    switch (id) {
    case arrow::Type::NA:
        return ColumnType::Untyped;
    case arrow::Type::INT64:
        return ColumnType::Integer;
    case arrow::Type::STRING:
        return ColumnType::Text;
    case arrow::Type::DATE32:
        return ColumnType::Date;
    case arrow::Type::TIMESTAMP:
        return ColumnType::DateTime;
    default:
        return arrow::is_numeric(id) || arrow::is_decimal(id) ? ColumnType::Number : ColumnType::Other;
    }
}

// Calls a kernel by its Arrow name. Loading the kernels here means that no caller has to remember
// to do it first.
arrow::Datum call(const std::string& function, const std::vector<arrow::Datum>& arguments,
                  const compute::FunctionOptions* options = nullptr)
{
    load_kernels();
    return unwrap(compute::CallFunction(function, arguments, options));
}

ArrayPtr cast_array(const ArrayPtr& array, const TypePtr& type)
{
    const auto options = compute::CastOptions::Safe(type);
    return array->type()->Equals(type) ? array : call("cast", {array}, &options).make_array();
}

// The cast is unchecked. It is valid only because append tests the ColumnType first and
// build_array makes the builder from that same type.
template <typename Builder>
Builder& as(arrow::ArrayBuilder& builder)
{
    return static_cast<Builder&>(builder);
}

// Nulls fit a column of any type; other values must match it exactly. There is no widening, so a
// qint64 offered to a Number column ends at the throw below.
arrow::Status append(arrow::ArrayBuilder& builder, ColumnType type, const Value& value)
{
    if (is_null(value))
        return builder.AppendNull();
    if (const auto* text = std::get_if<QString>(&value); text && type == ColumnType::Text) {
        const QByteArray bytes = text->toUtf8();
        return as<arrow::StringBuilder>(builder).Append(bytes.constData(), bytes.size());
    }
    if (const auto* number = std::get_if<qint64>(&value); number && type == ColumnType::Integer)
        return as<arrow::Int64Builder>(builder).Append(*number);
    if (const auto* number = std::get_if<double>(&value); number && type == ColumnType::Number)
        return as<arrow::DoubleBuilder>(builder).Append(*number);
    if (const auto* date = std::get_if<QDate>(&value); date && type == ColumnType::Date)
        return as<arrow::Date32Builder>(builder).Append(int(date->toJulianDay() - JULIAN_DAY_OF_1970));
    if (const auto* time = std::get_if<QDateTime>(&value); time && type == ColumnType::DateTime) {
        // Keeps the date and the clock reading but drops the time zone: 09:30 in any zone is
        // stored as 09:30 UTC. date_time_at reads it back as UTC, so the reading survives the
        // round trip.
        const QDateTime on_the_clock(time->date(), time->time(), Qt::UTC);
        return as<arrow::TimestampBuilder>(builder).Append(on_the_clock.toMSecsSinceEpoch());
    }
    throw Error("“" + to_text(value) + "”与列的类型不符");
}

// Asks value_at for each index once, in rising order, and stops at the first value that append
// refuses, so no partly filled array gets out.
template <typename ValueAt>
ArrayPtr build_array(ColumnType type, size_t length, ValueAt value_at)
{
    const auto builder = unwrap(arrow::MakeBuilder(arrow_type(type)));
    check(builder->Reserve(qint64(length)));
    for (size_t i = 0; i < length; ++i)
        check(append(*builder, type, value_at(i)));
    return unwrap(builder->Finish());
}

ArrayPtr build_array(ColumnType type, const std::vector<Value>& values)
{
    return build_array(type, values.size(), [&](size_t i) -> const Value& { return values[i]; });
}

/// The value as a scalar of the given column's own type.
std::shared_ptr<arrow::Scalar> scalar_for(const arrow::Array& column, const Value& value)
{
    // The value passes through an array of length one so that append checks it and cast_array then
    // fits it to the exact Arrow type. For a 32-bit integer column, whose ColumnType is Number,
    // the double 3.0 becomes a 32-bit 3, while 3.5 fails.
    return unwrap(
        cast_array(build_array(column_type(column.type_id()), {value}), column.type())->GetScalar(0));
}

QDateTime date_time_at(const arrow::TimestampArray& array, int row)
{
    // Indexed by Arrow's time unit, in the order second, milli, micro, nano.
    constexpr qint64 TICKS_PER_SECOND[] = {1, 1'000, 1'000'000, 1'000'000'000};
    constexpr qint64 FAR_BEYOND_YEAR_9999 = 1'000'000'000'000;
    const qint64 ticks = TICKS_PER_SECOND[static_cast<const arrow::TimestampType&>(*array.type()).unit()];
    // Division in C++ rounds towards zero, so a negative remainder takes one more second off to
    // round down. With milliseconds, -1500 gives -1 and remainder -500, hence -2. Fractions of a
    // second are dropped.
    const qint64 seconds = array.Value(row) / ticks - (array.Value(row) % ticks < 0 ? 1 : 0);
    // Qt counts in milliseconds, while a column in seconds may hold any 64-bit number. The clamp
    // keeps the multiplication by 1000 from overflowing.
    return QDateTime::fromSecsSinceEpoch(std::clamp(seconds, -FAR_BEYOND_YEAR_9999, FAR_BEYOND_YEAR_9999),
                                         Qt::UTC);
}

// Reads one cell without checking the row, so the caller must keep it in range. The static casts
// rely on column_type giving these cases only to the array classes named in them.
Value value_at(const arrow::Array& array, int row)
{
    if (array.IsNull(row))
        return {};
    switch (column_type(array.type_id())) {
    case ColumnType::Text: {
        const auto text = static_cast<const arrow::StringArray&>(array).GetView(row);
        // Qt drops a leading byte-order mark, and the text would no longer find its own row.
        const QString decoded = QString::fromUtf8(text.data(), int(text.size()));
        return text.starts_with("\xEF\xBB\xBF") ? QChar(QChar::ByteOrderMark) + decoded : decoded;
    }
    case ColumnType::Integer:
        return qint64(static_cast<const arrow::Int64Array&>(array).Value(row));
    case ColumnType::Date:
        return QDate::fromJulianDay(JULIAN_DAY_OF_1970
                                    + static_cast<const arrow::Date32Array&>(array).Value(row));
    case ColumnType::DateTime:
        return date_time_at(static_cast<const arrow::TimestampArray&>(array), row);
    default:
        break;
    }
    // Only other programs write the remaining types, so the slow way will do.
    const QString text = QString::fromStdString(unwrap(array.GetScalar(row))->ToString());
    // Number columns get here, doubles included. Narrow and unsigned integers come back as qint64,
    // and an unsigned value above the signed range is held at 9223372036854775807 by
    // parse_integer. Decimals are neither integer nor floating to Arrow, so they come back as
    // text.
    if (arrow::is_integer(array.type_id()))
        return parse_integer(text).value_or(0);
    return arrow::is_floating(array.type_id()) ? Value(text.toDouble()) : Value(text);
}

/// Arrow reads only two-digit months and days, so texts go through our own parser.
ArrayPtr parse_dates(const arrow::Array& texts)
{
    // Nulls stay null, and the first text that require_date rejects fails the whole column. A text
    // such as 2024-3-5 is accepted.
    return build_array(ColumnType::Date, size_t(texts.length()), [&](size_t row) {
        const Value text = value_at(texts, int(row));
        return is_null(text) ? text : Value(require_date(to_text(text)));
    });
}

// A null answer counts as false. Comparison kernels answer null for a null cell, so this is what
// keeps such rows out of the results.
Mask to_mask(const arrow::Datum& answers)
{
    const auto array = std::static_pointer_cast<arrow::BooleanArray>(answers.make_array());
    Mask mask(int(array->length()), false);
    for (int row = 0; row < mask.size(); ++row)
        mask.set(row, array->IsValid(row) && array->Value(row));
    return mask;
}

// UnsafeAppend does not check capacity, so the Reserve for the full mask has to come first.
ArrayPtr to_array(const Mask& mask)
{
    arrow::BooleanBuilder builder;
    check(builder.Reserve(mask.size()));
    for (int row = 0; row < mask.size(); ++row)
        builder.UnsafeAppend(mask[row]);
    return unwrap(builder.Finish());
}

// Names and columns run in parallel. The row count is passed separately because a table without
// columns has no array to take it from, yet may still have rows, as after selecting no names.
Table make_table(const QStringList& names, const arrow::ArrayVector& columns, int rows)
{
    arrow::FieldVector fields;
    for (int i = 0; i < names.size(); ++i)
        fields.push_back(arrow::field(names[i].toStdString(), columns[size_t(i)]->type()));
    return Table(arrow::RecordBatch::Make(arrow::schema(fields), rows, columns));
}

// The reference points into the table's own batch, so it must not outlive that batch; do not call
// this on a temporary table and keep the result.
const ArrayPtr& array_of(const Table& table, const QString& name)
{
    return table.batch().columns()[size_t(table.column_index(name))];
}

Table with_array(const Table& table, const QString& name, const ArrayPtr& array)
{
    QStringList names = table.column_names();
    arrow::ArrayVector columns = table.batch().columns();
    if (table.has_column(name)) {
        columns[size_t(table.column_index(name))] = array;
    } else {
        names += name;
        columns.push_back(array);
    }
    // In a table that had no columns, the front is the new array itself, so any length passes and
    // sets the row count. from_record relies on this for its first column.
    if (columns.front()->length() != array->length())
        throw Error("列“" + name + "”的行数与表不符");
    return make_table(names, columns, int(array->length()));
}

/// For each row, bytes that are equal exactly when the rows are.
std::vector<std::string> row_keys(const Table& table)
{
    std::vector<std::string> keys(size_t(table.row_count()));
    for (const ArrayPtr& column : table.batch().columns()) {
        const auto texts = std::static_pointer_cast<arrow::StringArray>(cast_array(column, arrow::utf8()));
        for (int row = 0; row < table.row_count(); ++row) {
            // UTF-8 never uses these two bytes.
            std::string& key = keys[size_t(row)];
            if (texts->IsValid(row))
                key.append(texts->GetView(row)) += '\xFF';
            else
                key += '\xFE';
        }
    }
    return keys;
}

/// Of the rows that are equal, the one that comes first when the rows are taken in this order.
Mask one_copy_each(const Table& table, Order order)
{
    const int count = table.row_count();
    Mask rows(count, false);
    const std::vector<std::string> keys = row_keys(table);
    // The views point into the strings of keys, so keys must stay alive and unchanged while this
    // set is in use.
    std::unordered_set<std::string_view> seen;
    for (int i = 0; i < count; ++i) {
        const int row = order == Order::Ascending ? i : count - 1 - i;
        // insert reports true only for a key not seen before. For rows A, B, A the ascending walk
        // marks rows 0 and 1, and the descending walk marks rows 2 and 1.
        rows.set(row, seen.insert(keys[size_t(row)]).second);
    }
    return rows;
}

} // namespace

Schema text_schema(const QStringList& names)
{
    Schema schema;
    for (const QString& name : names)
        schema.push_back({name, ColumnType::Text});
    return schema;
}

QStringList names_of(const Schema& schema)
{
    QStringList names;
    for (const Column& column : schema)
        names += column.name;
    return names;
}

void check_pattern(const QString& pattern)
{
    // The single row matters: matching calls the regex kernel only while there are rows left, so
    // on an empty table a bad pattern would go unnoticed.
    Table(text_schema({"text"}), {{QString()}}).matching("text", pattern);
}

Table::Table() : Table(Schema()) {}

// Turns rows into columns, reading one cell per schema column from each row. Values past the end
// of the schema are ignored, and a value of the wrong type is an error from append.
Table::Table(const Schema& schema, const std::vector<Row>& rows)
{
    arrow::ArrayVector columns;
    for (size_t i = 0; i < schema.size(); ++i)
        columns.push_back(build_array(schema[i].type, rows.size(),
                                      [&](size_t row) -> const Value& { return rows[row].at(i); }));
    *this = make_table(names_of(schema), columns, int(rows.size()));
}

Table::Table(std::shared_ptr<arrow::RecordBatch> batch) : _batch(std::move(batch)) {}

Table Table::from_record(const Record& record)
{
    // Indexed by Value's variant index, so the order must follow the variant's alternatives. The
    // assertion below catches a changed number of alternatives but not a changed order.
    constexpr ColumnType BY_ALTERNATIVE[] = {ColumnType::Untyped, ColumnType::Integer, ColumnType::Number,
                                             ColumnType::Text,    ColumnType::Date,    ColumnType::DateTime};
    static_assert(std::size(BY_ALTERNATIVE) == std::variant_size_v<Value>);
    Table table;
    // Starting from no columns, the first value makes the table one row long. A name that occurs
    // twice keeps its place and takes the later value.
    for (const auto& [name, value] : record)
        table = table.with_column({name, BY_ALTERNATIVE[value.index()]}, {value});
    return table;
}

Table Table::concat(const std::vector<Table>& tables)
{
    if (tables.size() <= 1)
        return tables.empty() ? Table() : tables.front();

    const QStringList names = tables.front().column_names();
    int rows = 0;
    for (const Table& table : tables) {
        if (table.column_names() != names)
            throw Error("列不一致：" + names.join('|') + " 与 " + table.column_names().join('|'));
        rows += table.row_count();
    }

    arrow::ArrayVector columns;
    for (int i = 0; i < names.size(); ++i) {
        arrow::ArrayVector pieces;
        // The first piece that is not of the null type decides the column's type. Pieces typed
        // null, int64, null give int64; if all are null, the column stays untyped.
        TypePtr type = arrow::null();
        for (const Table& table : tables) {
            pieces.push_back(table._batch->column(i));
            if (type->id() == arrow::Type::NA)
                type = pieces.back()->type();
        }
        for (ArrayPtr& piece : pieces) {
            // Concatenate needs equal types, so an untyped piece is replaced by as many nulls of
            // the chosen type. Any other difference is an error, even between int64 and double.
            if (piece->type_id() == arrow::Type::NA)
                piece = unwrap(arrow::MakeArrayOfNull(type, piece->length()));
            else if (!piece->type()->Equals(type))
                throw Error("列“" + names[i] + "”的类型不一致："
                            + QString::fromStdString(type->ToString() + " 与 " + piece->type()->ToString()));
        }
        columns.push_back(unwrap(arrow::Concatenate(pieces)));
    }
    return make_table(names, columns, rows);
}

int Table::row_count() const
{
    return int(_batch->num_rows());
}

int Table::column_count() const
{
    return _batch->num_columns();
}

// Several Arrow types share one ColumnType, so equal schemas do not prove equal storage. This is
// why operator== compares the batches as well.
Schema Table::schema() const
{
    Schema schema;
    for (const auto& field : _batch->schema()->fields())
        schema.push_back({QString::fromStdString(field->name()), column_type(field->type()->id())});
    return schema;
}

QString Table::column_name(int column) const
{
    return QString::fromStdString(_batch->column_name(column));
}

bool Table::has_column(const QString& name) const
{
    // GetFieldIndex gives -1 for a name that several columns share as well as for a missing one,
    // so a duplicated name counts as absent here and in column_index.
    return _batch->schema()->GetFieldIndex(name.toStdString()) >= 0;
}

int Table::column_index(const QString& name) const
{
    const int index = _batch->schema()->GetFieldIndex(name.toStdString());
    if (index < 0)
        throw Error("缺少列“" + name + "”");
    return index;
}

ColumnType Table::type(const QString& name) const
{
    return column_type(array_of(*this, name)->type_id());
}

bool Table::operator==(const Table& other) const
{
    return schema() == other.schema() && _batch->Equals(*other._batch);
}

Value Table::value(int row, int column) const
{
    // Indices count from zero, but the message counts from one: row 0 and column 2 are reported as
    // row 1 and column 3.
    if (row < 0 || row >= row_count() || column < 0 || column >= column_count())
        throw Error(QString("表中没有第 %1 行第 %2 列").arg(row + 1).arg(column + 1));
    return value_at(*_batch->column(column), row);
}

Row Table::row(int row) const
{
    Row values;
    for (int column = 0; column < column_count(); ++column)
        values.push_back(value(row, column));
    return values;
}

Record Table::record(int row) const
{
    Record values;
    for (int column = 0; column < column_count(); ++column)
        values.emplace_back(column_name(column), value(row, column));
    return values;
}

QStringList Table::texts(const QString& name) const
{
    const ArrayPtr& array = array_of(*this, name);
    QStringList texts;
    texts.reserve(row_count());
    for (int row = 0; row < row_count(); ++row)
        texts += to_text(value_at(*array, row));
    return texts;
}

std::vector<qint64> Table::integers(const QString& name) const
{
    const auto array =
        std::static_pointer_cast<arrow::Int64Array>(cast_array(array_of(*this, name), arrow::int64()));
    std::vector<qint64> numbers;
    numbers.reserve(size_t(row_count()));
    // Nulls are skipped, so the result can be shorter than the table, and its positions then no
    // longer match row numbers. A cell that is no whole number has already failed in the cast.
    for (const auto number : *array) {
        if (number)
            numbers.push_back(*number);
    }
    return numbers;
}

Table Table::select(const QStringList& names) const
{
    arrow::ArrayVector columns;
    for (const QString& name : names)
        columns.push_back(array_of(*this, name));
    return make_table(names, columns, row_count());
}

Table Table::reshaped(const QStringList& names) const
{
    arrow::ArrayVector columns;
    for (const QString& name : names)
        columns.push_back(has_column(name) ? array_of(*this, name)
                                           : std::make_shared<arrow::NullArray>(row_count()));
    return make_table(names, columns, row_count());
}

Table Table::without(const QString& name) const
{
    QStringList names = column_names();
    // A name that the table lacks removes nothing, so unlike select this gives an equal table
    // rather than an error.
    names.removeAll(name);
    return select(names);
}

Table Table::with_column(const Column& column, const std::vector<Value>& values) const
{
    return with_array(*this, column.name, build_array(column.type, values));
}

Table Table::with_value(const Mask& rows, const QString& name, const Value& value) const
{
    ArrayPtr array = array_of(*this, name);
    // An untyped column cannot hold text, so it becomes a text column of nulls first. Other values
    // that are not null are still refused for an untyped column.
    if (array->type_id() == arrow::Type::NA && std::holds_alternative<QString>(value))
        array = cast_array(array, arrow::utf8());
    // Takes the new value where the mask is true and the old cell elsewhere. A null value gives a
    // null scalar of the column's type, which clears the chosen cells.
    return with_array(*this, name,
                      call("if_else", {to_array(rows), scalar_for(*array, value), array}).make_array());
}

Table Table::with_value(int row, const QString& name, const Value& value) const
{
    Mask rows(row_count(), false);
    rows.set(row);
    return with_value(rows, name, value);
}

Table Table::cast(const Column& column) const
{
    const ColumnType from = type(column.name);
    // Compares ColumnType rather than the Arrow type, so casting a 32-bit or decimal column to
    // Number leaves its storage as it is.
    if (from == column.type)
        return *this;
    return with_error_prefix("无法转换列“" + column.name + "”：", [&] {
        const ArrayPtr& array = array_of(*this, column.name);
        const bool to_date = column.type == ColumnType::Date;
        if (to_date && (from == ColumnType::Integer || from == ColumnType::Number))
            throw Error("数字不是日期");
        return with_array(*this, column.name,
                          to_date && from == ColumnType::Text ? parse_dates(*array)
                                                              : cast_array(array, arrow_type(column.type)));
    });
}

Table Table::cast(const Schema& columns) const
{
    // Each step gives a new table, so a failure at a later column leaves this one untouched.
    Table result = *this;
    for (const Column& column : columns)
        result = result.cast(column);
    return result;
}

Table Table::as_texts() const
{
    arrow::ArrayVector columns;
    for (const ArrayPtr& column : _batch->columns())
        columns.push_back(
            call("coalesce", {cast_array(column, arrow::utf8()), arrow::MakeScalar("")}).make_array());
    return make_table(column_names(), columns, row_count());
}

Table Table::filter(const Mask& rows) const
{
    // When all rows are kept, the batch is shared and no kernel runs. The mask must have one entry
    // for each row.
    if (rows.count() == row_count())
        return *this;
    return Table(call("filter", {_batch, to_array(rows)}).record_batch());
}

Table Table::sorted(const QStringList& names, Order order) const
{
    // Whether a cell is there is sorted on first, which puts the nulls where they belong.
    const auto direction =
        order == Order::Ascending ? compute::SortOrder::Ascending : compute::SortOrder::Descending;
    arrow::ArrayVector keys;
    for (const QString& name : names) {
        const ArrayPtr& array = array_of(*this, name);
        // Arrow would put nulls last in either direction. False sorts before true, so this extra
        // key puts them first when ascending and last when descending: 3, null, 1 sorts ascending
        // to null, 1, 3.
        if (array->null_count() > 0)
            keys.push_back(call("is_valid", {array}).make_array());
        // A column of nothing but nulls cannot order any rows, so it adds no key of its own. An
        // empty table adds no keys at all and is returned below.
        if (array->null_count() < array->length())
            keys.push_back(array);
    }
    if (keys.empty())
        return *this;

    QStringList key_names;
    compute::SortOptions options;
    for (int i = 0; i < int(keys.size()); ++i) {
        key_names += QString::number(i);
        options.sort_keys.emplace_back(i, direction);
    }
    const arrow::Datum indices =
        call("sort_indices", {make_table(key_names, keys, row_count())._batch}, &options);
    const auto positions = indices.array_as<arrow::UInt64Array>();
    // The positions name each row once, so if they rise they are 0, 1, 2 and so on, and the table
    // is already in order.
    if (std::is_sorted(positions->raw_values(), positions->raw_values() + positions->length()))
        return *this;
    return Table(call("take", {_batch, indices}).record_batch());
}

Table Table::appended_by_name(const Table& below) const
{
    QStringList names = column_names() + below.column_names();
    names.removeDuplicates();
    // Columns a, b above b, c give a, b, c. The upper rows get an untyped c and the lower ones an
    // untyped a, and concat then gives those nulls the other side's type.
    return reshaped(names).appended(below.reshaped(names));
}

Mask Table::equal_to(const QStringList& names, const Row& values) const
{
    Mask rows(row_count(), true);
    // Pairs names with values up to the shorter list, so with no names all rows match. It stops
    // once no row is left, so a missing column later in the list then goes unreported.
    for (int i = 0; i < std::min(names.size(), int(values.size())) && rows.any(); ++i) {
        const ArrayPtr& array = array_of(*this, names[i]);
        const Value& value = values[size_t(i)];
        // The equal kernel answers null when either side is null, which to_mask would turn into
        // false, so nulls need their own kernel.
        if (is_null(value))
            rows &= to_mask(call("is_null", {array}));
        else if (array->type_id() == arrow::Type::NA)
            rows = Mask(row_count(), false);
        else
            rows &= to_mask(call("equal", {array, scalar_for(*array, value)}));
    }
    return rows;
}

Mask Table::between(const QString& name, const Value& low, const Value& high) const
{
    const ArrayPtr& array = array_of(*this, name);
    // scalar_for would throw for a value on an untyped column, and nulls lie between nothing
    // anyway.
    if (array->type_id() == arrow::Type::NA)
        return {row_count(), false};
    Mask rows = to_mask(call("greater_equal", {array, scalar_for(*array, low)}));
    return rows &= to_mask(call("less_equal", {array, scalar_for(*array, high)}));
}

Mask Table::is_in(const QString& name, const std::vector<qint64>& numbers) const
{
    const compute::SetLookupOptions options(
        build_array(ColumnType::Integer, numbers.size(), [&](size_t i) { return Value(numbers[i]); }));
    // The set holds no nulls, so a null cell never matches. The safe cast makes a fractional
    // number in the column an error instead of rounding it to a match.
    return to_mask(call("is_in", {cast_array(array_of(*this, name), arrow::int64())}, &options));
}

Mask Table::containing(const QString& name, const QString& text) const
{
    const compute::MatchSubstringOptions options(text.toStdString());
    // The cast lets other types be searched by their text form, so an integer cell 120 contains
    // "2".
    return to_mask(call("match_substring", {cast_array(array_of(*this, name), arrow::utf8())}, &options));
}

Mask Table::matching(const QString& name, const QString& pattern, std::chrono::milliseconds patience) const
{
    const ArrayPtr texts = cast_array(array_of(*this, name), arrow::utf8());
    const compute::MatchSubstringOptions options(pattern.toStdString());
    const auto match = [&](const ArrayPtr& slice) {
        return with_error_prefix("“" + pattern + "”不是有效的正则表达式：",
                                 [&] { return to_mask(call("match_substring_regex", {slice}, &options)); });
    };

    // RE2 never backtracks, but a pattern such as "(.?){500}" can still take milliseconds for each row. A
    // call cannot be interrupted, so the rows go in slices, which grow only while they are quick.
    constexpr int FIRST_SLICE = 16, LARGEST_SLICE = 8192, QUICK_MS = 50;
    const QDeadlineTimer deadline(patience);
    Mask rows(row_count(), false);
    for (int row = 0, slice = FIRST_SLICE; row < row_count();) {
        // The first slice runs even when patience is zero. Time is checked only between slices, so
        // a search can overrun its deadline by the length of one slice.
        if (row > 0 && deadline.hasExpired())
            throw Error("正则表达式“" + pattern + "”过于复杂，查询已中止");
        const QDeadlineTimer quick(QUICK_MS);
        // Slice stops at the end of the array, so the last piece may be shorter, and the loop
        // advances by what came back. If all goes quickly, 100 rows go as 16, 32 and 52.
        const Mask found = match(texts->Slice(row, slice));
        for (int i = 0; i < found.size(); ++i)
            rows.set(row++, found[i]);
        slice = quick.hasExpired() ? slice : std::min(2 * slice, LARGEST_SLICE);
    }
    return rows;
}

Mask Table::found_in(const Table& other) const
{
    Mask rows(row_count(), false);
    // Keys carry no column names, so tables whose names or order differ are ruled out here;
    // otherwise cells from unrelated columns could match.
    if (other.empty() || column_names() != other.column_names())
        return rows;
    const std::vector<std::string> other_keys = row_keys(other);
    const std::unordered_set<std::string_view> known(other_keys.begin(), other_keys.end());
    const std::vector<std::string> keys = row_keys(*this);
    for (int row = 0; row < row_count(); ++row)
        rows.set(row, known.contains(keys[size_t(row)]));
    return rows;
}

Mask Table::repeated() const
{
    Mask rows(row_count(), false);
    const std::vector<std::string> keys = row_keys(*this);
    std::unordered_map<std::string_view, int> first_rows;
    for (int row = 0; row < row_count(); ++row) {
        // emplace leaves an existing entry alone, so it still holds the first row with that key.
        // For rows A, B, A, A the third marks rows 0 and 2, and the fourth marks 0 again and 3.
        if (const auto [first, is_new] = first_rows.emplace(keys[size_t(row)], row); !is_new) {
            rows.set(first->second);
            rows.set(row);
        }
    }
    return rows;
}

Mask Table::first_copies() const
{
    return one_copy_each(*this, Order::Ascending);
}

Mask Table::last_copies() const
{
    return one_copy_each(*this, Order::Descending);
}
