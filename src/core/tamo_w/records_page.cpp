#include "core/tamo_w/tamo_w.h"

#include "core/config.h"
#include "core/dy_w/dy_w.h"
#include "core/rules/import_cleaning.h"
#include "core/rules/queries.h"
#include "core/store/templates.h"
#include "core/widgets/choices.h"
#include "core/widgets/message_boxes.h"
#include "support/text.h"

#include <QFileInfo>

namespace {

const std::vector<int> COLUMN_WIDTHS = {0, 90, 100, 90, 110, 250, 250, 250};
const QString REQUIRED_FIELDS = "『票据名称』『金额』必填！";

/// The records shown in the rows, leaving out any without an ID, which no file can hold.
Table records_with_id(const MyModel& model, const std::vector<int>& rows)
{
    Mask with_id(model.rowCount(), false);
    for (const int row : rows)
        with_id.set(row, model.get_id_at_row(row).has_value());
    return model.table().filter(with_id);
}

} // namespace

void MyTamo::preload_t1_data()
{
    t1_data_manager = std::make_unique<DataManager>();
    t1_data_manager->load_data(QDate::currentDate().year());
}

void MyTamo::t1_bgk_load()
{
    t1_model = show_new_model(t1_bgk, t1_data_manager->current_df);
    _setup_table_view(t1_bgk, COLUMN_WIDTHS, true);
    update_ztl();
    report_load_failures();
}

void MyTamo::t1_zhk_load()
{
    // One damaged list must not leave the other boxes empty.
    guarded(this, {}, [&] { load_bill_types(); });
    guarded(this, {}, [&] { zhk_load(t1_kk_cpdw, {"单位名称"}, CP_DW_FILE); });
    guarded(this, {}, [&] { zhk_load(t1_kk_skdw, YH_XX_BT, SK_DW_FILE); });
    guarded(this, {}, [&] { zhk_load(t1_kk_fkdw, YH_XX_BT, FK_DW_FILE); });
}

void MyTamo::load_bill_types()
{
    t1_kk_pjmc->clear();
    t1_kk_pjmc->addItems(get_pj_name());
}

void MyTamo::show_records(const Table& records)
{
    // An empty register has no columns, and so had none to give the widths to.
    const bool had_columns = t1_model->columnCount() > 0;
    t1_model->update_data(records);
    if (!had_columns)
        _setup_table_view(t1_bgk, COLUMN_WIDTHS, true);
    t1_bgk->hideColumn(0);
    t1_bgk->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    update_ztl();
}

void MyTamo::report_load_failures()
{
    if (const QStringList& failures = t1_data_manager->load_failures; !failures.isEmpty())
        report_failure(this, "以下文件中的记录未能显示：\n" + failures.join('\n'));
}

Bill MyTamo::entered_bill() const
{
    return {.type = t1_kk_pjmc->currentText().trimmed(),
            .drawer = t1_kk_cpdw->currentText().trimmed(),
            .date = t1_kk_rq->date(),
            .fen = t1_kk_je->get_cents(),
            .payer = t1_kk_fkdw->currentText().trimmed(),
            .payee = t1_kk_skdw->currentText().trimmed(),
            .purpose = t1_kk_yt->text().trimmed(),
            .remark = t1_kk_bz->text().trimmed()};
}

void MyTamo::dj_t1_bgk(const QModelIndex& index)
{
    t1_current_editing_row_data = t1_model->get_row_data(index.row(), true);
    const Bill bill = Bill::from_record(t1_current_editing_row_data);
    t1_kk_pjmc->setEditText(bill.type);
    t1_kk_cpdw->setEditText(bill.drawer);
    t1_kk_rq->setDate(bill.date);
    t1_kk_je->set_cents(bill.fen);
    t1_kk_fkdw->setEditText(bill.payer);
    t1_kk_skdw->setEditText(bill.payee);
    t1_kk_yt->setText(bill.purpose);
    t1_kk_bz->setText(bill.remark);
}

void MyTamo::dj_t1_yckj()
{
    t1_yc_rq->setVisible(t1_yc_rq->isHidden());
    t1_an_yckj->setText(t1_yc_rq->isHidden() ? ">" : "<");
}

void MyTamo::dj_t1_xz()
{
    t1_kk_fkdw->setEditText({});
    t1_kk_skdw->setEditText({});
    t1_kk_rq->setDate(QDate::currentDate());
    t1_kk_je->set_value(0);
    t1_kk_yt->clear();
    t1_kk_bz->clear();
    t1_kk_pjmc->setFocus();
}

void MyTamo::dj_t1_bc()
{
    const Bill bill = entered_bill();
    if (bill.type.isEmpty())
        return notice(this, REQUIRED_FIELDS);

    const bool saved = guarded(this, "保存数据失败：", [&] {
        if (!get_pj_name().contains(bill.type))
            notice(this, "      票据名称“" + bill.type + "”不存在，\n请先设置其字符坐标信息!");
        else if (save_bill(*t1_data_manager, bill))
            return true;
        else
            notice(this, "重复录入，请修改后重新保存！");
        return false;
    });
    if (!saved)
        return;

    show_records(t1_data_manager->current_df);
    t1_bgk->scrollToTop();
    success(this, "数据保存成功！");
    remember_parties(bill);
}

void MyTamo::dj_t1_xg()
{
    const Record& remembered = t1_current_editing_row_data;
    if (remembered.empty())
        return notice(this, "请先单击选择要修改的行！");
    const std::optional<qint64> id = parse_integer(to_text(field(remembered, "ID")));
    if (!id)
        return notice(this, "无法获取数据ID！");
    const Bill bill = entered_bill();
    if (bill.is_stored_as(remembered))
        return notice(this, "数据未修改！");
    if (bill.type.isEmpty())
        return notice(this, REQUIRED_FIELDS);

    guarded(this, "修改数据失败：", [&] {
        if (!get_pj_name().contains(bill.type))
            return notice(this, "票据名称“" + bill.type + "”不存在，请先设置其字符坐标信息！");
        if (!modify_bill(*t1_data_manager, Table::from_record(remembered), bill))
            return notice(this, "修改后数据与现有数据重复！");

        t1_current_editing_row_data = bill.with_id(*id).record(0);
        show_records(t1_data_manager->current_df);
        t1_bgk->scrollToTop();
        success(this, "数据已修改！");
        remember_parties(bill);
    });
}

void MyTamo::dj_t1_dr()
{
    const QString path = choose_workbook("文件选择");
    if (path.isEmpty())
        return notice(this, "你未选择文件！");

    const int shown_before = t1_data_manager->get_total_rows();
    const int imported = guarded(this, "导入失败：", [&] {
        const auto refuse = [this](const QString& text) {
            notice(this, text);
            return 0;
        };
        Sheet sheet = read_first_sheet(path, bill_text_fields());
        if (sheet.rows.empty())
            return refuse("文件为空或没有有效数据！");
        if (!has_bill_columns(sheet)) {
            report_wrong_header(BILL_FIELDS);
            return 0;
        }

        const auto [valid, faults] = clean_bills(std::move(sheet), get_pj_name());
        if (!faults.isEmpty())
            warn(this, "导入警告",
                 "以下数据无效，已自动跳过：\n" + first_lines(faults, 20, "...还有 %1 个错误未显示"));
        if (valid.empty())
            return refuse("无有效数据可导入！");
        const int count = import_bills(*t1_data_manager, valid);
        return count > 0 ? count : refuse("数据已全部存在，无新数据导入。");
    });

    // Also after a failure: the years written before it stay written.
    if (t1_data_manager->get_total_rows() != shown_before) {
        show_records(t1_data_manager->current_df);
        t1_bgk->scrollToTop();
    }
    if (imported > 0)
        notice(this, QString("成功导入 %1 条数据！").arg(imported));
}

void MyTamo::dj_t1_sc()
{
    const Table selected = records_with_id(*t1_model, selected_rows(t1_bgk));
    if (selected.empty())
        return notice(this, "选中的数据缺少 ID，无法删除！");
    if (!confirm_delete(selected.row_count()))
        return;

    const int shown_before = t1_data_manager->get_total_rows();
    const std::optional<int> deleted = delete_bills(*t1_data_manager, selected);
    // Also after a failure, if it came in a later year than the first.
    if (deleted || t1_data_manager->get_total_rows() != shown_before)
        show_records(t1_data_manager->current_df);
    if (!deleted)
        warn(this, "失败", "删除操作失败，请检查日志。");
    else if (*deleted == 0)
        notice(this, "选中的数据已不在文件中，未删除任何数据。");
    else
        success(this, QString("已删除 %1 条数据！").arg(*deleted));
}

void MyTamo::dj_t1_cx()
{
    if (t1_an_cx->text() == "查询")
        query_records();
    else
        clear_record_query();
}

void MyTamo::query_records()
{
    const Bill wanted = entered_bill();
    const TextConditions conditions = {{"票据名称", wanted.type, true},  {"出票单位", wanted.drawer, true},
                                       {"付款单位", wanted.payer, true}, {"收款单位", wanted.payee, true},
                                       {"用途", wanted.purpose},         {"备注", wanted.remark}};
    check_patterns(conditions); // before anything changes, so that the user can mend it and press again
    t1_an_cx->setText("清空");

    const bool in_range = !t1_yc_rq->isHidden();
    const QDate other_date = in_range ? t1_kk_rq1->date() : wanted.date;
    const Table records =
        t1_data_manager->load_data(std::min(wanted.date, other_date), std::max(wanted.date, other_date));
    report_load_failures();
    if (records.empty())
        return notice(this, "指定日期范围内无数据！");

    Mask rows = rows_with_amount(records, wanted.fen,
                                 in_range ? std::optional(t1_kk_je1->get_cents()) : std::nullopt);
    rows &= rows_matching(records, conditions);
    show_records(records.filter(rows));
    t1_bgk->scrollToTop();
    if (!rows.any())
        notice(this, "无匹配数据！");
}

void MyTamo::clear_record_query()
{
    t1_an_cx->setText("查询");
    for (QComboBox* box : {t1_kk_cpdw, t1_kk_pjmc, t1_kk_fkdw, t1_kk_skdw})
        box->setEditText({});
    t1_kk_je->clear();
    t1_kk_je1->clear();
    t1_kk_yt->clear();
    t1_kk_bz->clear();
    t1_kk_yt->setFocus();

    show_records(t1_data_manager->reload_data());
    t1_bgk->scrollToTop();
    report_load_failures();
}

void MyTamo::dj_t1_dc()
{
    _export_dataframe(t1_model->table(), "开票");
}

void MyTamo::dj_t1_dy()
{
    guarded(this, "打开打印窗口失败:\n", [&] {
        std::optional<PrintData> print_data = t1_get_selected_data();
        if (!print_data)
            return warn(this, "提示", "未选择有效数据或数据格式有误！");

        dy_window = new MyDy(this, std::move(*print_data),
                             [this, to_print = records_with_id(*t1_model, selected_rows(t1_bgk, true))] {
                                 require_stored_as_shown(*t1_data_manager, to_print);
                             });
        dy_window->setWindowModality(Qt::ApplicationModal);
        dy_window->setAttribute(Qt::WA_DeleteOnClose);
        dy_window->move(frameGeometry().center() - dy_window->rect().center());
        dy_window->show();
        dy_window->raise();
        dy_window->activateWindow();
    });
}

std::optional<PrintData> MyTamo::t1_get_selected_data()
{
    return guarded(this, "获取数据失败:\n", [&]() -> std::optional<PrintData> {
        if (!t1_model) {
            warn(this, "提示", "表格模型为空！");
            return std::nullopt;
        }
        std::vector<Row> displayed;
        for (const int row : selected_rows(t1_bgk, true))
            displayed.push_back(t1_model->get_row_values(row));
        if (displayed.empty()) {
            notice(this, "未选择打印数据！");
            return std::nullopt;
        }

        const Table bills(text_schema(t1_model->table().column_names()), displayed);
        QStringList types = bills.texts("票据名称");
        types.removeDuplicates();
        if (types.size() > 1) {
            notice(this, QString("选择了%1种打印票据，\n每次打印只能选一种票据。").arg(types.size()));
            return std::nullopt;
        }
        if (!QFileInfo::exists(ZF_ZB_FILE))
            throw Error("无坐标数据文件，请先设置字符坐标信息！");
        const std::optional<Record> bill_template = find_template(types.front());
        if (!bill_template)
            throw Error("“" + types.front() + "”无坐标数据，请先设置！");
        return make_print_data(bills, *bill_template);
    });
}
