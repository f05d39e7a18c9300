#include "core/tamo_w/tamo_w.h"

#include "core/config.h"
#include "core/rules/queries.h"
#include "core/store/list_file.h"
#include "core/widgets/message_boxes.h"

#include <QFileInfo>

std::pair<QString, MyTamo::Widths> MyTamo::_t3_filepath() const
{
    const Widths bank_widths = {{280, 200, 300}};
    const QHash<QString, std::pair<QString, Widths>> file_map = {
        {"出票单位", {CP_DW_FILE, {}}},
        {"收款单位", {SK_DW_FILE, bank_widths}},
        {"付款单位", {FK_DW_FILE, bank_widths}},
        {"字体样式", {FONT_FILE, {}}},
    };
    return file_map.value(t3_kk_lb->currentText());
}

void MyTamo::t3_bgk_load()
{
    t3_model = show_new_model(t3_bgk);
    _t3_refresh_cache();
}

void MyTamo::_t3_refresh_cache()
{
    const std::pair<QString, Widths> list = _t3_filepath();
    _t3_full_df = guarded(this, {}, [&] { return read_or_empty(list.first); });
    show_newest_first(t3_bgk, *t3_model, _t3_full_df);
    _setup_table_view(t3_bgk, list.second);
}

void MyTamo::t3_zhk_bh()
{
    _t3_refresh_cache();
    t3_kk->clear();
}

void MyTamo::dj_t3_bgk(const QModelIndex& index)
{
    static const QRegularExpression outer_bars(R"(^\|+|\|+$)");
    t3_kk->setText(to_texts(t3_model->get_row_values(index.row(), true)).join('|').remove(outer_bars));
}

void MyTamo::dj_t3_cx()
{
    const QString keyword = t3_kk->text().trimmed().section('|', 0, 0);
    if (keyword.isEmpty())
        return show_newest_first(t3_bgk, *t3_model, _t3_full_df);
    if (_t3_full_df.column_count() == 0)
        return warn(this, "提示", "无法构建查询条件，请检查数据列");

    const Table found = _t3_full_df.filter(rows_containing(_t3_full_df, keyword));
    show_newest_first(t3_bgk, *t3_model, found);
    if (found.empty())
        notice(this, "无匹配数据！");
}

void MyTamo::dj_t3_sc()
{
    const QString file_path = _t3_filepath().first;
    if (!QFileInfo::exists(file_path))
        return notice(this, "数据文件不存在或未选择");

    if (auto new_model = _delete_selected_rows(t3_bgk, t3_model.get(), file_path)) {
        t3_model = std::move(new_model);
        _t3_full_df = t3_model->table();
        update_ztl();
    }
}
