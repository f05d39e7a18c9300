#include "core/tamo_w/tamo_w.h"

#include "core/store/list_file.h"
#include "core/widgets/message_boxes.h"
#include "platform/files.h"
#include "support/feather.h"
#include "support/workbook.h"

#include <QFileDialog>
#include <QTimer>

namespace {

constexpr char TABLE_STYLE[] = R"(
QTableView::item:alternate { background-color: #f0fff0; }
QTableView::item:selected { background-color: #3399ff; color: white; }
QHeaderView::section:horizontal { background-color: #c0ffc0; border: 1px solid #ffffff; }
QHeaderView::section:horizontal:hover { background-color: #a0ffa0; }
)";

} // namespace

void MyTamo::_setup_table_view(QTableView* table, const Widths& widths, bool hide_first, bool select)
{
    // Switching sorting on sorts by the column that has the arrow, so no column may have it.
    QHeaderView* header = table->horizontalHeader();
    header->setSortIndicator(-1, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    table->setSelectionBehavior(select ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->show();
    table->setAlternatingRowColors(true);
    table->setStyleSheet(TABLE_STYLE);
    for (QWidget* part : QWidgetList{table, header, table->verticalHeader()}) // the new sheet has reset them
        part->setFont(table->window()->font());

    if (widths) {
        header->setStretchLastSection(false);
        for (int column = 0; column < header->count(); ++column) {
            // A column that an earlier set-up fitted to its contents would ignore its width.
            if (header->sectionResizeMode(column) != QHeaderView::Interactive) {
                header->setSectionResizeMode(column, QHeaderView::Interactive);
                table->setColumnWidth(column, header->defaultSectionSize());
            }
            if (column == 0 && hide_first)
                table->hideColumn(0);
            else if (size_t(column) < widths->size())
                table->setColumnWidth(column, (*widths)[size_t(column)]);
        }
    } else {
        QTimer::singleShot(10, table, [=] { _resize_columns(table, hide_first); });
    }
    header->setStretchLastSection(true);
}

void MyTamo::_resize_columns(QTableView* table, bool hide_first)
{
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (column == 0 && hide_first)
            table->hideColumn(0);
        else
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    header->setStretchLastSection(true);
}

std::unique_ptr<MyModel> MyTamo::show_new_model(QTableView* view, const Table& table,
                                                MyModel::Alignments alignments)
{
    auto model = std::make_unique<MyModel>(table, std::move(alignments));
    view->setModel(model.get());
    return model;
}

std::vector<int> MyTamo::selected_rows(const QTableView* view, bool partly)
{
    if (!view->selectionModel())
        return {};
    // From the ranges, which do not overlap: Qt's own list takes seconds for a whole year.
    std::map<int, int> selected_cells;
    for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected_cells[row] += range.width();
    }
    std::vector<int> rows;
    for (const auto& [row, cells] : selected_cells) {
        if (partly || cells >= view->model()->columnCount())
            rows.push_back(row);
    }
    return rows;
}

void MyTamo::show_newest_first(QTableView* view, MyModel& model, const Table& list)
{
    model.update_data(list);
    model.set_reverse_display(true);
    view->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    view->scrollToTop();
    update_ztl();
}

bool MyTamo::confirm_delete(int count)
{
    return confirm(this, QMessageBox::Warning, "确认删除",
                   QString("确定要删除选中的 %1 条数据吗？\n此操作不可撤销！").arg(count));
}

QString MyTamo::choose_workbook(const QString& caption)
{
    return QFileDialog::getOpenFileName(this, caption, {},
                                        platform::file_dialog_filter("Excel Files (*.xlsx;*.xls)"));
}

void MyTamo::report_wrong_header(const QStringList& wanted)
{
    notice(this, "导入模板错误！表头及顺序如下：\n" + wanted.join('|'));
}

void MyTamo::_export_dataframe(const Table& df, const QString& table_name, bool convert_amount)
{
    if (df.empty())
        return warn(this, "提示", table_name + "为空，无法导出");
    const QString proposal = table_name + "数据_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    const QString path =
        QFileDialog::getSaveFileName(this, "导出 Excel 文件", proposal, "Excel Files (*.xlsx)");
    if (path.isEmpty())
        return;

    guarded(this, "导出失败：", [&] {
        const QStringList amounts =
            convert_amount ? df.column_names().filter(QRegExp("^金额")) : QStringList();
        write_workbook(QFileInfo(path).suffix().isEmpty() ? path + ".xlsx" : path, df.without("ID"), amounts);
        success(this, table_name + "已导出至：" + path);
    });
}

std::unique_ptr<MyModel> MyTamo::_delete_selected_rows(QTableView* view, const MyModel* model,
                                                       const QString& file_path)
{
    std::vector<Row> rows_to_delete;
    for (const int row : selected_rows(view)) {
        const QStringList texts = to_texts(model->get_row_values(row, true));
        rows_to_delete.emplace_back(texts.begin(), texts.end());
    }
    if (rows_to_delete.empty()) {
        notice(this, "请至少选择一行！");
        return nullptr;
    }
    if (!confirm_delete(int(rows_to_delete.size())))
        return nullptr;

    return guarded(this, "删除失败：", [&]() -> std::unique_ptr<MyModel> {
        const Table stored = read_feather(file_path);
        if (stored.empty()) {
            notice(this, "数据已为空");
            return nullptr;
        }
        const Table kept =
            without_rows(stored, Table(text_schema(model->table().column_names()), rows_to_delete));
        if (kept.row_count() == stored.row_count()) {
            warn(this, "警告", "未找到匹配行");
            return nullptr;
        }

        write_feather(file_path, kept);
        auto new_model = show_new_model(view, kept);
        new_model->set_reverse_display(true);
        view->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
        view->scrollToTop();
        success(this, QString("已删除 %1 条数据！").arg(rows_to_delete.size()));
        return new_model;
    });
}

std::optional<Table> MyTamo::_update_selected_row(QTableView* view, MyModel& model, const QString& file_path,
                                                  const QStringList& columns, const Row& new_values)
{
    const auto refuse = [this](const QString& text) {
        notice(this, text);
        return std::nullopt;
    };
    const std::vector<int> rows = selected_rows(view);
    if (rows.size() != 1)
        return refuse(rows.empty() ? "请先选择一行数据！" : "请只选择一行进行修改！");
    if (!QFileInfo::exists(file_path))
        return refuse("数据文件不存在！");

    const Record selected = model.get_row_data(rows.front(), true);
    Row old_values;
    for (const QString& column : columns)
        old_values.push_back(field(selected, column));
    old_values = blanks_as_null(old_values);

    return guarded(this, "修改失败：", [&]() -> std::optional<Table> {
        const Table stored = read_feather(file_path);
        if (stored.empty())
            return refuse("文件为空，无法修改");
        const Table matched = blanks_as_null(stored, columns);
        const std::optional<int> target_pos = matched.equal_to(columns, old_values).first();
        if (!target_pos) {
            warn(this, "警告", "未找到匹配的原始行，可能数据已被修改，请刷新后重试");
            return std::nullopt;
        }
        Mask duplicates = matched.equal_to(columns, blanks_as_null(new_values));
        duplicates.set(*target_pos, false);
        if (duplicates.any())
            return refuse("修改后的数据与已有记录重复，请重新输入！");
        if (!confirm(this, QMessageBox::Warning, "确认修改", "确定要修改该行数据吗？\n修改后不可撤销！"))
            return std::nullopt;

        const Table updated = replace_in_list(file_path, columns, old_values, new_values);
        model.update_data(updated);
        success(this, "数据修改成功！");
        return updated;
    });
}
