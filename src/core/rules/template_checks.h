#pragma once

#include "support/table.h"

/// The first fault of a template row from a workbook, worded for the user; nothing if it has none.
std::optional<QString> _t4_validate_row_data(const Record& row, int row_index);

struct CheckedTemplates {
    Table valid;
    QStringList faults;
};
/// Trims the names, checks every row, and leaves out all the rows of a name that occurs more than once.
CheckedTemplates check_imported_templates(const Table& sheet_rows);

/// Every fault of a template made in the picker.
QStringList picked_template_faults(const Record& row);
