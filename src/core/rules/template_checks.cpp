#include "core/rules/template_checks.h"

#include "core/config.h"
#include "core/rules/coordinates.h"

#include <QHash>

namespace {

bool is_margin(const QString& text)
{
    return is_coordinate_string(text) && text.count(',') == 1;
}

/// Blanks at either end of a name cannot be seen, and the records page would not find the name with them.
Table with_trimmed_names(const Table& rows)
{
    std::vector<Value> names;
    for (int row = 0; row < rows.row_count(); ++row) {
        const Value name = rows.value(row, "票据名称");
        names.push_back(is_null(name) ? name : Value(to_text(name).trimmed()));
    }
    return rows.with_column({"票据名称", ColumnType::Text}, names);
}

} // namespace

std::optional<QString> _t4_validate_row_data(const Record& row, int row_index)
{
    const auto text = [&](const QString& column) { return to_text(field(row, column)); };
    const QString name = text("票据名称");
    const QString number = "第" + QString::number(row_index + 1) + "行";
    const auto fault = [&](const QString& column, const QString& rest) {
        return number + "“" + name + "”：“" + column + "” " + rest;
    };
    if (name.isEmpty())
        return number + "：票据名称不能为空。";

    const int box_count = parse_box_count(text("金额栏数")).value_or(0);
    if (box_count == 0)
        return fault("金额栏数",
                     (is_null(field(row, "金额栏数")) ? "None" : text("金额栏数")) + " 必须为正整数。");

    if (const QString margin = text("整体边距"); !is_margin(margin))
        return fault("整体边距", (margin.isEmpty() ? "为空值" : margin)
                                     + " 格式错误，必须为“非负整数,非负整数”格式(如 0,0)。");

    for (const QString& column : PJ_BT_NON_MONEY) {
        if (const QString value = text(column); !value.trimmed().isEmpty() && !is_coordinate_string(value))
            return fault(column,
                         value + " 错误，格式如下：5,10或5,10,20或5,10,20,1或5,10,,1或5,10|50,50,10。");
    }
    for (const QString& column : digit_columns(box_count)) {
        const QString value = text(column);
        if (value.trimmed().isEmpty())
            return fault(column, "为空值，不能为空。");
        if (!is_coordinate_string(value))
            return fault(column, value + " 格式错误，只能包含 0-9,| 符号。");
    }
    return std::nullopt;
}

CheckedTemplates check_imported_templates(const Table& sheet_rows)
{
    const Table rows = with_trimmed_names(sheet_rows);
    Mask valid(rows.row_count(), false);
    QStringList faults;
    QHash<QString, int> first_rows;
    const QStringList names = rows.texts("票据名称");
    for (int row = 0; row < names.size(); ++row) {
        const QString& name = names[row];
        if (const int first = first_rows.value(name, row); first != row && !name.isEmpty()) {
            valid.set(first, false);
            faults += QString("第%1行和第%2行“").arg(first + 1).arg(row + 1) + name + "”重复。";
            continue;
        }
        first_rows.insert(name, row);
        if (const auto fault = _t4_validate_row_data(rows.record(row), row))
            faults += *fault;
        else
            valid.set(row);
    }
    return {rows.filter(valid), faults};
}

QStringList picked_template_faults(const Record& row)
{
    const auto text = [&](const QString& column) { return to_text(field(row, column)); };
    QStringList faults;
    if (text("票据名称").trimmed().isEmpty())
        faults += "【票据名称】不能为空";

    const QString count_text = text("金额栏数");
    if (count_text.trimmed().isEmpty())
        return faults << "【金额栏数】不能为空";
    const int box_count = parse_box_count(count_text.trimmed()).value_or(0);
    if (box_count == 0)
        return faults << "【金额栏数】必须为正整数，当前值:" + count_text;

    const QStringList required = digit_columns(box_count);
    for (const QString& column : required + PJ_BT_NON_MONEY + PJ_BT_MONEY.mid(required.size())) {
        const QString value = text(column).trimmed();
        if (value.isEmpty() && required.contains(column))
            faults += "【" + column + "】不能为空";
        else if (!value.isEmpty() && !is_coordinate_string(value))
            faults += "【" + column + "】坐标格式错误，当前值:" + text(column);
    }
    return faults;
}
