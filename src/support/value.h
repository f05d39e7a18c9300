#pragma once

#include <QDateTime>
#include <QStringList>

#include <variant>
#include <vector>

/// One cell of a table. A null and an empty text are different values.
using Null = std::monostate;
using Value = std::variant<Null, qint64, double, QString, QDate, QDateTime>;
using Row = std::vector<Value>;

inline bool is_null(const Value& value)
{
    return std::holds_alternative<Null>(value);
}

/// The value's ordinary text form; empty for a null.
QString to_text(const Value& value);
QStringList to_texts(const Row& row);

inline Value null_if_empty(const QString& text)
{
    return text.isEmpty() ? Value() : Value(text);
}

/// A row by column name, in column order.
using Record = std::vector<std::pair<QString, Value>>;

/// Null if the record has no such column.
Value field(const Record& record, const QString& name);
