#pragma once

#include "core/config.h"
#include "harness/program_directory.h"
#include "harness/sample_form.h"
#include "support/atomic_file.h"
#include "support/error.h"
#include "support/feather.h"

#include <gmock/gmock.h>

#include <QDirIterator>
#include <QFileInfo>

using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

MATCHER_P(Begins, start, "begins with " + QString(start).toStdString())
{
    return arg.startsWith(start);
}

MATCHER_P(Has, part, "contains " + QString(part).toStdString())
{
    return arg.contains(part);
}

/// Each row as its cells joined by "|", a null as "∅".
inline QStringList lines(const Table& table)
{
    QStringList result;
    for (int row = 0; row < table.row_count(); ++row) {
        QStringList cells;
        for (const Value& cell : table.row(row))
            cells += is_null(cell) ? "∅" : to_text(cell);
        result += cells.join('|');
    }
    return result;
}

inline void PrintTo(const Table& table, std::ostream* out)
{
    *out << (QStringList{table.column_names().join('|')} + lines(table)).join('\n').toStdString();
}

/// The reverse of `lines`, for a table of texts.
inline Table text_table(const QStringList& columns, const QStringList& row_lines)
{
    std::vector<Row> rows;
    for (const QString& line : row_lines) {
        Row& row = rows.emplace_back();
        for (const QString& cell : line.split('|'))
            row.push_back(cell == "∅" ? Value() : Value(cell));
    }
    return Table(text_schema(columns), rows);
}

/// The text of the Error that the action throws.
template <typename Action>
QString failure_of(Action action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error_text(error);
    }
    return "(no failure)";
}

/// Sample bills of one day, each with its ID for its amount in fen.
inline Table records(QDate date, const std::vector<qint64>& ids)
{
    Table table(DATA_BT_SCHEMA);
    for (const qint64 id : ids) {
        Bill bill = sample_bill(id);
        bill.date = date;
        table = table.appended(bill.with_id(id));
    }
    return table;
}

inline QString year_path(int year)
{
    return year_file(DATA_Y_DIR, year);
}

inline void store_year(int year, const std::vector<qint64>& ids)
{
    write_feather(year_path(year), records({year, 6, 15}, ids));
}

/// Writes the year as another running copy would, a while after the last write of its file.
inline void write_as_other_copy(int year, const Table& table)
{
    const QString path = year_path(year);
    const QDateTime last = std::max(QDateTime::currentDateTime(), QFileInfo(path).lastModified());
    write_feather(path, table);
    QFile file(path);
    if (!file.open(QIODevice::Append)
        || !file.setFileTime(last.addSecs(1), QFileDevice::FileModificationTime))
        throw Error("cannot date " + path);
}

inline std::vector<qint64> stored_ids(int year)
{
    return read_feather(year_path(year)).integers("ID");
}

/// The content of every file below a folder, by relative path.
inline QMap<QString, QByteArray> files_below(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (QDirIterator found(QDir(folder).absolutePath(), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
         found.hasNext();) {
        const QString path = found.next();
        files[QDir(folder).relativeFilePath(path)] = read_file(path);
    }
    return files;
}

/// A test with a program directory of its own.
class InDirectory : public testing::Test {
    ProgramDirectory _directory;
};
