#pragma once

#include "support/table.h"

// Files of text columns without an ID, whose rows are known by their content: the drawer, payer, payee and
// font lists and the coordinate templates. Every change starts from the file as it is now.

/// A table without columns if the file is missing.
Table read_or_empty(const QString& path);

/// A missing file, or one without rows, is an empty list. Rows in other columns are an Error.
Table read_list(const QString& path, const Schema& schema);

/// Appends a row of texts unless the list holds it already, and says whether it did.
bool add_new_zf(const QStringList& header, const QStringList& text, const QString& pathfile);

/// The rows as a combo box offers them: in pinyin order, the columns joined by "|". Creates a missing list.
QStringList lookup_items(const QStringList& header, const QString& pathfile);

/// Appends the rows and keeps, of all that agree in the `key` columns, only the last. Returns the new list.
Table merge_into_list(const QString& path, const Table& rows, const QStringList& key);

/// Sets the columns in every row that holds `old_values` there. Returns the new list.
Table replace_in_list(const QString& path, const QStringList& columns, const Row& old_values,
                      const Row& new_values);

/// Every row of the list but those that equal one of `rows` as text; a null counts, and comes out, as the
/// empty text.
Table without_rows(const Table& list, const Table& rows);
