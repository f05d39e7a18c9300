#include "core/rules/queries.h"

#include <limits>

void check_patterns(const TextConditions& conditions)
{
    for (const TextCondition& condition : conditions) {
        if (!condition.as_typed)
            check_pattern(condition.text);
    }
}

Mask rows_matching(const Table& table, const TextConditions& conditions)
{
    Mask rows(table.row_count(), true);
    for (const auto& [column, text, as_typed] : conditions) {
        if (!text.isEmpty())
            rows &= as_typed ? table.containing(column, text) : table.matching(column, text);
    }
    return rows;
}

Mask rows_with_amount(const Table& records, qint64 lower, std::optional<qint64> upper)
{
    const qint64 other = upper.value_or(lower);
    if (lower == 0 && other == 0)
        return {records.row_count(), true};
    if (other == 0)
        return records.between("金额", lower, std::numeric_limits<qint64>::max());
    return records.between("金额", std::min(lower, other), std::max(lower, other));
}

Mask rows_containing(const Table& table, const QString& keyword)
{
    Mask rows(table.row_count(), false);
    for (int row = 0; row < table.row_count(); ++row) {
        rows.set(row, std::ranges::any_of(to_texts(table.row(row)), [&](const QString& text) {
                     return text.contains(keyword, Qt::CaseInsensitive);
                 }));
    }
    return rows;
}
