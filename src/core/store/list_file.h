#pragma once

#include "support/table.h"

// Files of text columns without an ID, whose rows are known by their content: the drawer, payer, payee and
// font lists and the coordinate templates. Every change starts from the file as it is now.
//
// A list knows one empty part. Files written before kept some as empty texts, beside the same rows with
// nulls, so every match here takes the two for one, and what is written holds a null.

/// The list with the empty texts in these columns made null.
Table blanks_as_null(const Table& list, const QStringList& columns);
Row blanks_as_null(Row row);

/// Each row of the list once, as it first stands: an empty text and a null count as one.
Table kept_once(const Table& list);

/// A table without columns if the file is missing.
Table read_or_empty(const QString& path);

/// A missing file, or one without rows, is an empty list. Rows in other columns are an Error.
Table read_list(const QString& path, const Schema& schema);

/// Appends a row of texts unless the list holds it already, and says whether it did. What is written holds
/// each row once.
bool add_new_zf(const QStringList& header, const QStringList& text, const QString& pathfile);

/// The rows as a combo box offers them: in pinyin order, the columns joined by "|". Creates a missing list.
QStringList lookup_items(const QStringList& header, const QString& pathfile);

/// Appends the rows and keeps, of all that agree in the `key` columns, only the last. Returns the new list.
Table merge_into_list(const QString& path, const Table& rows, const QStringList& key);

/// Sets the columns in every row that holds `old_values` there, and keeps each row once. Returns the new
/// list.
Table replace_in_list(const QString& path, const QStringList& columns, const Row& old_values,
                      const Row& new_values);

/// Every row of the list, as stored, but those that equal one of `rows` as text; a null counts as the empty
/// text.
Table without_rows(const Table& list, const Table& rows);
