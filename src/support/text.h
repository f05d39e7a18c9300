#pragma once

#include <QDate>
#include <QStringList>

#include <optional>

// Unicode text. Every count is in code points, and a digit is any Unicode decimal digit unless a
// function says otherwise.

int character_count(const QString& text);
QStringList characters(const QString& text);
QString first_characters(const QString& text, int count);

/// Columns that the text takes: two for each wide or full-width character, one for any other.
int display_width(const QString& text);

/// The text with every digit written as 0 to 9.
QString with_ascii_digits(const QString& text);

/// Whether the text is one or more of the characters 0 to 9.
bool is_ascii_digits(const QString& text);

/// Reads digits with an optional sign and blanks around them. A number beyond 64 bits gives the nearest
/// one that fits.
std::optional<qint64> parse_integer(const QString& text);

/// Reads year-month-day: four digits, then one or two digits twice, and nothing else.
std::optional<QDate> parse_date(const QString& text);

/// Like parse_date, but a text that is no date is an Error.
QDate require_date(const QString& text);

/// The shortest decimal text that reads back as `number`, without an exponent.
QString plain_decimal(double number);

/// Exactly `count` parts: missing ones are empty, and the last keeps any further separators.
QStringList split_into(const QString& text, QChar separator, int count);

/// At most `count` of the lines, and then, if there are more, `tail` with their number in place of "%1".
QString first_lines(const QStringList& lines, int count, const QString& tail);
