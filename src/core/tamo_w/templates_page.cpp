/*
 * Runs the templates page on top of the template file. The table shows the whole file, and edits,
 * deletions and imports reach the file before the view. A click remembers the template's name and
 * the column, and saving a cell relies on both. After a deletion or an import the bill types are
 * loaded again, because they come from the templates.
 */
#include "core/tamo_w/tamo_w.h"

#include "core/config.h"
#include "core/qzb/qzb.h"
#include "core/rules/template_checks.h"
#include "core/store/templates.h"
#include "core/widgets/message_boxes.h"
#include "support/feather.h"
#include "support/text.h"
#include "support/workbook.h"

#include <QFileInfo>

namespace {

QString cell_edit_label(const QString& subject)
{
    return "『" + subject + "』坐标参数:";
}

} // namespace

MyModel::Alignments MyTamo::t4_alignment(const Table& templates)
{
    // Gives every column an alignment, so that none is left to the model's choice by name: 金额栏数
    // contains 金额 and would otherwise stand on the right like an amount.
    MyModel::Alignments alignments(size_t(templates.column_count()), Qt::AlignLeft | Qt::AlignVCenter);
    if (alignments.size() > 1)
        alignments[1] = Qt::AlignCenter; // 金额栏数
    return alignments;
}

void MyTamo::t4_bgk_load()
{
    if (!QFileInfo::exists(ZF_ZB_FILE))
        return warn(this, "提示", "文件不存在或未选择有效选项");

    const Table templates = read_feather(ZF_ZB_FILE);
    // The assignment destroys the old model only after the view has the new one.
    t4_model = show_new_model(t4_bgk, templates, t4_alignment(templates));
    update_ztl();
    _setup_table_view(t4_bgk, {{90, 60}}, false, true);
}

void MyTamo::dj_t4_bgk(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The stored text: the table shows only ten characters of the column 日期.
    t4_kk_cs->setText(index.data(MyModel::RawDataRole).toString());
    _t4_current_col_name = t4_model->headerData(index.column(), Qt::Horizontal).toString();
    // The key for the store. The first column is 票据名称, whose name has no date keyword, so its
    // display text is not shortened.
    _t4_current_row_id = index.siblingAtColumn(0).data().toString();
    t4_bq->setText(cell_edit_label(_t4_current_row_id + '-' + _t4_current_col_name));
}

void MyTamo::dj_t4_xg()
{
    // isHidden is the panel's own state; isVisible would also be false while a parent is hidden.
    t4_yc_rq->setVisible(t4_yc_rq->isHidden());
    t4_bq->setText(cell_edit_label("票据"));
    t4_kk_cs->clear();
}

void MyTamo::dj_t4_bc()
{
    // The full-width comma is stored as the ASCII one: 12，30 becomes 12,30.
    const QString text = t4_kk_cs->text().replace("，", ",");
    guarded(this, "更新数据失败：", [&] {
        // The store first: the table must never show a text that is not in it.
        const bool is_shown =
            t4_model && t4_model->table().equal_to({"票据名称"}, {_t4_current_row_id}).any();
        // If the page was never loaded, or the template has left the table since the click, there
        // is no edit and nothing is stored.
        const std::optional<TemplateCellEdit> edit =
            is_shown ? edit_template_cell(_t4_current_row_id, _t4_current_col_name, text) : std::nullopt;
        if (!edit)
            return warn(this, "保存失败", "更新数据失败");
        // A template that the import would refuse prints wrongly, or not at all.
        const Record changed = edit->templates.record(edit->row);
        if (const auto fault = _t4_validate_row_data(changed, edit->row))
            return warn(this, "保存失败", *fault);
        store_template_cell(*edit);
        // The cell gets its value from the changed record, not from the typed text. If the model
        // cannot take it, the whole page is loaded again.
        if (!t4_model->update_cell_by_id(_t4_current_row_id, _t4_current_col_name,
                                         field(changed, _t4_current_col_name)))
            t4_bgk_load();
    });
}

void MyTamo::dj_t4_sc()
{
    if (!QFileInfo::exists(ZF_ZB_FILE))
        return notice(this, "数据文件不存在");

    if (auto new_model = _delete_selected_rows(t4_bgk, t4_model.get(), ZF_ZB_FILE)) {
        t4_model = std::move(new_model);
        update_ztl();
    }
    load_bill_types();
}

void MyTamo::dj_t4_dr()
{
    const QString path = choose_workbook("选择导入文件");
    if (path.isEmpty())
        return notice(this, "未选择文件");

    guarded(this, "导入失败：", [&] {
        const Sheet sheet = read_first_sheet(path, TEMPLATE_COLUMNS);
        // A workbook with nothing but a header counts as empty.
        if (sheet.rows.empty())
            return notice(this, "Excel 文件为空");
        // Neither the order of the columns nor extra ones matter to this check: what remains are
        // the wanted names that the header lacks.
        QStringList missing = TEMPLATE_COLUMNS;
        for (const QString& name : sheet.header)
            missing.removeOne(name);
        if (!missing.isEmpty())
            return notice(this, "导入模板缺少以下字段：\n" + missing.join(", "));

        // Faulty rows do not stop the import: the user sees up to 20 faults, and the valid rows
        // still go in.
        const auto [valid, faults] = check_imported_templates(sheet.table(TEMPLATE_COLUMNS));
        if (!faults.isEmpty())
            warn(this, "导入警告",
                 "      不会被导入以下错误数据：\n" + first_lines(faults, 20, "...还有%1个错误未显示！"));
        if (valid.empty())
            return notice(this, "无有效数据导入！");

        const Table merged = store_templates(valid);
        t4_model = show_new_model(t4_bgk, merged, t4_alignment(merged));
        update_ztl();
        _setup_table_view(t4_bgk);
        t4_bgk->scrollToTop();
        load_bill_types();
        success(this, QString("成功导入 %1 条数据！").arg(valid.row_count()));
    });
}

void MyTamo::dj_t4_dc()
{
    _export_dataframe(t4_model ? t4_model->table() : Table(), "字符坐标", false);
}

void MyTamo::dj_t4_qzb()
{
    Qzb picker(this);
    // Set before the dialog is shown, because changing a window flag hides a visible window.
    picker.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Connected before exec, which blocks until the picker closes, so that a save updates the
    // table while the picker is still open.
    wire(&picker, &Qzb::data_saved, this, &MyTamo::t4_bgk_load);
    picker.exec();
    raise();
    activateWindow();
}
