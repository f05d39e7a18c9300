#include "support/workbook/number_format.h"

#include <QHash>

namespace {

/// The code's sections for positive numbers, negative ones and zero, split at the semicolons that are no
/// text.
std::vector<QStringView> sections_of(QStringView code)
{
    std::vector<QStringView> sections;
    int start = 0;
    QChar closing; // of the quoted text or the brackets that the code is in
    for (int i = 0; i < code.size(); ++i) {
        if (!closing.isNull())
            closing = code[i] == closing ? QChar() : closing;
        else if (code[i] == '"' || code[i] == '[')
            closing = code[i] == '"' ? '"' : ']';
        else if (code[i] == '\\' || code[i] == '_' || code[i] == '*')
            ++i;
        else if (code[i] == ';') {
            sections.push_back(code.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(code.mid(start));
    sections.resize(std::min<size_t>(sections.size(), 3)); // the fourth is for text
    return sections;
}

bool is_colour(QStringView name)
{
    static const QStringList colours = {"black",   "blue", "cyan",  "green",
                                        "magenta", "red",  "white", "yellow"};
    return colours.contains(name.toString(), Qt::CaseInsensitive)
           || name.startsWith(u"color", Qt::CaseInsensitive);
}

/// Adds one to a text of decimal digits.
QString plus_one(QString digits)
{
    int i = int(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i)
        digits[i] = '0';
    if (i < 0)
        return '1' + digits;
    digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

} // namespace

std::optional<DigitFormat> DigitFormat::of(const QString& code)
{
    DigitFormat format;
    for (const QStringView code_section : sections_of(code)) {
        const auto section = section_of(code_section);
        if (!section)
            return std::nullopt;
        format._sections.push_back(*section);
    }
    const Section& positive = format._sections.front();
    if (!positive.has_digits || !(positive.is_grouped || positive.least_integer_digits > 1))
        return std::nullopt;
    return format;
}

std::optional<DigitFormat> DigitFormat::built_in(int id)
{
    static const QHash<int, QString> codes = {
        {3, "#,##0"},
        {4, "#,##0.00"},
        // "_)" pads a positive number by the width of the bracket that a negative one has.
        {37, "#,##0_);(#,##0)"},
        {38, "#,##0_);[Red](#,##0)"},
        {39, "#,##0.00_);(#,##0.00)"},
        {40, "#,##0.00_);[Red](#,##0.00)"},
    };
    return codes.contains(id) ? of(codes[id]) : std::nullopt;
}

QString DigitFormat::shown(const QString& decimal) const
{
    const bool is_negative = decimal.startsWith('-');
    const QString magnitude = is_negative ? decimal.mid(1) : decimal;
    const bool is_zero = magnitude == "0";
    const size_t index = is_negative && _sections.size() > 1 ? 1 : is_zero && _sections.size() > 2 ? 2 : 0;
    const QString text = shown(_sections[index], magnitude);
    // A section of its own for negative numbers writes their sign itself, or none.
    return is_negative && index == 0 ? '-' + text : text;
}

std::optional<DigitFormat::Section> DigitFormat::section_of(QStringView code)
{
    Section section;
    bool in_decimals = false;
    bool has_text_after_digits = false;
    bool has_open_comma = false; // one that no digit has followed yet
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        QString text;
        if (c == '"') {
            const int end = int(code.indexOf('"', i + 1));
            if (end < 0)
                return std::nullopt;
            text = code.mid(i + 1, end - i - 1).toString();
            i = end;
        } else if (c == '\\') {
            if (++i == code.size())
                return std::nullopt;
            text = code[i];
        } else if (c == '_' || c == '*') {
            ++i; // a blank as wide as the next character, or that character repeated to fill the cell
            continue;
        } else if (c == '[') {
            const int end = int(code.indexOf(']', i));
            if (end < 0)
                return std::nullopt;
            const QStringView inside = code.mid(i + 1, end - i - 1);
            i = end;
            if (is_colour(inside))
                continue;
            if (!inside.startsWith('$')) // a condition, Chinese numerals, an elapsed time
                return std::nullopt;
            // A currency and its locale, as in [$¥-804].
            const QStringView currency = inside.mid(1);
            const auto dash = currency.indexOf('-');
            text = (dash < 0 ? currency : currency.left(dash)).toString();
        } else if (c == '0' || c == '#') {
            // Digits parted by text, as in 0-00, fill from the right across the parts.
            if (has_text_after_digits || (has_open_comma && in_decimals))
                return std::nullopt;
            section.is_grouped = section.is_grouped || has_open_comma;
            has_open_comma = false;
            section.has_digits = true;
            if (in_decimals) {
                ++section.most_decimals;
                section.least_decimals += c == '0' ? 1 : 0;
            } else {
                section.least_integer_digits += c == '0' ? 1 : 0;
            }
            continue;
        } else if (c == ',') {
            if (!section.has_digits || in_decimals)
                return std::nullopt;
            has_open_comma = true;
            continue;
        } else if (c == '.') {
            if (in_decimals || has_text_after_digits || has_open_comma)
                return std::nullopt;
            in_decimals = section.has_point = true;
            continue;
        } else if ((c.isLetter() && c.unicode() < 128) || QStringView(u"%/?@").contains(c)) {
            return std::nullopt; // General, exponents, fractions, percentages, dates, text
        } else {
            text = c;
        }
        if (text.isEmpty())
            continue;
        if (section.has_digits || in_decimals) {
            section.after += text;
            has_text_after_digits = true;
        } else {
            section.before += text;
        }
    }
    // A comma after the last digit divides by a thousand.
    return has_open_comma ? std::nullopt : std::optional(section);
}

QString DigitFormat::shown(const Section& section, const QString& magnitude)
{
    if (!section.has_digits)
        return section.before + section.after;

    QString integer = magnitude.section('.', 0, 0);
    QString fraction = magnitude.section('.', 1);
    if (fraction.size() > section.most_decimals) {
        // Half away from zero, as the office program rounds what it shows.
        const bool is_rounded_up = fraction[section.most_decimals] >= '5';
        fraction.truncate(section.most_decimals);
        if (is_rounded_up) {
            const QString digits = plus_one(integer + fraction);
            integer = digits.left(digits.size() - fraction.size());
            fraction = digits.right(fraction.size());
        }
    }
    while (fraction.size() > section.least_decimals && fraction.endsWith('0'))
        fraction.chop(1);
    fraction = fraction.leftJustified(section.least_decimals, '0');

    int leading_zeros = 0;
    while (leading_zeros < integer.size() && integer[leading_zeros] == '0')
        ++leading_zeros;
    integer = integer.mid(leading_zeros).rightJustified(section.least_integer_digits, '0');
    if (section.is_grouped) {
        for (int i = int(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(i, ',');
    }
    return section.before + integer + (section.has_point ? '.' + fraction : QString()) + section.after;
}
