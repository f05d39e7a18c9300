/*
 * Counts, splits, measures and parses Unicode text held in UTF-16 strings. Functions that deal in
 * characters join surrogate pairs into code points first. The integer parser turns other decimal
 * digits into ASCII ones before it reads them, while the date parser accepts ASCII digits only.
 */
#include "support/text.h"

#include "support/error.h"

#include <QLocale>

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>

namespace {

QString from_code_point(uint code)
{
    return QString::fromUcs4(&code, 1);
}

} // namespace

int character_count(const QString& text)
{
    return text.toUcs4().size();
}

QStringList characters(const QString& text)
{
    QStringList result;
    // The step is the length of the piece just added, so each pass must add one before the loop
    // moves on.
    for (int i = 0; i < text.size(); i += result.back().size()) {
        // A surrogate without its partner becomes a piece of its own, so broken text still gets
        // through the loop.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        result += text.mid(i, pair ? 2 : 1);
    }
    return result;
}

QString first_characters(const QString& text, int count)
{
    return characters(text).mid(0, count).join(QString());
}

int display_width(const QString& text)
{
    int width = 0;
    for (const uint code : text.toUcs4()) {
        // Only the wide and full-width classes count two; ambiguous characters count one.
        const int kind = u_getIntPropertyValue(UChar32(code), UCHAR_EAST_ASIAN_WIDTH);
        width += kind == U_EA_FULLWIDTH || kind == U_EA_WIDE ? 2 : 1;
    }
    return width;
}

QString with_ascii_digits(const QString& text)
{
    if (std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    QString result;
    for (const uint code : text.toUcs4())
        result += QChar::isDigit(code) ? QString::number(QChar::digitValue(code)) : from_code_point(code);
    return result;
}

bool is_ascii_digits(const QString& text)
{
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c >= '0' && c <= '9'; });
}

std::optional<qint64> parse_integer(const QString& text)
{
    QString digits = with_ascii_digits(text.trimmed());
    const bool negative = digits.startsWith('-');
    if (negative || digits.startsWith('+'))
        digits.remove(0, 1);
    // A sign alone leaves nothing, and a second sign is no digit, so "-" and "+-5" both give no
    // number.
    if (!is_ascii_digits(digits))
        return std::nullopt;

    // Only digits are left here, so the conversion can fail only because the number is too large.
    // 99999999999999999999 becomes 9223372036854775807.
    bool fits = false;
    const qint64 number = digits.toLongLong(&fits);
    const qint64 magnitude = fits ? number : std::numeric_limits<qint64>::max();
    return negative ? -magnitude : magnitude;
}

std::optional<QDate> parse_date(const QString& text)
{
    const QStringList parts = text.split('-');
    // The digit test also rejects empty parts, signs and blanks. A date that passes but does not
    // exist, such as 2024-2-30, is caught by isValid.
    if (parts.size() != 3 || !std::ranges::all_of(parts, is_ascii_digits) || parts[0].size() != 4
        || parts[1].size() > 2 || parts[2].size() > 2)
        return std::nullopt;
    const QDate date(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QDate require_date(const QString& text)
{
    if (const auto date = parse_date(text))
        return *date;
    throw Error("“" + text + "”不是“年-月-日”格式的日期");
}

QString plain_decimal(double number)
{
    // Negative zero also equals 0, so it is written without its sign.
    return number == 0 ? "0" : QString::number(number, 'f', QLocale::FloatingPointShortest);
}

// The count must be at least 1, as the last part is always added. Splitting "a:b:c" at ":" into 2
// gives "a" and "b:c"; splitting "a" into 3 gives "a" and two empty parts.
QStringList split_into(const QString& text, QChar separator, int count)
{
    const QStringList pieces = text.split(separator);
    QStringList parts;
    for (int i = 0; i < count - 1; ++i)
        parts += pieces.value(i);
    return parts << pieces.mid(count - 1).join(separator);
}

QString first_lines(const QStringList& lines, int count, const QString& tail)
{
    QStringList shown = lines.mid(0, count);
    // The tail is an extra line: 5 lines with a count of 3 give 3 lines and a tail that says 2.
    if (lines.size() > count)
        shown += tail.arg(lines.size() - count);
    return shown.join('\n');
}
