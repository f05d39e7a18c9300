#pragma once

#include "support/table.h"

// The coordinate template store: one row per bill type. A missing store reads as empty. A bill type's name
// has no blank at either end, and a template stored with one is known without it.

/// In the order of their characters' pinyin with tone numbers.
QStringList bill_type_names();

std::optional<Record> find_template(const QString& bill_type);

/// Stores a one-row table as the last template, in place of any of the same name.
void store_template(const Table& row);

/// Appends templates of different names, each in place of any stored one of the same name. The store's
/// columns must be theirs. Returns the new store.
Table store_templates(const Table& rows);

/// The store with one cell of a template changed, not yet written.
struct TemplateCellEdit {
    Table templates;
    int row; ///< the changed template's, from 0
};

/// Nothing if the template or the column is not there, or if the change would leave a template without a name
/// or two with the same. A new name loses the blanks at its ends.
std::optional<TemplateCellEdit> edit_template_cell(const QString& bill_type, const QString& column,
                                                   const QString& text);
void store_template_cell(const TemplateCellEdit& edit);

/// The picture stored for the bill type; the newest, if there are several in different formats.
std::optional<QString> find_bill_picture(const QString& bill_type);
