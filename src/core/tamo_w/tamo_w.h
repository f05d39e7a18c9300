#pragma once

#include "core/rules/print_data.h"
#include "core/store/bills.h"
#include "core/widgets/data_model.h"
#include "ui_tamo.h"

#include <QPointer>

#include <memory>

class MyDy;

/// Creates the one application object of the main process, with its fonts and its button style.
std::unique_ptr<QApplication> create_application(int& argc, char** argv);

/// The main window. The pages are t0 home, t1 records, t2 bank information, t3 lookup lists, t4 templates
/// and t5 tutorial; "dj_" is a click. Each page's methods have a source file of their own.
class MyTamo : public QWidget, public Ui_Tamo {
    Q_OBJECT

public:
    /// Shows the window.
    MyTamo();
    ~MyTamo() override;

    QPointer<MyDy> dy_window; ///< the open print dialog
    std::unique_ptr<DataManager> t1_data_manager;
    // A page has no model until it is first loaded.
    std::unique_ptr<MyModel> t1_model;
    std::unique_ptr<MyModel> t2_model;
    std::unique_ptr<MyModel> t3_model;
    std::unique_ptr<MyModel> t4_model;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Widths =
        std::optional<std::vector<int>>; ///< of the leading columns; none fits all to their contents

    // The shell: tamo_w.cpp
    void init_ui();
    void sz_windows(); ///< sets up the window and the first state of every page
    void set_up_pages();
    void zy_bj();         ///< lays out the home page
    void handle_signal(); ///< connects the widgets to their handlers
    void open_page(QWidget* page, const QString& title);
    void update_tab_bar();
    void tab_clocks(int index); ///< closes a page's tab
    void out_tab();             ///< closes the panels of the pages that are not current
    void update_ztl();          ///< updates the record counter
    void dj_help();             ///< shows or hides the contact number

    // The home page: home_page.cpp
    void dj_t0_sjlr(); ///< 数据录入: opens the records page
    void dj_t0_yhxx(); ///< 银行信息: opens the bank information page
    void dj_t0_rysj(); ///< 冗余数据: opens the lookup-list page
    void dj_t0_zfzb(); ///< 字符坐标: opens the templates page
    void dj_t0_czjc(); ///< 操作教程: opens the tutorial
    void dj_t0_wf();   ///< 数据维护: shows or hides the next two buttons
    void dj_t0_bf();   ///< 备份: backs up
    void dj_t0_hf();   ///< 恢复: restores

    // What the table pages share: table_operations.cpp
    static void _setup_table_view(QTableView* table, const Widths& widths = {}, bool hide_first = false,
                                  bool select = false);
    static void _resize_columns(QTableView* table, bool hide_first);
    /// Puts a new model on the view. The old one may be destroyed afterwards.
    static std::unique_ptr<MyModel> show_new_model(QTableView* view, const Table& table = {},
                                                   MyModel::Alignments alignments = {});
    /// From top to bottom. A row counts if all its cells are selected or, with `partly`, if any is.
    static std::vector<int> selected_rows(const QTableView* view, bool partly = false);
    void show_newest_first(QTableView* view, MyModel& model, const Table& list);
    bool confirm_delete(int count);
    /// Empty if the user cancels.
    QString choose_workbook(const QString& caption);
    void report_wrong_header(const QStringList& wanted);
    void _export_dataframe(const Table& df, const QString& table_name = "数据", bool convert_amount = true);
    /// Removes every row of the file that equals a selected one. Returns the view's new model, or null if
    /// nothing was removed.
    std::unique_ptr<MyModel> _delete_selected_rows(QTableView* view, const MyModel* model,
                                                   const QString& file_path);
    /// Changes every row of the file that equals the selected one. Returns the new table if it did.
    std::optional<Table> _update_selected_row(QTableView* view, MyModel& model, const QString& file_path,
                                              const QStringList& columns, const Row& new_values);

    // The records page: records_page.cpp
    void preload_t1_data(); ///< makes a new store and loads the current year
    void t1_bgk_load();     ///< loads the table
    void t1_zhk_load();     ///< fills the combo boxes
    void load_bill_types();
    void show_records(const Table& records);
    void report_load_failures();
    Bill entered_bill() const;
    void dj_t1_bgk(const QModelIndex& index); ///< copies the clicked record into the form
    void dj_t1_yckj();                        ///< shows or hides the range panel
    void dj_t1_xz();                          ///< 新增: prepares the form for the next bill
    void dj_t1_bc();                          ///< 保存: saves the form as a new record
    void dj_t1_xg();                          ///< 修改: rewrites the record clicked last
    void dj_t1_dr();                          ///< 导入: imports records
    void dj_t1_sc();                          ///< 删除: deletes the selected records
    void dj_t1_cx();                          ///< 清空/查询: queries and clears in turn
    void query_records();
    void clear_record_query();
    void dj_t1_dc(); ///< exports the shown records
    void dj_t1_dy(); ///< 打印: opens the print dialog
    /// Nothing if the selection cannot be printed, and then the user has been told why.
    std::optional<PrintData> t1_get_selected_data();

    // The bank information page: bank_page.cpp
    std::array<QLineEdit*, 4> bank_fields() const;
    Row bank_entry() const;
    void clear_bank_fields();
    QString chosen_bank_file() const;
    static bool _t2_check_duplicate(const Table& df, const Row& new_row_values, const QStringList& columns);
    void t2_bgk_load();                       ///< loads the table
    void _t2_refresh_cache();                 ///< reads the chosen list again
    void t2_dxk_bh();                         ///< the other list has been chosen
    void dj_t2_bgk(const QModelIndex& index); ///< copies the clicked row into the fields
    void dj_t2_xz();                          ///< 新增: empties the fields
    void dj_t2_bc();                          ///< 保存: adds the entry to the chosen list
    void dj_t2_xg();                          ///< 修改: puts the entry in place of the selected row
    void dj_t2_dr();                          ///< 导入: imports units
    void dj_t2_cx();                          ///< 清空/查询: queries and clears in turn
    void dj_t2_dc();                          ///< exports the shown rows

    // The lookup-list page: lookup_page.cpp
    /// The chosen list's file and column widths.
    std::pair<QString, Widths> _t3_filepath() const;
    void t3_bgk_load();                       ///< loads the table
    void _t3_refresh_cache();                 ///< reads the chosen list again
    void t3_zhk_bh();                         ///< another list has been chosen
    void dj_t3_bgk(const QModelIndex& index); ///< copies the clicked row into the search text
    void dj_t3_cx();                          ///< 查询: searches every column
    void dj_t3_sc();                          ///< 删除: deletes the selected rows

    // The templates page: templates_page.cpp
    static MyModel::Alignments t4_alignment(const Table& templates);
    void t4_bgk_load();                       ///< loads the table
    void dj_t4_bgk(const QModelIndex& index); ///< copies the clicked cell into the cell edit
    void dj_t4_xg();                          ///< 修改: shows or hides the cell edit
    void dj_t4_bc();                          ///< 保存: stores the edited cell
    void dj_t4_sc();                          ///< 删除: deletes the selected templates
    void dj_t4_dr();                          ///< 导入: imports templates
    void dj_t4_dc();                          ///< exports the templates
    void dj_t4_qzb();                         ///< 图上取坐标: opens the coordinate picker

    Record t1_current_editing_row_data; ///< the record that 修改 changes
    Table _t2_full_df;                  ///< the whole list, which every query starts from
    Table _t3_full_df;
    QString _t4_current_row_id; ///< the template and the column of the cell clicked last
    QString _t4_current_col_name;
};
