#include "core/rules/print_job.h"

#include "core/config.h"
#include "core/rules/coordinates.h"
#include "core/utilities/capitals.h"
#include "core/utilities/line_split.h"
#include "platform/fonts.h"
#include "support/error.h"
#include "support/text.h"

#include <cmath>

namespace {

constexpr double MAX_DOTS = 1 << 30; // leaves an int room for the width of a text

const QStringList SPLIT_CANDIDATES = {"用途",     "金额",     "收款单位", "付款单位", "出票单位",
                                      "收款账号", "付款账号", "备注",     "收款银行", "付款银行"};

/// The field behind a column: "备注_2" gives 备注.
QString field_of(const QString& column)
{
    return column.section('_', 0, 0);
}

/// The height that the printer gives the characters, which the two lines of a split text lie apart by.
int printed_height(int zt_zh)
{
    return zt_zh > 0 ? zt_zh : 100 / platform::DEFAULT_CELLS_PER_INCH; // in hundredths of an inch
}

qint64 require_number(const std::optional<qint64>& number, const QString& text)
{
    if (!number)
        throw Error("坐标中的“" + text + "”不是整数");
    return *number;
}

/// For each bill: whether its amount overflows the boxes and has a 0 in the highest of them.
std::vector<bool> highest_box_is_zero(const PrintData& data)
{
    std::vector<bool> flags(size_t(data.final_data.row_count()));
    const QStringList columns = data.final_data.column_names();
    const auto amount_col = std::ranges::find(columns, "金额", field_of);
    if (amount_col == columns.end())
        return flags;
    const QStringList amounts = data.final_data.texts(*amount_col);
    std::transform(amounts.begin(), amounts.end(), flags.begin(), [&](const QString& amount) {
        const QString digits = without_amount_marks(amount);
        return digits.size() > data.max_cols && digits.right(data.max_cols).startsWith('0');
    });
    return flags;
}

/// Gives a cell that is not placed yet.
PrintCell in_capitals(const QString& field, const QString& text, int max_cols, bool highest_is_zero)
{
    if (text.isEmpty())
        return {};
    if (const int box = PJ_BT_MONEY.indexOf(field); box >= 0) {
        if (character_count(text) > 1)
            return {0, 0, z_money_overflow(text, max_cols), highest_is_zero};
        return {0, 0, highest_is_zero && box == max_cols - 1 ? QString() : z_1_cn(text)};
    }

    const bool is_date = QStringList{"日期", "年", "月", "日"}.contains(field);
    const QString digits = without_amount_marks(text);
    const QString capitals = field == "金额" ? z_je(text) : is_date ? z_date(digits) : z_cn(digits);
    if (capitals == INVALID_DATE || capitals == NEGATIVE_AMOUNT || capitals == MALFORMED_AMOUNT)
        throw Error(capitals);
    return {0, 0, capitals};
}

class JobBuilder {
public:
    JobBuilder(const PrintData& data, const PrintLayout& layout)
        : _data(data), _layout(layout), _is_max_0_list(highest_box_is_zero(data))
    {
    }

    void add_column(const QString& name, const QStringList& group)
    {
        const QString field = field_of(name);
        const qint64 left = require_number(parse_coordinate(group[0]), group[0]);
        const qint64 top = require_number(parse_coordinate(group[1]), group[1]);
        const bool may_split = !group.value(2).isEmpty() && SPLIT_CANDIDATES.contains(field);
        const qint64 max_len = may_split ? require_number(parse_integer(group[2]), group[2]) : 0;
        const bool need_convert = asks_for_capitals(group.value(3));
        const int half_zh = printed_height(_layout.zt_zh) / 2;

        PrintColumn first = {name, {}};
        PrintColumn second = {name + "_L2", {}};
        bool any_split = false;
        for (const QString& text : _data.final_data.texts(name)) {
            const PrintCell cell =
                need_convert ? in_capitals(field, text, _data.max_cols, _is_max_0_list[first.cells.size()])
                             : PrintCell{0, 0, text};
            const QStringList lines = may_split ? zfc_fd(cell.text, max_len) : QStringList{cell.text};
            const bool split = lines.size() == 2;
            first.cells.push_back(placed(left, split ? top - half_zh : top, lines[0], cell.zero_marker));
            second.cells.push_back(split ? placed(left, top + half_zh, lines[1]) : placed(0, 0, {}));
            any_split = any_split || split;
        }
        table.push_back(std::move(first));
        if (any_split)
            table.push_back(std::move(second));
    }

    PrintJobTable table;

private:
    PrintCell placed(qint64 left, qint64 top, const QString& text, bool zero_marker = false) const
    {
        return {to_dots(left + _layout.zbj), to_dots(top + _layout.sbj), text, zero_marker};
    }

    /// Cut toward zero, which stored templates have been adjusted to.
    int to_dots(qint64 hundredths) const
    {
        const double dots = double(hundredths) * _layout.bfb;
        if (std::abs(dots) > MAX_DOTS)
            throw Error(QString("坐标值 %1 超出范围").arg(hundredths));
        return int(dots);
    }

    const PrintData& _data;
    PrintLayout _layout;
    std::vector<bool> _is_max_0_list;
};

} // namespace

PrintJobTable make_print_job(const PrintData& data, const PrintLayout& layout)
{
    JobBuilder builder(data, layout);
    for (const QString& name : data.final_data.column_names()) {
        const QStringList group = data.final_zb.value(name).split(',');
        if (name != "票据名称" && group.size() >= 2)
            builder.add_column(name, group);
    }
    return std::move(builder.table);
}

double printer_scale(int dots_per_inch)
{
    return std::nearbyint(dots_per_inch / 10.0) / 10; // an exact half goes to the even neighbour
}
