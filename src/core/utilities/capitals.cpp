/*
 * Writes digits as capital numerals by cutting them into groups of four from the right: a digit
 * gets its place unit within the group, and the group gets 万, 亿 and so on. Amounts and plain
 * numbers share these steps but differ in the zeros between groups: z_je starts each group afresh
 * and joins doubled 零 at the end, while z_cn carries an owed 零 into the next group. The text must
 * be checked for digits before it is converted, since the numerals are looked up by digit value.
 */
#include "core/utilities/capitals.h"

#include "support/error.h"
#include "support/text.h"

namespace {

const QString DIGITS = "零壹贰叁肆伍陆柒捌玖";
const QStringList PLACE_UNITS = {"", "拾", "佰", "仟"};
// The index is the group counted from the right. The six entries limit z_je to 24 digits of yuan;
// Z_CN_SECTIONS keeps z_cn to 16.
const QStringList SECTION_UNITS = {"", "万", "亿", "兆", "京", "垓"};
constexpr int Z_CN_SECTIONS = 4;

QString capital(QChar digit)
{
    return DIGITS[digit.digitValue()];
}

// Zeros alone give an empty text, and the callers test for that.
QString without_leading_zeros(const QString& digits)
{
    return digits.mid(int(std::ranges::find_if(digits, [](QChar c) { return c != '0'; }) - digits.begin()));
}

// Also true for an empty text: convert_integer relies on this at its lowest group, below which no
// digits are left.
bool is_zero(const QString& digits)
{
    return digits.count('0') == digits.size();
}

void require_digits(const QString& text)
{
    if (!is_ascii_digits(text))
        throw Error("“" + text + "”不是数字，无法转换为大写");
}

Error too_large(const QString& digits)
{
    return Error("数值 " + digits + " 过大，无法转换为大写");
}

/// Up to four digits. `after_zero` says whether a 零 is owed, before and after.
QString section_capitals(const QString& digits, bool& after_zero)
{
    QString text;
    for (int i = 0; i < digits.size(); ++i) {
        const bool zero = digits[i] == '0';
        // A 零 is written only in front of the next digit that is not zero, so a run of zeros gives
        // one and trailing zeros give none: 1005 gives 壹仟零伍, 1200 gives 壹仟贰佰.
        if (!zero)
            text += (after_zero ? "零" : "") + capital(digits[i]) + PLACE_UNITS[digits.size() - 1 - i];
        after_zero = zero;
    }
    return text;
}

/// Groups of four digits counted from the right, the lowest first.
QStringList sections_of(const QString& digits)
{
    QStringList sections;
    // The highest group may be short: 1234567 gives 4567, then 123.
    for (int end = digits.size(); end > 0; end -= 4)
        sections += digits.mid(std::max(0, end - 4), std::min(4, end));
    return sections;
}

bool is_valid_input(const QString& z)
{
    const auto allowed = [](QChar c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; };
    return !z.isEmpty() && std::ranges::all_of(z, allowed);
}

/// Takes digits without leading zeros. May give 零零, which z_je joins.
QString convert_integer(const QString& int_str)
{
    const QStringList sections = sections_of(int_str);
    if (sections.size() > SECTION_UNITS.size())
        throw too_large(int_str);
    QString text;
    for (int level = sections.size() - 1; level >= 0; --level) {
        bool after_zero = false;
        // A group of zeros gets no unit, and leaves a 零 only if some digit below it is not zero:
        // 100000000 gives 壹亿, 100000001 gives 壹亿零零壹.
        if (!is_zero(sections[level]))
            text += section_capitals(sections[level], after_zero) + SECTION_UNITS[level];
        else if (!is_zero(int_str.right(4 * level)))
            text += "零";
    }
    return text;
}

} // namespace

QString without_amount_marks(QString text)
{
    return text.remove("¥").remove(',').remove('.');
}

QString z_je(const QString& num_str)
{
    // Tested first, because the minus sign would also fail the next check and be reported as a
    // malformed amount.
    if (num_str.startsWith('-'))
        return NEGATIVE_AMOUNT;
    if (!is_valid_input(num_str))
        return MALFORMED_AMOUNT;

    const QStringList parts = split_into(QString(num_str).remove(','), '.', 2);
    const QString yuan = without_leading_zeros(parts[0]);
    // A single decimal counts as jiao, and what lies beyond fen is cut off, not rounded: 5 gives
    // 50, 567 gives 56.
    const QString decimals = without_amount_marks(parts[1]).leftJustified(2, '0', true);
    const QChar jiao = decimals[0];
    const QChar fen = decimals[1];
    if (yuan.isEmpty() && is_zero(decimals))
        return "零元整";

    QString text;
    if (!yuan.isEmpty()) {
        text = convert_integer(yuan) + "元";
        // The 零 marks a gap before the decimals: 10.05 gives 壹拾元零伍分, but 12.50 gives 壹拾贰元伍角整.
        if (!is_zero(decimals) && (yuan.endsWith('0') || jiao == '0'))
            text += "零";
    }
    if (jiao != '0')
        text += capital(jiao) + "角";
    text += fen != '0' ? capital(fen) + "分" : "整";
    while (text.contains("零零"))
        text.replace("零零", "零");
    return text;
}

QString z_date(const QString& date)
{
    if (!is_ascii_digits(date))
        return INVALID_DATE;
    const QString digits = without_leading_zeros(date);
    if (digits.isEmpty())
        throw Error("“" + date + "”不是有效的年、月或日");

    QString text;
    for (const QChar digit : digits)
        text += capital(digit);
    // A year is read digit by digit and returns before the trailing 零 are removed: 2020 gives
    // 贰零贰零.
    if (digits.size() == 4)
        return text;
    if (digits.size() == 2)
        text.insert(1, "拾");
    // 20 has become 贰拾零 by now and is cut to 贰拾.
    while (text.endsWith("零"))
        text.chop(1);
    // The 零 in front leaves a forger no room for another digit.
    const bool takes_zero = digits.size() == 1 || digits == "10" || digits == "20" || digits == "30";
    return takes_zero ? "零" + text : text;
}

QString z_cn(const QString& num_str)
{
    const QString digits = QString(num_str).remove("¥");
    if (digits.isEmpty())
        return {};
    require_digits(digits);
    if (without_leading_zeros(digits).size() > 4 * Z_CN_SECTIONS)
        throw too_large(digits);

    const QStringList sections = sections_of(digits);
    QString text;
    bool after_zero = false;
    for (int level = sections.size() - 1; level >= 0; --level) {
        const QString section = section_capitals(sections[level], after_zero);
        // Groups without text are skipped, so extra leading zeros never index past SECTION_UNITS.
        // `after_zero` lives on from group to group: 100000005 gives 壹亿零伍.
        if (!section.isEmpty())
            text += section + SECTION_UNITS[level];
    }
    return text;
}

QString z_1_cn(const QString& num_str)
{
    if (character_count(num_str) != 1)
        return {};
    if (num_str == "¥")
        return "⊗";
    return is_ascii_digits(num_str) ? capital(num_str[0]) : num_str;
}

QString z_money_overflow(const QString& val_str, int max_cols)
{
    const QString clean = without_amount_marks(val_str).trimmed();
    if (clean.isEmpty() || max_cols <= 2)
        return {};
    require_digits(clean);

    // More zeros than z_cn can take change nothing about its refusal.
    const int integer_cols = std::min(max_cols - 2, 4 * Z_CN_SECTIONS);
    // The appended zeros give the digits their place value: of 6 boxes, two are for jiao and fen
    // and 4 for yuan, so 12 becomes 120000. Leading zeros are dropped because z_cn would write a 零
    // for them.
    QString text = z_cn(without_leading_zeros(clean + QString(integer_cols, '0')));
    const int section = integer_cols / 4;
    if (section == 0 || section >= Z_CN_SECTIONS)
        return text;

    if (const int unit = text.indexOf(SECTION_UNITS[section]); unit >= 0)
        text.truncate(unit + 1);
    // A zero inside the amount keeps its 零: 壹仟伍拾万 would read as another amount.
    return val_str.contains("¥") && !text.isEmpty() ? "⊗" + text : text;
}
