#pragma once

#include "support/table.h"

// The coordinate template store: one row per bill type. A missing store reads as empty.

/// In the order of their characters' pinyin with tone numbers.
QStringList bill_type_names();

std::optional<Record> find_template(const QString& bill_type);

/// Stores a one-row table as the last template, in place of any of the same name.
void store_template(const Table& row);

/// False, and nothing written, if the template or the column is not there, or if the change would leave a
/// template without a name or two with the same.
bool store_template_cell(const QString& bill_type, const QString& column, const QString& text);

/// The picture stored for the bill type; the newest, if there are several in different formats.
std::optional<QString> find_bill_picture(const QString& bill_type);
