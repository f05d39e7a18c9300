#include "core/rules/print_data.h"

#include "core/config.h"
#include "core/rules/coordinates.h"
#include "core/utilities/capitals.h"
#include "support/error.h"
#include "support/text.h"

namespace {

/// For each printable field, the text of every bill.
using Fields = QHash<QString, QStringList>;

/// Spreads a field over new ones. `split` gives the pieces of one text; the pieces that it lacks are empty.
template <typename Split>
void split_exact_cols(Fields& fields, const QString& col_name, const QStringList& new_cols, Split split)
{
    const QStringList texts = fields.value(col_name);
    for (const QString& name : new_cols)
        fields[name].clear();
    for (const QString& text : texts) {
        const QStringList pieces = split(text);
        for (int i = 0; i < new_cols.size(); ++i)
            fields[new_cols[i]] += pieces.value(i);
    }
}

Fields printable_fields(const Table& bills, int max_cols)
{
    Fields fields;
    for (const QString& name : BILL_FIELDS)
        fields[name] = bills.texts(name);
    for (const QString side : {"付款", "收款"})
        split_exact_cols(fields, side + "单位", {side + "单位", side + "账号", side + "银行", side + "行号"},
                         [](const QString& party) { return party.split('|'); });
    split_exact_cols(fields, "日期", {"年", "月", "日"}, [](const QString& date) {
        return date.split('-') << "1"
                               << "1";
    });
    split_exact_cols(fields, "金额", digit_columns(max_cols),
                     [&](const QString& amount) { return process_money(amount, max_cols); });
    return fields;
}

/// One part for each of `count` groups: the last part repeats if there are too few, and takes the rest if
/// there are too many.
QStringList remark_parts(const QString& remark, int count)
{
    QStringList parts = split_into(remark, '|', std::min(count, remark.count('|') + 1));
    while (parts.size() < count)
        parts += QString(parts.back());
    return parts;
}

void add_column(PrintData& data, const QString& name, const QStringList& texts, const QString& group)
{
    data.final_data = data.final_data.with_column({name, ColumnType::Text}, {texts.begin(), texts.end()});
    data.final_zb[name] = group;
}

void add_field(PrintData& data, const QString& name, const QStringList& texts, const QString& coordinates)
{
    const QStringList groups = coordinates.split('|');
    if (groups.size() == 1 || name == "票据名称")
        return add_column(data, name, texts, coordinates);

    const bool is_remark = name == "备注";
    const bool spread = is_remark && !texts.filter("|").isEmpty();
    for (int k = 0; k < groups.size(); ++k) {
        QStringList group_texts = texts;
        if (spread) {
            for (QString& text : group_texts)
                text = remark_parts(text, groups.size()).at(k);
        }
        add_column(data, name + '_' + QString::number(k + 1), group_texts,
                   groups[is_remark && !spread ? 0 : k]);
    }
}

void read_layout(PrintData& data, const Record& bill_template)
{
    const auto text = [&](const QString& name, const QString& otherwise) {
        const QString stored = to_text(field(bill_template, name));
        return stored.isEmpty() ? otherwise : stored;
    };
    const QString margin = text("整体边距", "0,0");
    const QStringList offsets = split_into(margin, ',', 2);
    const auto left = parse_integer(offsets[0]);
    const auto top = parse_integer(offsets[1]);
    if (!left || !top)
        throw Error("整体边距“" + margin + "”不是两个整数");

    const QString count_text = text("金额栏数", "0");
    const auto count = parse_box_count(QString::number(parse_integer(count_text).value_or(-1)));
    if (!count)
        throw Error("金额栏数“" + count_text + "”不是非负整数");

    data.pj_name = text("票据名称", {});
    data.max_cols = *count;
    data.zbj = *left;
    data.sbj = *top;
}

} // namespace

QStringList process_money(const QString& amount_str, int max_cols)
{
    QString rest = without_amount_marks(amount_str);
    while (rest.startsWith('0'))
        rest.remove(0, 1);
    if (!amount_str.isEmpty())
        rest.prepend("¥");

    QStringList slots;
    for (int box = 0; box < std::min(max_cols, PJ_BT_MONEY.size()); ++box) {
        slots += rest.right(1);
        rest.chop(1);
    }
    return slots << rest;
}

PrintData make_print_data(const Table& bills, const Record& bill_template)
{
    PrintData data;
    read_layout(data, bill_template);
    const Fields fields = printable_fields(bills, data.max_cols);
    for (const auto& [name, coordinates] : bill_template) {
        if (fields.contains(name) && !to_text(coordinates).isEmpty())
            add_field(data, name, fields[name], to_text(coordinates));
    }
    return data;
}
