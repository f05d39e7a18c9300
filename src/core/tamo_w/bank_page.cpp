/*
 * Runs the page on which the user keeps two lists of bank details, one of them chosen by a pair of
 * radio buttons. Four input fields serve both for entering a row and for the patterns of a query.
 * Saving, changing and importing work on the chosen file and then reload it, which refreshes both
 * the table shown and the copy in memory that queries filter. The query button's label holds the
 * state of the page: it says whether the next press searches or clears.
 */
#include "core/tamo_w/tamo_w.h"

#include "core/config.h"
#include "core/rules/import_cleaning.h"
#include "core/rules/queries.h"
#include "core/store/list_file.h"
#include "core/widgets/message_boxes.h"
#include "support/feather.h"
#include "support/text.h"

namespace {

const QString NAME_REQUIRED = "『单位名称』必填！";

const QString NO_SEPARATOR = "『%1』不能含有“|”！";

QString repeated_rows_text(const QStringList& rows)
{
    // Up to five rows are listed in full, and the text then ends with a line break; with more, a
    // line about the rest closes it instead.
    constexpr int LISTED = 5;
    return "发现完全重复的行（将保留最后出现的一条）：\n" + first_lines(rows, LISTED, "...还有 %1 行重复")
           + (rows.size() > LISTED ? "" : "\n");
}

} // namespace

std::array<QLineEdit*, 4> MyTamo::bank_fields() const
{
    // The order is that of the columns in YH_XX_BT: entries, queries and the filling of the fields
    // all pair the two by position.
    return {t2_kk_dwmc, t2_kk_yhzh, t2_kk_khyh, t2_kk_yhhh};
}

Row MyTamo::bank_entry() const
{
    Row entry;
    // A field of blanks only becomes a null, the form in which the lists hold an empty part.
    for (const QLineEdit* input : bank_fields())
        entry.push_back(null_if_empty(input->text().trimmed()));
    return entry;
}

void MyTamo::clear_bank_fields()
{
    for (QLineEdit* input : bank_fields())
        input->clear();
}

QString MyTamo::chosen_bank_file() const
{
    return t2_dx_1->isChecked() ? SK_DW_FILE : FK_DW_FILE;
}

bool MyTamo::_t2_check_duplicate(const Table& df, const Row& new_row_values, const QStringList& columns)
{
    return df.equal_to(columns, new_row_values).any();
}

void MyTamo::t2_bgk_load()
{
    // The model has to exist before the refresh, which fills it.
    t2_model = show_new_model(t2_bgk);
    _t2_refresh_cache();
}

void MyTamo::_t2_refresh_cache()
{
    const auto show_list = [this](const Table& list) {
        // Queries filter this copy, so it is replaced together with what the table shows.
        _t2_full_df = list;
        show_newest_first(t2_bgk, *t2_model, list);
        _setup_table_view(t2_bgk, {{280, 200, 300}});
    };
    try {
        show_list(read_list(chosen_bank_file(), YH_XX_BT_SCHEMA));
    } catch (const std::exception&) {
        show_list(Table(YH_XX_BT_SCHEMA)); // not the rows of the list chosen before
        throw;
    }
}

void MyTamo::t2_dxk_bh()
{
    // Both buttons signal one switch, and a damaged list is to be reported once.
    if (const auto* button = qobject_cast<QRadioButton*>(sender()); button && !button->isChecked())
        return;
    // The switch ends any query, so the label goes back along with the fields and the rows.
    t2_an_cx->setText("查询");
    clear_bank_fields();
    _t2_refresh_cache();
}

void MyTamo::dj_t2_bgk(const QModelIndex& index)
{
    const Record row = t2_model->get_row_data(index.row(), true);
    for (int i = 0; i < YH_XX_BT.size(); ++i)
        bank_fields().at(size_t(i))->setText(to_text(field(row, YH_XX_BT[i])));
}

void MyTamo::dj_t2_xz()
{
    clear_bank_fields();
    t2_kk_dwmc->setFocus();
}

void MyTamo::dj_t2_bc()
{
    const Row entry = bank_entry();
    // The first field is the unit's name, the only one that must be filled.
    if (is_null(entry.front()))
        return notice(this, NAME_REQUIRED);
    // lookup_items() joins the columns of a row with "|", so a part that contains one could not be
    // told from two parts.
    if (const auto name = field_with_separator(entry))
        return notice(this, NO_SEPARATOR.arg(*name));

    guarded(this, "保存数据失败：", [&] {
        // Stored empty texts become nulls before the comparison, because the entry holds nulls for
        // its empty fields. Saving also drops duplicates that the file already had.
        const Table stored =
            kept_once(blanks_as_null(read_list(chosen_bank_file(), YH_XX_BT_SCHEMA), YH_XX_BT));
        // The whole row is compared: the same unit with another account number is a new row.
        if (_t2_check_duplicate(stored, entry, YH_XX_BT))
            return notice(this, "重复录入，请修改后重新保存！");

        write_feather(chosen_bank_file(), stored.appended(entry));
        _t2_refresh_cache();
        success(this, "数据保存成功！");
    });
}

void MyTamo::dj_t2_xg()
{
    const Row entry = bank_entry();
    if (is_null(entry.front()))
        return notice(this, NAME_REQUIRED);
    if (const auto name = field_with_separator(entry))
        return notice(this, NO_SEPARATOR.arg(*name));
    _update_selected_row(t2_bgk, *t2_model, chosen_bank_file(), YH_XX_BT, entry);
    // Changed or not, the page then shows the list as stored, and no longer a query's rows.
    _t2_refresh_cache();
}

void MyTamo::dj_t2_dr()
{
    const QString path = choose_workbook("选择导入文件");
    if (path.isEmpty())
        return notice(this, "未选择文件");

    guarded(this, "导入失败：", [&] {
        const Sheet sheet = read_first_sheet(path, YH_XX_BT);
        // The checks go from a sheet without any content, through one with only a header, to a
        // header that differs, so each case gets its own message. The columns must match in name
        // and order.
        if (sheet.header.isEmpty())
            throw Error("工作表中没有任何内容");
        if (sheet.rows.empty())
            return notice(this, "Excel 文件为空");
        if (sheet.header != YH_XX_BT)
            return report_wrong_header(YH_XX_BT);

        const auto [rows, unnamed, with_separator, repeated] = clean_bank_rows(sheet.table(YH_XX_BT));
        // These warnings do not stop the import; the rows that remain go on.
        if (unnamed > 0)
            warn(this, "警告", QString("发现 %1 行\"单位名称\"为空，已忽略").arg(unnamed));
        if (with_separator > 0)
            warn(this, "警告", QString("发现 %1 行含有\"|\"，已忽略").arg(with_separator));
        if (rows.empty())
            return notice(this, with_separator > 0 ? "无有效数据可导入！" : "无有效数据（单位名称均为空）");
        if (!repeated.isEmpty())
            warn(this, "重复数据", repeated_rows_text(repeated));

        // With every column in the key, only fully equal rows replace each other. A row that the
        // list already holds moves to the end, and the count reported below includes it.
        merge_into_list(chosen_bank_file(), rows, YH_XX_BT);
        _t2_refresh_cache();
        success(this, QString("成功导入 %1 条数据！").arg(rows.row_count()));
    });
}

void MyTamo::dj_t2_cx()
{
    // Any label but the search one means that a query is shown: this press clears the fields,
    // loads the full list and does not search.
    if (t2_an_cx->text() != "查询") {
        t2_an_cx->setText("查询");
        dj_t2_xz();
        return _t2_refresh_cache();
    }

    TextConditions conditions;
    // The number of conditions so far is the index of the next column, so the first pattern goes
    // with the first column.
    for (const QString& pattern : to_texts(bank_entry()))
        conditions.push_back({YH_XX_BT[int(conditions.size())], pattern});
    check_patterns(conditions); // before the label changes, so that the user can mend it and press again
    t2_an_cx->setText("清空");

    // Filters the full list, not the rows shown, and leaves that list as it is for the next query.
    const Table found = _t2_full_df.filter(rows_matching(_t2_full_df, conditions));
    show_newest_first(t2_bgk, *t2_model, found);
    if (found.empty())
        notice(this, "无匹配数据！");
}

void MyTamo::dj_t2_dc()
{
    // Exports what the table shows, so after a query only the rows found.
    _export_dataframe(t2_model->table(), "银行资料");
}
