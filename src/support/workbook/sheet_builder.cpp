#include "support/workbook/sheet_builder.h"

#include "support/atomic_file.h"
#include "support/error.h"
#include "support/text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

constexpr int SHEET_ROWS = 1'048'576;
constexpr int SHEET_COLUMNS = 16'384;

// Room for a full sheet of bills, but not for a small file that would fill the memory.
constexpr size_t MAX_CELLS = 16'000'000;
constexpr qint64 MAX_CHARACTERS = 256'000'000;

[[noreturn]] void fail_too_large()
{
    throw Error("工作表过大");
}

/// 27 to 36 and 50 to 58 are the dates and times of the Chinese editions.
bool is_built_in_date_format(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
           || (id >= 50 && id <= 58);
}

bool is_date_format(QString code)
{
    static const QRegularExpression literals(R"("[^"]*"|[\\_*].|\[[^\]]*\]|(?<=[sS])\.0+)");
    static const QRegularExpression date_parts("[ymdhsYMDHS]");
    static const QRegularExpression digit_places("[0#?]");
    constexpr int LONGEST_FORMAT = 255;
    code = code.left(LONGEST_FORMAT).remove(literals).section(';', 0, 0);
    return code.contains(date_parts) && !code.contains(digit_places);
}

std::optional<QString> date_text(double serial, bool from_1904)
{
    constexpr double YEAR_10000 = 2'958'466;
    constexpr qint64 MSECS_PER_DAY = 86'400'000, SECONDS_PER_DAY = 86'400;
    if (!(serial >= 0 && serial < YEAR_10000))
        return std::nullopt;
    // The day to the millisecond, as the office program shows a stamp: to the second, 23:59:59.9 would fall
    // on the next day, and at the end of a year into the next year. The time is shown to the second, but
    // never into that next day.
    const qint64 msecs = std::llround(serial * MSECS_PER_DAY);
    const qint64 days = msecs / MSECS_PER_DAY;
    const qint64 seconds = std::min((msecs % MSECS_PER_DAY + 500) / 1000, SECONDS_PER_DAY - 1);
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (days == 0)
        return time.toString(Qt::ISODate);
    // The 1900 system counts a 29 February 1900, its day 60, that never was.
    const QDate day_zero = from_1904 ? QDate(1904, 1, 1) : QDate(1899, 12, days < 60 ? 31 : 30);
    return date_cell_text(day_zero.addDays(days), time);
}

/// As the office program shows a number with a fraction without a format: with 15 significant digits at
/// most, and no zeros at the end. A computed 0.1 + 0.2 is stored as 0.30000000000000004 and shown as 0.3.
QString general_fraction(double number)
{
    constexpr int SHOWN_DIGITS = 15;
    return plain_decimal(QString::number(number, 'g', SHOWN_DIGITS).toDouble());
}

/// Renumbers the used places from 0, and returns how many there are.
size_t close_gaps(std::vector<int>& places)
{
    int count = 0;
    for (int& place : places)
        place = place != 0 ? count++ : -1;
    return size_t(count);
}

} // namespace

QString date_cell_text(QDate date, QTime time)
{
    const QString day = date.toString(Qt::ISODate);
    return time.msecsSinceStartOfDay() == 0 ? day : day + ' ' + time.toString(Qt::ISODate);
}

void SheetBuilder::add_number_format(int id, const QString& code)
{
    _is_date_format[id] = is_date_format(code);
    _digit_formats[id] = DigitFormat::of(code);
}

void SheetBuilder::add_shared_string(const QString& text)
{
    if (_shared_strings.size() >= MAX_CELLS)
        fail_too_large();
    _shared_strings.push_back(text);
}

bool SheetBuilder::is_date_style(int style) const
{
    if (style < 0 || size_t(style) >= _style_formats.size())
        return false;
    const int format = _style_formats[size_t(style)];
    return _is_date_format.value(format, is_built_in_date_format(format));
}

void SheetBuilder::set_text(int row, int column, const QString& text)
{
    if (row < 0 || row >= SHEET_ROWS || column < 0 || column >= SHEET_COLUMNS)
        throw Error("单元格位置无效");
    _characters += text.size();
    if (_cells.size() >= MAX_CELLS || _characters > MAX_CHARACTERS)
        fail_too_large();
    if (!text.isEmpty())
        _cells.push_back({row, column, text});
}

void SheetBuilder::set_uncalculated(int row, int column)
{
    if (row < 0 || row >= SHEET_ROWS || column < 0 || column >= SHEET_COLUMNS)
        return;
    if (_uncalculated.size() >= MAX_CELLS)
        fail_too_large();
    _uncalculated.emplace_back(row, column);
}

void SheetBuilder::set_shared_string(int row, int column, qint64 index)
{
    if (index < 0 || size_t(index) >= _shared_strings.size())
        throw Error("单元格引用的文本不存在");
    set_text(row, column, _shared_strings[size_t(index)]);
}

void SheetBuilder::set_number(int row, int column, double number, int style)
{
    const auto date = is_date_style(style) ? date_text(number, _dates_from_1904) : std::nullopt;
    if (date)
        return set_text(row, column, *date);
    set_decimal(row, column, plain_decimal(number), style);
    if (std::isfinite(number) && std::trunc(number) != number)
        _fractions.emplace_back(_cells.size() - 1, number);
}

void SheetBuilder::set_decimal(int row, int column, const QString& decimal, int style)
{
    set_text(row, column, decimal);
    if (style < 0 || size_t(style) >= _style_formats.size())
        return;
    const int id = _style_formats[size_t(style)];
    auto format = _digit_formats.find(id);
    if (format == _digit_formats.end())
        format = _digit_formats.insert(id, DigitFormat::built_in(id));
    if (*format) // shown in finish(), once it is known whether the column holds text
        _formatted_numbers.push_back({_cells.size() - 1, id});
}

Sheet SheetBuilder::finish(const QStringList& text_columns)
{
    if (_cells.empty() && _uncalculated.empty())
        return {};
    // The office program shows a result in a cell that is yet to be calculated, so its row and column stay.
    std::vector<int> rows(SHEET_ROWS), columns(SHEET_COLUMNS);
    for (const Cell& cell : _cells)
        rows[size_t(cell.row)] = columns[size_t(cell.column)] = 1;
    for (const auto& [row, column] : _uncalculated)
        rows[size_t(row)] = columns[size_t(column)] = 1;
    const int header_row = int(std::ranges::find(rows, 1) - rows.begin());

    // The user typed the digits that a text column holds as the office program showed them.
    if (!_formatted_numbers.empty() || !_fractions.empty()) {
        QSet<int> columns_of_text;
        for (const Cell& cell : _cells) {
            if (cell.row == header_row && text_columns.contains(cell.text))
                columns_of_text.insert(cell.column);
        }
        const auto is_text = [&](const Cell& cell) {
            return columns_of_text.contains(cell.column) && cell.row != header_row;
        };
        QSet<size_t> shown_by_format;
        for (const auto& [index, format] : _formatted_numbers) {
            Cell& cell = _cells[index];
            // A format that shows nothing for the number leaves its plain reading, or the cell would vanish.
            const QString shown =
                is_text(cell) ? (*_digit_formats.constFind(format))->shown(cell.text) : QString();
            if (!shown.isEmpty()) {
                cell.text = shown;
                shown_by_format.insert(index);
            }
        }
        for (const auto& [index, number] : _fractions) {
            if (is_text(_cells[index]) && !shown_by_format.contains(index))
                _cells[index].text = general_fraction(number);
        }
    }

    const size_t height = close_gaps(rows);
    const size_t width = close_gaps(columns);
    if (height * width > MAX_CELLS)
        fail_too_large();

    Sheet sheet{{}, std::vector<Row>(height, Row(width)), {}};
    for (Cell& cell : _cells)
        sheet.rows[size_t(rows[size_t(cell.row)])][size_t(columns[size_t(cell.column)])] =
            std::move(cell.text);
    sheet.header = to_texts(sheet.rows.front());
    sheet.rows.erase(sheet.rows.begin());
    for (const auto& [row, column] : _uncalculated) {
        if (row != header_row)
            sheet.uncalculated.emplace_back(size_t(rows[size_t(row)] - 1), size_t(columns[size_t(column)]));
    }
    std::ranges::sort(sheet.uncalculated);
    const auto repeated = std::ranges::unique(sheet.uncalculated);
    sheet.uncalculated.erase(repeated.begin(), repeated.end());
    return sheet;
}

Table Sheet::table(const QStringList& names) const
{
    Table result;
    for (const QString& name : names) {
        std::vector<Value> values;
        values.reserve(rows.size());
        const auto column = size_t(header.indexOf(name));
        for (const Row& row : rows)
            values.push_back(row.at(column));
        result = result.with_column({name, ColumnType::Text}, values);
    }
    return result;
}

Sheet read_first_sheet(const QString& path, const QStringList& text_columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("无法打开文件：" + file.errorString());
    const QByteArray signature = file.read(4);

    SheetBuilder sheet;
    if (signature.startsWith("PK"))
        read_xlsx(path, sheet);
    else if (signature == "\xD0\xCF\x11\xE0")
        read_xls(read_file(path), sheet);
    else
        throw Error("不是 Excel 工作簿");
    return sheet.finish(text_columns);
}
