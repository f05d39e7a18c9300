#include "core/rules/import_cleaning.h"

#include "core/config.h"
#include "core/utilities/money.h"
#include "support/error.h"
#include "support/text.h"

#include <QSet>

#include <cmath>

namespace {

/// With a minus or a dash of any width, or in the brackets that accountants use.
bool is_negative(const QString& amount)
{
    static const QRegularExpression marks(R"([\p{Pd}−负]|[(（][^)）0-9]*[0-9][0-9,. ]*元?[)）])");
    return amount.contains(marks);
}

/// Takes a cleaned row. Nothing if it is valid.
std::optional<QString> error_reason(const Row& row, const QSet<QString>& bill_types)
{
    static const auto TYPE = size_t(BILL_FIELDS.indexOf("票据名称")),
                      DATE = size_t(BILL_FIELDS.indexOf("日期")),
                      AMOUNT = size_t(BILL_FIELDS.indexOf("金额"));
    if (is_null(row[TYPE]) || !bill_types.contains(to_text(row[TYPE])))
        return "票据名称无效";
    if (is_null(row[DATE]))
        return "日期无效";
    if (is_null(row[AMOUNT]))
        return "金额无效";
    return std::nullopt;
}

} // namespace

Value clean_str(const Value& cell)
{
    const QString text = to_text(cell).trimmed();
    return text.compare(u"none", Qt::CaseInsensitive) == 0 ? Value() : null_if_empty(text);
}

Value clean_date(const Value& cell)
{
    const QString whole = to_text(cell);
    // 年 and 月 may stand beside a separator ("03月-07") and then make none of their own. Any other
    // doubled separator, as in 2024--03-07, leaves the date unreadable.
    QString text;
    bool dash_is_year_or_month = false; // of the "-" that `text` ends with
    for (const QChar c : whole.left(whole.indexOf(' '))) {
        if (c == u'日')
            continue;
        const bool is_year_or_month = c == u'年' || c == u'月';
        const bool is_separator = is_year_or_month || QStringView(u"-/\\.").contains(c);
        if (is_separator && text.endsWith('-') && (is_year_or_month || dash_is_year_or_month)) {
            dash_is_year_or_month = dash_is_year_or_month && is_year_or_month;
            continue;
        }
        text += is_separator ? QChar('-') : c;
        dash_is_year_or_month = is_year_or_month;
    }
    while (text.endsWith('-'))
        text.chop(1);
    const auto date = parse_date(text);
    return date && *date >= EARLIEST_DATE ? Value(*date) : Value();
}

Value clean_amount(const Value& cell)
{
    const QString text = with_ascii_digits(to_text(cell).trimmed());
    QString number;
    for (int i = 0; i < text.size(); ++i) {
        // A Chinese input method types the point in full width; dropping it would make 1。50 into 150.
        const bool wide_point =
            (text[i] == u'．' || text[i] == u'。') && i + 1 < text.size() && text[i + 1].isDigit();
        if (text[i].isDigit() || text[i] == u'.' || wide_point)
            number += wide_point ? QChar('.') : text[i];
    }
    const bool is_formula_error = text.startsWith('#'); // "#DIV/0!" is not the amount 0
    if (number.isEmpty() || number == u'.' || (number != text && (is_negative(text) || is_formula_error)))
        return {};
    if (number.count('.') > 1)
        throw Error("金额“" + text + "”不是数字");

    const std::optional<qint64> fen = parse_yuan(number);
    if (!fen)
        return {};
    // Only fractions of a fen need rounding, and a double would lose the last digits of a large amount.
    constexpr qint64 EXACT_IN_A_DOUBLE = qint64(1) << 53;
    const bool needs_rounding = number.section('.', 1).size() > 2 && *fen < EXACT_IN_A_DOUBLE;
    return needs_rounding ? qint64(std::llrint(number.toDouble() * 100)) : *fen;
}

bool has_bill_columns(const Sheet& sheet)
{
    QStringList known;
    std::ranges::copy_if(sheet.header, std::back_inserter(known),
                         [](const QString& name) { return BILL_FIELDS.contains(name); });
    return known == BILL_FIELDS;
}

CleanedBills clean_bills(Sheet sheet, const QStringList& bill_types)
{
    std::vector<size_t> positions;
    for (const QString& name : BILL_FIELDS)
        positions.push_back(size_t(sheet.header.indexOf(name)));

    const Schema schema(DATA_BT_SCHEMA.begin() + 1, DATA_BT_SCHEMA.end());
    const QSet<QString> valid_types(bill_types.begin(), bill_types.end());
    std::vector<Row> valid;
    QStringList faults;
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        const Row cells = std::move(sheet.rows[i]);
        Row row;
        row.reserve(schema.size());
        for (size_t column = 0; column < schema.size(); ++column) {
            const Value& cell = cells.at(positions[column]);
            const ColumnType type = schema[column].type;
            row.push_back(type == ColumnType::Date      ? clean_date(cell)
                          : type == ColumnType::Integer ? clean_amount(cell)
                                                        : clean_str(cell));
        }
        if (const auto reason = error_reason(row, valid_types))
            faults += "第" + QString::number(i + 1) + "行：" + *reason;
        else
            valid.push_back(std::move(row));
    }
    return {Table(schema, valid), faults};
}

CleanedBankRows clean_bank_rows(const Table& imported)
{
    const Mask unnamed = imported.equal_to({"单位名称"}, {Null()});
    Mask with_separator(imported.row_count(), false);
    for (const QString& column : imported.column_names())
        with_separator |= imported.matching(column, R"(\|)");
    with_separator &= ~unnamed;
    Mask kept = ~unnamed;
    kept &= ~with_separator;
    CleanedBankRows result = {imported.filter(kept), unnamed.count(), with_separator.count(), {}};

    const Table repeated = result.rows.filter(result.rows.repeated());
    for (int row = 0; row < repeated.row_count(); ++row) {
        QStringList cells = to_texts(repeated.row(row));
        cells.removeAll({});
        result.repeated += cells.join('|');
    }
    if (!repeated.empty())
        result.rows = result.rows.filter(result.rows.last_copies()).sorted(YH_XX_BT, Order::Ascending);
    return result;
}
