/*
 * Turns table cells into text, one by one or a row at once, and finds a record's cell by column
 * name.
 */
#include "support/value.h"

#include "support/text.h"

QString to_text(const Value& value)
{
    struct {
        QString operator()(Null) const { return {}; }
        QString operator()(qint64 number) const { return QString::number(number); }
        QString operator()(double number) const { return plain_decimal(number); }
        QString operator()(const QString& text) const { return text; }
        QString operator()(QDate date) const { return date.toString(Qt::ISODate); }
        QString operator()(const QDateTime& time) const
        {
            // The ISO form is 19 characters long up to the seconds, so the cut drops a zone
            // suffix: 2024-05-01T08:30:00Z becomes 2024-05-01 08:30:00.
            return time.toString(Qt::ISODate).left(19).replace('T', ' ');
        }
    } text_of;
    return std::visit(text_of, value);
}

QStringList to_texts(const Row& row)
{
    QStringList texts;
    for (const Value& value : row)
        texts += to_text(value);
    return texts;
}

Value field(const Record& record, const QString& name)
{
    const auto found = std::ranges::find(record, name, &Record::value_type::first);
    // If a name occurs twice, the first column wins.
    return found == record.end() ? Value() : found->second;
}
