/*
 * Reads, compares and rewrites lists whose rows have no ID and are known by their texts. Each
 * change reads the file, turns empty texts into nulls for the comparison, works on a table in
 * memory and writes the whole list back. The helpers at the top define when two rows count as the
 * same, and the functions that change a list build on them.
 */
#include "core/store/list_file.h"

#include "support/error.h"
#include "support/feather.h"
#include "support/pinyin.h"

#include <QFileInfo>
#include <QSet>

Table blanks_as_null(const Table& list, const QStringList& columns)
{
    Table result = list;
    for (const QString& column : columns) {
        // Only text columns can hold an empty text; the others pass through unchanged.
        if (list.type(column) == ColumnType::Text)
            result = result.with_value(list.equal_to({column}, {QString()}), column, Null());
    }
    return result;
}

Row blanks_as_null(Row row)
{
    for (Value& cell : row) {
        if (const auto* text = std::get_if<QString>(&cell); text && text->isEmpty())
            cell = Null();
    }
    return row;
}

Table kept_once(const Table& list)
{
    // The copies are found in the version with nulls, but the filter runs on the list itself, so
    // the rows that stay keep their stored form.
    return list.filter(blanks_as_null(list, list.column_names()).first_copies());
}

Table read_or_empty(const QString& path)
{
    return QFileInfo::exists(path) ? read_feather(path) : Table();
}

Table read_list(const QString& path, const Schema& schema)
{
    const Table stored = read_or_empty(path);
    if (stored.empty())
        return Table(schema);
    // Appending to an empty table of the wanted schema is what rejects other columns; the prefix
    // tells the user which file it was.
    return with_error_prefix(QFileInfo(path).fileName() + "：",
                             [&] { return Table(schema).appended(stored); });
}

bool add_new_zf(const QStringList& header, const QStringList& text, const QString& pathfile)
{
    // Cells and columns are paired by position, so the counts have to agree before a row is built.
    if (header.size() != text.size())
        throw Error(QString("长度不匹配: header(%1) vs text(%2)").arg(header.size()).arg(text.size()));

    const Row row = blanks_as_null(Row(text.begin(), text.end()));
    const Table stored = read_or_empty(pathfile);
    if (blanks_as_null(stored, stored.column_names()).equal_to(stored.column_names(), row).any())
        return false;
    const Table addition(text_schema(header), {row});
    // A file without columns takes its columns from the header. Older duplicates go only when a
    // row is really added; if the row is already there, the file is left untouched.
    write_feather(pathfile, stored.column_count() == 0 ? addition : kept_once(stored).appended(addition));
    return true;
}

QStringList lookup_items(const QStringList& header, const QString& pathfile)
{
    if (!QFileInfo::exists(pathfile)) {
        write_feather(pathfile, Table(text_schema(header)));
        return {};
    }

    const Table list = read_feather(pathfile).reshaped(header);
    std::vector<std::pair<QByteArray, QString>> items; // as UTF-8, the keys compare by code point
    QSet<QString> offered; // a file may hold one unit with empty texts and again with nulls
    for (int row = 0; row < list.row_count(); ++row) {
        const QStringList parts = to_texts(list.row(row));
        QString item = parts.join('|');
        // Empty parts at the end leave no bars: "A", null, null joins to "A||" and is offered as
        // "A". An empty part in the middle keeps its bar. A single column has no joining bars, so
        // a "|" there belongs to the text.
        while (header.size() > 1 && item.endsWith('|'))
            item.chop(1);
        if (offered.contains(item))
            continue;
        offered.insert(item);
        items.emplace_back(plain_pinyin(parts.front()).toUtf8(), item);
    }
    // The key is the pinyin of the first column only. The sort is stable, so items with the same
    // key stay in file order.
    std::ranges::stable_sort(items, {}, [](const auto& item) -> const QByteArray& { return item.first; });

    QStringList texts;
    for (const auto& item : items)
        texts += item.second;
    return texts;
}

Table merge_into_list(const QString& path, const Table& rows, const QStringList& key)
{
    // The new rows go behind the stored ones, so last_copies() lets a new row win over a stored
    // one with the same key. The winner stands at its new place near the end, not where the old
    // one was.
    const Table both = blanks_as_null(read_list(path, rows.schema()).appended(rows), key);
    Table merged = both.filter(both.select(key).last_copies());
    write_feather(path, merged);
    return merged;
}

Table replace_in_list(const QString& path, const QStringList& columns, const Row& old_values,
                      const Row& new_values)
{
    Table list = blanks_as_null(read_feather(path), columns);
    // The file may have changed since the caller read the old values; if no row holds them any
    // more, nothing is written.
    const Mask rows = list.equal_to(columns, blanks_as_null(old_values));
    if (!rows.any())
        throw Error("原始行已不在文件中");
    const Row values = blanks_as_null(new_values);
    for (int i = 0; i < columns.size(); ++i)
        list = list.with_value(rows, columns[i], values.at(size_t(i)));
    list = kept_once(list); // both forms of a unit, with empty texts and with nulls, have just become one
    write_feather(path, list);
    return list;
}

Table without_rows(const Table& list, const Table& rows)
{
    return list.filter(~list.as_texts().found_in(rows.as_texts()));
}
