#pragma once

#include "support/table.h"

/// Column names with the regular expression that the cell must contain. An empty one sets no condition.
using TextConditions = std::vector<std::pair<QString, QString>>;

/// The pattern for a unit as its box offers it, "名称|账号|开户银行|行号": there "|" separates the parts and
/// matches itself, where it would otherwise offer a choice. What the user escaped stays as it is, and so does
/// the rest of the syntax.
QString unit_pattern(const QString& text);

/// Fails with an Error if one of the patterns is not valid.
void check_patterns(const TextConditions& conditions);

Mask rows_matching(const Table& table, const TextConditions& conditions);

/// Amounts in fen, where 0 means that none was entered. Without `upper` the amount must equal `lower`; with
/// it, it must lie between the two, in either order.
Mask rows_with_amount(const Table& records, qint64 lower, std::optional<qint64> upper);

/// Rows in which any cell contains the keyword as it stands, ignoring case.
Mask rows_containing(const Table& table, const QString& keyword);
