#pragma once

#include "core/rules/print_data.h"

/// What the print dialog adds to the print data. Lengths are in hundredths of an inch.
struct PrintLayout {
    int zt_zh;  ///< character height; 0 leaves it to the printer
    double bfb; ///< printer dots per hundredth of an inch
    int zbj;    ///< left margin
    int sbj;    ///< top margin
};

/// One text on one page, with the top-left corner of its first character in printer dots.
struct PrintCell {
    int x;
    int y;
    QString text;
    /// Set on overflow capitals whose highest digit box holds a 0 and is left empty: their last two
    /// characters start at x, not only the last.
    bool zero_marker = false;

    bool operator==(const PrintCell&) const = default;
};

/// One printed item, with a cell for each bill. A second line is a column of its own, named "…_L2".
struct PrintColumn {
    QString name;
    std::vector<PrintCell> cells;
};

/// Empty if the template prints nothing.
using PrintJobTable = std::vector<PrintColumn>;

/// Converts to capitals, splits long texts and places everything. A text that cannot be converted, or a
/// coordinate that does not read, is an Error: nothing wrong may reach a bank's form.
PrintJobTable make_print_job(const PrintData& data, const PrintLayout& layout);

/// Dots per hundredth of an inch, to one decimal.
double printer_scale(int dots_per_inch);
