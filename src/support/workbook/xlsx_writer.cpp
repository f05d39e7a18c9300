/*
 * Writes a table to an xlsx workbook of one sheet, headers in row 0 and data from row 1.
 * Everything goes to a temporary file: the table range is declared first, then each cell is
 * written by the type of its value, and closing builds the archive, whose parts are then parsed
 * again. A library error, or a number or text too long for a cell, ends the work with an Error.
 */
#include "support/atomic_file.h"
#include "support/error.h"
#include "support/workbook.h"
#include "support/workbook/xml_part.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace {

// A sheet has 1,048,576 rows, and the header takes one.
constexpr int MAX_DATA_ROWS = 1'048'575;
constexpr int MAX_TEXT_LENGTH = 32'767;
constexpr qint64 MAX_EXACT_NUMBER = 999'999'999'999'999; // a cell keeps fifteen digits

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw Error(lxw_strerror(error));
}

/// The library escapes control characters, but neither what XML forbids beyond them nor a text that
/// already looks like an escape.
QByteArray escaped(const QString& text)
{
    const auto needs_escape = [&](int i) {
        const ushort code = text[i].unicode();
        return code == 0 || code >= 0xFFFE || (code == '_' && i + 6 < text.size() && text[i + 1] == 'x');
    };
    QString result = text;
    // Going from the end keeps the earlier indexes the same in both strings. A literal "_x000D_"
    // becomes "_x005F_x000D_", which a reader turns back into the same seven characters.
    for (int i = text.size() - 1; i >= 0; --i) {
        if (needs_escape(i))
            result.replace(i, 1, QString::asprintf("_x%04X_", text[i].unicode()));
    }
    return result.toUtf8();
}

class Writer {
public:
    explicit Writer(const QString& path)
    {
        // The library puts each part into a scratch file first; beside the target is sure to be writable.
        QByteArray scratch_folder = QDir::toNativeSeparators(QFileInfo(path).path()).toLocal8Bit();
        lxw_workbook_options options = {};
        options.tmpdir = scratch_folder.data();
        _workbook.reset(workbook_new_opt(qUtf8Printable(path), &options));
        _sheet = _workbook ? workbook_add_worksheet(_workbook.get(), "Sheet1") : nullptr;
        if (!_sheet)
            check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        _hundredths = number_format("#,##0.00");
        _date = number_format("yyyy-mm-dd");
    }

    void add_table(const QStringList& names, int rows)
    {
        std::vector<QByteArray> headers;
        std::vector<lxw_table_column> columns(size_t(names.size()));
        std::vector<lxw_table_column*> column_list;
        for (lxw_table_column& column : columns) {
            // The column points at the bytes of its header, which stay in place when the vector
            // grows, since only the handles move. The number of headers so far is the index of the
            // next name.
            column.header = headers.emplace_back(names[int(headers.size())].toUtf8()).data();
            column_list.push_back(&column);
        }
        column_list.push_back(nullptr);
        lxw_table_options options = {};
        options.columns = column_list.data();
        // The last row is `rows` itself, since row 0 holds the headers: 3 data rows span rows 0 to
        // 3.
        check(worksheet_add_table(_sheet, 0, 0, lxw_row_t(rows), lxw_col_t(names.size() - 1), &options));
    }

    // `row` is 0 for the header, so the messages count data rows from 1. A null leaves its cell
    // empty even in a hundredths column, where anything else must be an integer: 12345 is stored
    // as 123.45.
    void write(lxw_row_t row, lxw_col_t column, const Value& value, bool in_hundredths)
    {
        const auto* whole = std::get_if<qint64>(&value);
        const auto* date = std::get_if<QDate>(&value);
        if (is_null(value))
            return;
        if (in_hundredths && !whole)
            throw Error("“" + to_text(value) + "”不是数字");

        if (whole) {
            if (*whole > MAX_EXACT_NUMBER || *whole < -MAX_EXACT_NUMBER)
                throw Error(QString("第 %1 行的数字超过 15 位，工作表无法精确保存").arg(row));
            check(worksheet_write_number(_sheet, row, column, double(*whole) / (in_hundredths ? 100 : 1),
                                         in_hundredths ? _hundredths : nullptr));
        } else if (date && *date >= QDate(1900, 3, 1) && date->year() <= 9999) {
            // 1 March 1900 is day 61. The sheet's calendar has a 29 February 1900 that never was,
            // so counting from 30 December 1899 is right only from there on, and earlier dates go
            // in as text.
            check(worksheet_write_number(_sheet, row, column, double(QDate(1899, 12, 30).daysTo(*date)),
                                         _date));
        } else if (const QString text = to_text(value); text.size() > MAX_TEXT_LENGTH) {
            throw Error(
                QString("第 %1 行的文本超过 %2 个字符，工作表无法容纳").arg(row).arg(MAX_TEXT_LENGTH));
        } else if (!text.isEmpty()) {
            check(worksheet_write_string(_sheet, row, column, escaped(text).constData(), nullptr));
        }
    }

    // The library frees the workbook even when closing fails, so ownership is given up first. The
    // sheet and the formats go with it, and nothing may be written afterwards.
    void close() { check(workbook_close(_workbook.release())); }

private:
    lxw_format* number_format(const char* code)
    {
        lxw_format* format = workbook_add_format(_workbook.get());
        if (!format)
            check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        format_set_num_format(format, code);
        return format;
    }

    std::unique_ptr<lxw_workbook, decltype(&lxw_workbook_free)> _workbook{nullptr, lxw_workbook_free};
    lxw_worksheet* _sheet = nullptr;
    lxw_format* _hundredths = nullptr;
    lxw_format* _date = nullptr;
};

/// The library does not notice when the disk fills under a scratch file, and packs the stump.
void verify(const QString& path)
{
    with_error_prefix("写入不完整，磁盘可能已满：", [&] {
        // Without handlers the parse only checks that each part is well-formed to its end. A part
        // that is not XML, such as a picture, would fail here.
        const ZipReader archive(path);
        for (const ZipMember& part : archive.members())
            parse_xml(archive, part, {});
    });
}

} // namespace

void write_workbook(const QString& path, const Table& table, const QStringList& hundredths_columns)
{
    if (table.row_count() > MAX_DATA_ROWS)
        throw Error(QString("工作表最多容纳 %1 行数据").arg(MAX_DATA_ROWS));

    const QStringList names = table.column_names();
    std::vector<bool> in_hundredths;
    for (const QString& name : names)
        in_hundredths.push_back(hundredths_columns.contains(name));

    write_atomically(path, [&](const QString& temporary) {
        write_file(temporary, {}); // says plainly why a folder cannot be written
        Writer writer(temporary);
        writer.add_table(names, table.row_count());
        for (int row = 0; row < table.row_count(); ++row) {
            for (int column = 0; column < names.size(); ++column)
                writer.write(lxw_row_t(row + 1), lxw_col_t(column), table.value(row, column),
                             in_hundredths[size_t(column)]);
        }
        writer.close();
        verify(temporary);
    });
}
