#include "support/feather.h"

#include "support/arrow_result.h"
#include "support/atomic_file.h"

#include <QDir>

#include <arrow/api.h>
#include <arrow/compute/cast.h>
#include <arrow/io/file.h>
#include <arrow/ipc/api.h>
#include <arrow/util/io_util.h>

namespace {

/// Null and run-length columns take no room, so a small damaged file can claim any number of rows.
constexpr qint64 MAX_ROWS = 50'000'000;

/// The one layout in which a table holds columns of this logical type.
std::shared_ptr<arrow::DataType> plain_layout(const std::shared_ptr<arrow::DataType>& type)
{
    switch (type->id()) {
    case arrow::Type::LARGE_STRING:
    case arrow::Type::STRING_VIEW:
        return arrow::utf8();
    case arrow::Type::DATE64:
        return arrow::date32();
    // Other writers store small numbers and IDs in narrower integers, which are the same values.
    case arrow::Type::INT8:
    case arrow::Type::INT16:
    case arrow::Type::INT32:
    case arrow::Type::UINT8:
    case arrow::Type::UINT16:
    case arrow::Type::UINT32:
    case arrow::Type::UINT64:
        return arrow::int64();
    case arrow::Type::DICTIONARY:
        return plain_layout(static_cast<const arrow::DictionaryType&>(*type).value_type());
    default:
        return type;
    }
}

std::shared_ptr<arrow::Array> plain_array(const QString& name, const arrow::ChunkedArray& column)
{
    const auto type = plain_layout(column.type());
    arrow::ArrayVector chunks = column.chunks();
    for (auto& chunk : chunks) {
        if (!chunk->type()->Equals(type)) {
            load_kernels();
            // A safe cast, which refuses an unsigned value above the signed range instead of wrapping it.
            auto cast = arrow::compute::Cast(*chunk, type);
            if (!cast.ok() && type->id() == arrow::Type::INT64)
                throw Error("列“" + name + "”的数值超出 64 位整数的范围");
            chunk = unwrap(std::move(cast));
        }
    }
    if (chunks.empty())
        return unwrap(arrow::MakeEmptyArray(type));
    return chunks.size() == 1 ? chunks.front() : unwrap(arrow::Concatenate(chunks));
}

Table read_table(const QString& path, const std::optional<QString>& only_column)
{
    const auto file = unwrap(arrow::io::ReadableFile::Open(path.toStdString()));
    auto options = arrow::ipc::IpcReadOptions::Defaults();
    options.use_threads = false;
    auto reader = unwrap(arrow::ipc::RecordBatchFileReader::Open(file, options));
    if (only_column) {
        options.included_fields = {reader->schema()->GetFieldIndex(only_column->toStdString())};
        if (options.included_fields.front() < 0)
            throw Error("缺少列“" + *only_column + "”");
        reader = unwrap(arrow::ipc::RecordBatchFileReader::Open(file, options));
    }

    arrow::RecordBatchVector batches;
    qint64 rows = 0;
    for (int i = 0; i < reader->num_record_batches(); ++i) {
        batches.push_back(unwrap(reader->ReadRecordBatch(i)));
        const qint64 more = batches.back()->num_rows();
        if (more < 0 || more > MAX_ROWS - rows)
            throw Error("行数无效");
        rows += more;
        check(batches.back()->ValidateFull());
    }
    const auto table = unwrap(arrow::Table::FromRecordBatches(reader->schema(), batches));

    arrow::FieldVector fields;
    arrow::ArrayVector columns;
    for (int i = 0; i < table->num_columns(); ++i) {
        const std::string& name = table->field(i)->name();
        if (table->schema()->GetFieldIndex(name) != i || QString::fromStdString(name).toStdString() != name)
            throw Error("列名重复或无效");
        columns.push_back(plain_array(QString::fromStdString(name), *table->column(i)));
        fields.push_back(arrow::field(name, columns.back()->type()));
    }
    return Table(arrow::RecordBatch::Make(arrow::schema(fields), columns.empty() ? 0 : rows, columns));
}

/// Arrow's message for a write that fails says only that; the system's reason, such as a full disk, it keeps
/// apart.
void check_written(const arrow::Status& status)
{
    if (const int reason = arrow::internal::ErrnoFromStatus(status); reason != 0)
        throw Error(qt_error_string(reason));
    check(status);
}

Table read(const QString& path, const std::optional<QString>& only_column)
{
    return with_error_prefix("无法读取 " + QDir::toNativeSeparators(path) + "：",
                             [&] { return read_table(path, only_column); });
}

} // namespace

Table read_feather(const QString& path)
{
    return read(path, std::nullopt);
}

Table read_feather_column(const QString& path, const QString& column)
{
    return read(path, column);
}

void write_feather(const QString& path, const Table& table)
{
    write_atomically(path, [&](const QString& temporary) {
        with_error_prefix("无法写入 " + QDir::toNativeSeparators(path) + "：", [&] {
            const auto file = unwrap(arrow::io::FileOutputStream::Open(temporary.toStdString()));
            const auto writer = arrow::ipc::MakeFileWriter(file, table.batch().schema());
            check_written(writer.status());
            check_written((*writer)->WriteRecordBatch(table.batch()));
            check_written((*writer)->Close());
            check_written(file->Close());
        });
    });
}
