#include "core/rules/import_cleaning.h"

#include "core/config.h"
#include "core/utilities/money.h"
#include "support/error.h"
#include "support/text.h"

#include <QSet>

#include <cmath>

namespace {

/// The number of a text in exponent notation, written out: "1.5E+3" gives "1500". Nothing if it is too large
/// for an amount anyway.
std::optional<QString> without_exponent(const QString& number)
{
    const qsizetype e = number.indexOf('e', 0, Qt::CaseInsensitive);
    if (e < 0)
        return number;
    bool is_short = false;
    const int exponent = number.mid(e + 1).toInt(&is_short);
    constexpr int LONGEST = 400; // far beyond the digits of any amount, and of any fraction that rounds
    if (!is_short || exponent > LONGEST)
        return std::nullopt;

    const QString mantissa = number.left(e);
    QString digits = QString(mantissa).remove('.');
    const qsizetype point =
        (mantissa.contains('.') ? mantissa.indexOf('.') : mantissa.size()) + std::max(exponent, -LONGEST);
    if (point <= 0)
        return "0." + QString(int(-point), '0') + digits;
    if (point >= digits.size())
        return digits + QString(int(point - digits.size()), '0');
    return digits.insert(int(point), '.');
}

/// The amount that the whole text gives, in yuan as plain decimal text. Blanks and thousands separators
/// anywhere, a currency before the number (RMB and CNY also after it) and a closing 元, 元整 or 整 are passed
/// over; anything else, such as a minus, 万 or 角, makes it no amount. Digits and points that make no number
/// are an Error.
std::optional<QString> amount_text(const QString& cell)
{
    const QString digits = with_ascii_digits(cell);
    QString text;
    for (int i = 0; i < digits.size(); ++i) {
        const QChar c = digits[i];
        // A Chinese input method types the point in full width; dropping it would make 1。50 into 150.
        if (c == u'．' || (c == u'。' && i + 1 < digits.size() && digits[i + 1].isDigit()))
            text += '.';
        else if (!c.isSpace() && c != ',' && c != u'，')
            text += c;
    }

    static const QRegularExpression whole(
        R"(^(?:¥|￥|人民币|RMB|CNY)?([0-9.]*(?:e[+-]?[0-9]+)?)(?:RMB|CNY)?(?:元整|元|整)?$)",
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = whole.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString number = match.captured(1);
    if (number.count('.') > 1)
        throw Error("金额“" + cell.trimmed() + "”不是数字");
    static const QRegularExpression decimal(R"(^(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:e[+-]?[0-9]+)?$)",
                                            QRegularExpression::CaseInsensitiveOption);
    return decimal.match(number).hasMatch() ? without_exponent(number) : std::nullopt;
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
    const std::optional<QString> amount = amount_text(to_text(cell));
    if (!amount)
        return {};
    const QString& number = *amount;
    const std::optional<qint64> fen = parse_yuan(number);
    if (!fen)
        return {};
    // Only fractions of a fen need rounding, and a double would lose the last digits of a large amount.
    constexpr qint64 EXACT_IN_A_DOUBLE = qint64(1) << 53;
    const bool needs_rounding = number.section('.', 1).size() > 2 && *fen < EXACT_IN_A_DOUBLE;
    return needs_rounding ? qint64(std::llrint(number.toDouble() * 100)) : *fen;
}

QStringList bill_text_fields()
{
    QStringList names;
    for (const auto& [name, type] : DATA_BT_SCHEMA) {
        if (type == ColumnType::Text)
            names += name;
    }
    return names;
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
    auto uncalculated = sheet.uncalculated.cbegin();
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
        // Stored without the result that the office program shows, the bill would lose a field unseen.
        std::vector<size_t> columns_uncalculated;
        for (; uncalculated != sheet.uncalculated.cend() && uncalculated->first == i; ++uncalculated)
            columns_uncalculated.push_back(uncalculated->second);
        std::optional<QString> reason = error_reason(row, valid_types);
        for (size_t field = 0; field < positions.size() && !reason; ++field) {
            if (std::ranges::find(columns_uncalculated, positions[field]) != columns_uncalculated.end())
                reason = BILL_FIELDS[int(field)] + "无效";
        }
        if (reason)
            faults += "第" + QString::number(i + 1) + "行：" + *reason;
        else
            valid.push_back(std::move(row));
    }
    return {Table(schema, valid), faults};
}

std::optional<QString> field_with_separator(const Row& entry)
{
    for (size_t i = 0; i < entry.size() && i < size_t(YH_XX_BT.size()); ++i) {
        if (to_text(entry[i]).contains('|'))
            return YH_XX_BT[int(i)];
    }
    return std::nullopt;
}

CleanedBankRows clean_bank_rows(const Table& imported)
{
    const Mask unnamed = imported.equal_to({"单位名称"}, {Null()});
    Mask with_separator(imported.row_count(), false);
    for (int row = 0; row < imported.row_count(); ++row)
        with_separator.set(row, !unnamed[row] && field_with_separator(imported.row(row)).has_value());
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
