/*
 * Converts between fen and yuan text in whole numbers, without floating point.
 */
#include "core/utilities/money.h"

#include "support/text.h"

QString format_fen(qint64 fen)
{
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 magnitude = fen < 0 ? 0 - quint64(fen) : quint64(fen);
    QString text = QString::number(magnitude).rightJustified(3, '0');
    text.insert(text.size() - 2, '.');
    for (int position = text.size() - 6; position > 0; position -= 3)
        text.insert(position, ',');
    return fen < 0 ? '-' + text : text;
}

std::optional<qint64> parse_yuan(const QString& text)
{
    const QStringList parts = split_into(with_ascii_digits(text).remove(','), '.', 2);
    if (!is_ascii_digits(parts[0] + parts[1]))
        return std::nullopt;
    bool fits = false;
    // 1,234.5 arrives as 1234 and 5, and is read as 123450 fen.
    const qint64 fen = (parts[0] + parts[1].leftJustified(2, '0', true)).toLongLong(&fits);
    return fits ? std::optional(fen) : std::nullopt;
}
