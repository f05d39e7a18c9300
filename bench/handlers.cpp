// Usage: corvane_bench FOLDER [benchmark options]. The folder holds the workbooks that report.py has made.
// The benchmarks run in the order below, and those after the import work on the year that it leaves.

#include "core/config.h"
#include "core/dy_w/dy_w.h"
#include "core/store/data_manager.h"
#include "core/store/templates.h"
#include "harness/program_directory.h"
#include "harness/sample_form.h"
#include "harness/user.h"
#include "support/atomic_file.h"
#include "support/error.h"
#include "support/feather.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

/// Not from getrusage, which counts in the memory of the process that started this one.
double peak_memory_mb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") {
    }
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes / 1024;
}

class Desk {
public:
    /// Opens the records page as after a start: on a new store.
    void open_records()
    {
        w.t1_data_manager.reset();
        w.zt->setCurrentWidget(w.tab0);
        user.click(w.t0_an_sjlr);
    }

    /// How long the user waits: from the click, or the last answer that it needed, until the box that
    /// contains `outcome` is up, or without one until the window has been painted.
    void measure(benchmark::State& state, const QString& outcome, const std::function<void()>& action)
    {
        QElapsedTimer clock;
        std::optional<qint64> waited;
        user.on_dialog = [&](QDialog& dialog) {
            const auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (box && box->buttons().size() == 1 && box->text().contains(outcome))
                waited = clock.nsecsElapsed();
            clock.start();
        };
        clock.start();
        action();
        user.on_dialog = {};
        if (waited.has_value() == outcome.isEmpty())
            throw Error("the action did not end in \"" + outcome + '"');
        state.SetIterationTime(double(waited.value_or(clock.nsecsElapsed())) / 1e9);
    }

    User user;
    MyTamo w;
};

using State = benchmark::State;

/// Imports the workbook into an empty register.
void import_into_empty(Desk& desk, State& state, const QString& workbook, int rows)
{
    remove_path(DATA_Y_DIR);
    desk.open_records();
    desk.user.choosing(workbook);
    desk.measure(state, QString("成功导入 %1 条").arg(rows), [&] { desk.user.click(desk.w.t1_an_dr); });
}

void import_year(Desk& desk, State& state, int rows)
{
    import_into_empty(desk, state, QString("bills-%1.xlsx").arg(rows), rows);
}

void export_all(Desk& desk, State& state)
{
    desk.user.choosing("export.xlsx");
    desk.measure(state, "已导出至", [&] { desk.user.click(desk.w.t1_an_dc); });
}

void open_year(Desk& desk, State& state)
{
    desk.measure(state, {}, [&] { desk.open_records(); });
}

void save_one(Desk& desk, State& state)
{
    enter_bill(desk.user, desk.w, sample_bill(desk.w.t1_model->rowCount()));
    desk.measure(state, "数据保存成功", [&] { desk.user.click(desk.w.t1_an_bc); });
}

void delete_one(Desk& desk, State& state)
{
    desk.user.click_cell(desk.w.t1_bgk, 0);
    desk.user.answering(QMessageBox::Yes);
    desk.measure(state, "已删除 1 条", [&] { desk.user.click(desk.w.t1_an_sc); });
}

void query(Desk& desk, State& state)
{
    MyTamo& w = desk.w;
    desk.user.click(w.t1_an_cx);
    w.t1_yc_rq->show();
    w.t1_kk_rq->setDate({QDate::currentDate().year(), 12, 31});
    w.t1_kk_skdw->setEditText("重庆"); // a unit as typed
    w.t1_kk_yt->setText("货款|运费");  // and a pattern
    desk.user.type(w.t1_kk_je, "1000");
    desk.user.type(w.t1_kk_je1, "500000");
    desk.measure(state, {}, [&] { desk.user.click(w.t1_an_cx); });
}

void pinyin_sort(Desk& desk, State& state)
{
    desk.open_records();
    desk.measure(state, {}, [&] { desk.user.click_header(desk.w.t1_bgk, DATA_BT.indexOf("付款单位")); });
}

void print(Desk& desk, State& state, int bills)
{
    MyTamo& w = desk.w;
    const QItemSelection rows(w.t1_model->index(0, 0), w.t1_model->index(bills - 1, 0));
    w.t1_bgk->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    desk.measure(state, "打印完成", [&] {
        desk.user.click(w.t1_an_dy);
        desk.user.click(w.dy_window->dy_dy_an);
    });
    delete w.dy_window;
}

/// As another running copy's write, whose time the store can tell from its own last one.
void set_modified_later(const QString& path)
{
    static int seconds = 0;
    QFile file(path);
    if (!file.open(QIODevice::Append)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(++seconds),
                             QFileDevice::FileModificationTime))
        throw Error("cannot date " + path);
}

/// Opens the records, and selects the first half of them by a click and a shift-click.
void select_first_half(Desk& desk)
{
    MyTamo& w = desk.w;
    desk.open_records();
    desk.user.click_cell(w.t1_bgk, 0);
    desk.user.click_cell(w.t1_bgk, w.t1_model->rowCount() / 2 - 1, 1, Qt::ShiftModifier);
    w.t1_bgk->scrollToTop();
}

/// A sort by the column, with the first half of the rows selected by a click and a shift-click, or with none.
/// The selected bills stay together in a sort by date, which keeps the order within a day, and scatter in a
/// sort by amount.
void sort_with_selection(Desk& desk, State& state, const char* column, bool half_selected)
{
    MyTamo& w = desk.w;
    if (half_selected)
        select_first_half(desk);
    else
        desk.open_records();
    desk.measure(state, {}, [&] { desk.user.click_header(w.t1_bgk, DATA_BT.indexOf(column)); });
    w.t1_bgk->clearSelection();
}

/// After a click, a shift-click over the first half of the rows and a sort by amount that scatters them,
/// extends the selection to the last row by a shift-click.
void shift_click_after_sort(Desk& desk, State& state)
{
    MyTamo& w = desk.w;
    select_first_half(desk);
    desk.user.click_header(w.t1_bgk, DATA_BT.indexOf("金额"));
    const int last = w.t1_model->rowCount() - 1;
    w.t1_bgk->scrollTo(w.t1_model->index(last, 1));
    QApplication::processEvents();
    desk.measure(state, {}, [&] { desk.user.click_cell(w.t1_bgk, last, 1, Qt::ShiftModifier); });
    w.t1_bgk->clearSelection();
}

/// Deletes the first 1,000 shown bills, which another running copy has removed from the file just before,
/// or which are still stored. The year is stored as before afterwards.
void delete_many(Desk& desk, State& state, bool removed_by_other_copy)
{
    MyTamo& w = desk.w;
    const QString path = year_file(DATA_Y_DIR, QDate::currentDate().year());
    const QByteArray year = read_file(path);
    desk.open_records();
    constexpr int BILLS = 1'000;
    const QItemSelection rows(w.t1_model->index(0, 0), w.t1_model->index(BILLS - 1, 0));
    w.t1_bgk->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (removed_by_other_copy) {
        std::vector<qint64> ids;
        for (int row = 0; row < BILLS; ++row)
            ids.push_back(*w.t1_model->get_id_at_row(row));
        write_feather(path, without_ids(read_feather(path), ids));
        set_modified_later(path);
    }
    desk.user.answering(QMessageBox::Yes);
    desk.measure(state, removed_by_other_copy ? "未删除任何数据" : "已删除 1000 条",
                 [&] { desk.user.click(w.t1_an_sc); });
    write_file(path, year);
    set_modified_later(path);
}

/// Imports into a year, or a bank list, that is full already.
void import_more(Desk& desk, State& state, bool bank_list)
{
    MyTamo& w = desk.w;
    w.zt->setCurrentWidget(w.tab0);
    desk.user.click(bank_list ? w.t0_an_yhxx : w.t0_an_sjlr);
    desk.user.choosing(bank_list ? "units.xlsx" : "bills-10000.xlsx");
    desk.measure(state, "成功导入", [&] { desk.user.click(bank_list ? w.t2_an_dr : w.t1_an_dr); });
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto app = create_offscreen_application(argc, argv);
    enter_program_directory(QApplication::arguments().at(1));
    store_template(template_table(SAMPLE_TYPE));
    Desk desk;
    desk.w.resize(1280, 693);

    const auto add = [&desk](const char* name, int repetitions, auto step, auto... arguments) {
        const auto run = [=, &desk](State& state) {
            while (state.KeepRunning())
                step(desk, state, arguments...);
            state.counters["peak_mb"] = peak_memory_mb();
        };
        benchmark::RegisterBenchmark(name, run)->UseManualTime()->Iterations(1)->Repetitions(repetitions);
    };
    // First, since each import begins with an empty register, and the rest work on the year that they leave.
    add("import_formulas", 3, import_into_empty, "formulas.xlsx", 20'000);
    add("import_array_formulas", 3, import_into_empty, "array-formulas.xlsx", 20'000);
    add("import_small", 3, import_year, 10'000);
    add("import", 3, import_year, 100'000);
    add("export", 3, export_all);
    add("open", 7, open_year);
    add("save", 7, save_one);
    add("delete", 7, delete_one);
    add("query", 7, query);
    add("sort", 3, pinyin_sort);
    add("print_small", 3, print, 100);
    add("print", 3, print, 1'000);
    add("sort_by_date", 3, sort_with_selection, "日期", false);
    add("sort_by_date_half_selected", 3, sort_with_selection, "日期", true);
    add("sort_by_amount", 3, sort_with_selection, "金额", false);
    add("sort_by_amount_half_selected", 3, sort_with_selection, "金额", true);
    add("shift_click_after_sort", 3, shift_click_after_sort);
    add("delete_stored", 3, delete_many, false);
    add("delete_removed", 3, delete_many, true);
    add("import_more", 1, import_more, false);
    add("import_units", 3, import_more, true);
    benchmark::RunSpecifiedBenchmarks();
}
