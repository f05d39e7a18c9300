/*
 * Keeps the print defaults as a table of one row and the print fonts as a list of one column. The
 * defaults are replaced as a whole; fonts are added through the shared list functions, which
 * refuse duplicates.
 */
#include "core/store/print_settings.h"

#include "core/config.h"
#include "core/store/list_file.h"
#include "support/error.h"
#include "support/feather.h"

namespace {

const QString FONT_COLUMN = "字体样式";
// read_print_defaults() takes the cells by position, so this order has to match the order there.
const Schema DEFAULTS_SCHEMA = {{"打印机", ColumnType::Text},
                                {"字样", ColumnType::Text},
                                {"字号", ColumnType::Integer},
                                {"纸张方向", ColumnType::Text}};

} // namespace

std::optional<PrintDefaults> read_print_defaults()
{
    const Table stored = read_or_empty(MR_SZ_FILE);
    if (stored.empty())
        return std::nullopt;
    const Row row = stored.row(0);
    // The width is tested first, because the cells after it are reached by index. The orientation
    // alone may be of another type, since it only goes through to_text().
    if (row.size() < DEFAULTS_SCHEMA.size() || !std::holds_alternative<QString>(row[0])
        || !std::holds_alternative<QString>(row[1]) || !std::holds_alternative<qint64>(row[2]))
        throw Error(MR_SZ_FILE + " 中的默认设置无效");
    return PrintDefaults{to_text(row[0]), to_text(row[1]), std::get<qint64>(row[2]), to_text(row[3])};
}

void write_print_defaults(const PrintDefaults& defaults)
{
    write_feather(MR_SZ_FILE, Table(DEFAULTS_SCHEMA, {{defaults.printer, defaults.font, defaults.font_size,
                                                       defaults.orientation}}));
}

QStringList print_fonts()
{
    Table fonts = read_or_empty(FONT_FILE);
    // The seed is written at once, so a font added later joins these four instead of standing
    // alone in the file.
    if (fonts.empty()) {
        const QStringList seed = {"楷体", "宋体", "仿宋", "黑体"};
        fonts = Table().with_column({FONT_COLUMN, ColumnType::Text}, {seed.begin(), seed.end()});
        write_feather(FONT_FILE, fonts);
    }
    if (fonts.equal_to({FONT_COLUMN}, {Null()}).any())
        throw Error(FONT_FILE + " 中有空的字体名称");
    return fonts.texts(FONT_COLUMN);
}

bool add_print_font(const QString& face)
{
    return !face.isEmpty() && add_new_zf({FONT_COLUMN}, {face}, FONT_FILE);
}
