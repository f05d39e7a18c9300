#pragma once

#include "support/table.h"

/// What a cell of the column must contain: a match of the regular expression or, `as_typed`, the text itself.
/// An empty text sets no condition.
struct TextCondition {
    QString column;
    QString text;
    /// For a name as its box offers it, such as a unit "名称|账号|开户银行|行号" or a kind of bill: company
    /// and form names hold brackets, "+" or "." often enough that a pattern would find another one's bills.
    bool as_typed = false;
};
using TextConditions = std::vector<TextCondition>;

/// Fails with an Error if one of the regular expressions is not valid.
void check_patterns(const TextConditions& conditions);

Mask rows_matching(const Table& table, const TextConditions& conditions);

/// Amounts in fen, where 0 means that none was entered. Without `upper` the amount must equal `lower`; with
/// it, it must lie between the two, in either order.
Mask rows_with_amount(const Table& records, qint64 lower, std::optional<qint64> upper);

/// Rows in which any cell contains the keyword as it stands, ignoring case.
Mask rows_containing(const Table& table, const QString& keyword);
