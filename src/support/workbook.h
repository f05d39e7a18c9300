#pragma once

#include "support/table.h"

/// A worksheet with every cell as a text or null. Wholly empty rows and columns are left out, and the first
/// row that remains is the header.
struct Sheet {
    QStringList header;
    std::vector<Row> rows;
    /// The cells of `rows`, by row and column and in that order, whose formula the office program is yet to
    /// calculate: their cells are null, where it will show a result. A row of them alone is kept.
    std::vector<std::pair<size_t, size_t>> uncalculated;

    /// The named columns, which the header must hold, as a table of texts.
    Table table(const QStringList& names) const;
};

/// Reads the first worksheet that is not hidden of an .xlsx or .xls workbook, told apart by content. A number
/// becomes its shortest plain decimal text, and a date cell year-month-day, with its time after a blank if it
/// has one. In the columns headed by one of `text_columns`, a number whose format groups thousands or pads
/// with zeros reads as that format shows it: 100,200 or 00123, as the user typed it.
Sheet read_first_sheet(const QString& path, const QStringList& text_columns = {});

/// Replaces the file atomically with a workbook that holds the table on "Sheet1", as a worksheet table.
/// The whole numbers in `hundredths_columns` are written divided by 100, as "#,##0.00". A table that a
/// worksheet cannot hold whole is an Error.
void write_workbook(const QString& path, const Table& table, const QStringList& hundredths_columns = {});
