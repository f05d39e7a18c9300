#pragma once

#include "support/workbook.h"
#include "support/workbook/number_format.h"

#include <QHash>

/// What the two file formats share: turns the cells that a reader finds, in any order, into a Sheet.
class SheetBuilder {
public:
    void use_1904_dates() { _dates_from_1904 = true; }
    void add_number_format(int id, const QString& code);
    /// Cell styles are numbered in the order in which they are added.
    void add_style(int number_format_id) { _style_formats.push_back(number_format_id); }
    void add_shared_string(const QString& text);

    void set_text(int row, int column, const QString& text);
    void set_shared_string(int row, int column, qint64 index);
    void set_number(int row, int column, double number, int style);
    /// A number given as a plain decimal text, in a style that is no date.
    void set_decimal(int row, int column, const QString& decimal, int style);
    void set_boolean(int row, int column, bool value) { set_text(row, column, value ? "TRUE" : "FALSE"); }
    /// A cell whose formula holds no result yet. One outside the sheet is passed over.
    void set_uncalculated(int row, int column);
    bool is_date_style(int style) const;

    /// In the columns headed by one of `text_columns`, the numbers read as their DigitFormat shows them, and
    /// those with a fraction otherwise with 15 significant digits at most.
    Sheet finish(const QStringList& text_columns);

private:
    struct Cell {
        int row;
        int column;
        QString text;
    };

    /// A number cell whose format has a DigitFormat.
    struct FormattedNumber {
        size_t cell;
        int format;
    };

    std::vector<Cell> _cells;
    std::vector<std::pair<int, int>> _uncalculated;
    std::vector<FormattedNumber> _formatted_numbers;
    /// Number cells with a fraction, and their numbers.
    std::vector<std::pair<size_t, double>> _fractions;
    std::vector<QString> _shared_strings;
    std::vector<int> _style_formats;
    QHash<int, bool> _is_date_format;
    QHash<int, std::optional<DigitFormat>> _digit_formats;
    bool _dates_from_1904 = false;
    qint64 _characters = 0;
};

/// Year-month-day, with the time after a blank unless it is midnight.
QString date_cell_text(QDate date, QTime time);

void read_xlsx(const QString& path, SheetBuilder& sheet);
void read_xls(const QByteArray& file, SheetBuilder& sheet);
