#pragma once

#include <QString>

#include <optional>

/// Fen as yuan with thousands separators and two decimals: 123456 gives "1,234.56".
QString format_fen(qint64 fen);

/// Reads yuan written with digits, commas and at most one point, exactly; decimals beyond the second are
/// cut off. Nothing if the text is not of that form, or the fen do not fit 64 bits.
std::optional<qint64> parse_yuan(const QString& text);
