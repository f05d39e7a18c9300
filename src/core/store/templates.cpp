/*
 * Looks up, replaces and edits coordinate templates in one store file, and finds the picture for a
 * bill type. Nearly every access goes through rows_named(), which compares names without the
 * blanks at their ends. A cell edit has two steps: edit_template_cell() checks the change and
 * returns the changed table, and store_template_cell() writes it.
 */
#include "core/store/templates.h"

#include "core/config.h"
#include "core/store/list_file.h"
#include "support/feather.h"
#include "support/pinyin.h"

#include <QDir>

namespace {

/// A template is known by its name without the blanks at either end, which no one can see.
Mask rows_named(const Table& templates, const QStringList& bill_types)
{
    Mask rows(templates.row_count(), false);
    // A missing store reads as a table without columns, so the name column must not be asked for.
    if (templates.empty())
        return rows;
    const QStringList names = templates.texts("票据名称");
    for (int row = 0; row < rows.size(); ++row)
        rows.set(row, bill_types.contains(names[row].trimmed()));
    return rows;
}

Mask rows_named(const Table& templates, const QString& bill_type)
{
    // The overload above trims the stored names only, so the wanted name is trimmed here.
    return rows_named(templates, QStringList{bill_type.trimmed()});
}

} // namespace

QStringList bill_type_names()
{
    if (!QFileInfo::exists(ZF_ZB_FILE))
        return {};
    // The separator sorts below every character, so the keys compare syllable by syllable.
    const auto key = [](const QString& name) { return numbered_pinyin(name).join(QChar(0)).toStdString(); };
    QStringList names = read_feather(ZF_ZB_FILE).texts("票据名称");
    for (QString& name : names)
        name = name.trimmed();
    // Names with equal keys, such as characters of the same sound and tone, keep their order in
    // the store.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return names;
}

std::optional<Record> find_template(const QString& bill_type)
{
    const Table templates = read_or_empty(ZF_ZB_FILE);
    const auto row = rows_named(templates, bill_type).first();
    return row ? std::optional(templates.record(*row)) : std::nullopt;
}

void store_template(const Table& row)
{
    const Table templates = read_or_empty(ZF_ZB_FILE);
    // All rows of that name go, even if the store holds it twice, and the new row is appended
    // behind the rest.
    const Table others = templates.filter(~rows_named(templates, to_text(row.value(0, "票据名称"))));
    write_feather(ZF_ZB_FILE, others.appended_by_name(row));
}

Table store_templates(const Table& rows)
{
    const Table stored = read_list(ZF_ZB_FILE, rows.schema());
    // The names in the rows are compared as given, so they have to come without blanks at their
    // ends to replace a stored template.
    const Table merged = stored.filter(~rows_named(stored, rows.texts("票据名称"))).appended(rows);
    write_feather(ZF_ZB_FILE, merged);
    return merged;
}

std::optional<TemplateCellEdit> edit_template_cell(const QString& bill_type, const QString& column,
                                                   const QString& text)
{
    const Table templates = read_or_empty(ZF_ZB_FILE);
    const auto row = rows_named(templates, bill_type).first();
    if (!row || !templates.has_column(column))
        return std::nullopt;
    const bool is_name = column == "票据名称";
    const QString value = is_name ? text.trimmed() : text;
    if (is_name) {
        Mask others = rows_named(templates, value);
        // The template's own row does not count as a clash, so " A " can become "A", or a name be
        // set to itself. Only another row with that name refuses the change.
        others.set(*row, false);
        if (value.isEmpty() || others.any())
            return std::nullopt;
    }
    return TemplateCellEdit{templates.with_value(*row, column, value), *row};
}

void store_template_cell(const TemplateCellEdit& edit)
{
    // Writes the whole store as it was when the edit was made, so the edit should be stored before
    // anything else changes the file.
    write_feather(ZF_ZB_FILE, edit.templates);
}

std::optional<QString> find_bill_picture(const QString& bill_type)
{
    // The name is only compared, never made into a path: it may hold "/" or "..".
    const QDir folder(ROOT_DIR + '/' + PICTURE_FOLDER);
    const auto pictures =
        folder.entryInfoList({"*.jpg", "*.jpeg", "*.png", "*.bmp"}, QDir::Files | QDir::Hidden, QDir::Time);
    // The list runs from the newest picture to the oldest, so the first match is the newest. Only
    // the last suffix is cut off: "A.1.png" belongs to the bill type "A.1".
    const auto found = std::ranges::find(pictures, bill_type.trimmed(), [](const QFileInfo& picture) {
        return picture.completeBaseName().trimmed();
    });
    return found != pictures.end() ? std::optional(found->filePath()) : std::nullopt;
}
