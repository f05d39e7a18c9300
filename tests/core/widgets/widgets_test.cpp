/*
 * Drives the widgets as a user would, with clicks, keys and focus changes, and checks what they
 * then show or hold. RowSelectionView is judged against a plain QTableView that gets the same
 * actions, by selection and by pixels. MyModel is checked directly for display, sorting and cell
 * updates, AmountLineEdit for the text and fen it holds once typing ends, and FlowLayout for where
 * it wraps. Within a test the steps mostly build on each other, so their order is part of what is
 * tested.
 */
#include "core/widgets/amountlineedit.h"
#include "core/widgets/data_model.h"
#include "core/widgets/flowLayout.h"
#include "core/widgets/row_selection_view.h"
#include "harness/checks.h"
#include "harness/user.h"

#include <QTest>

namespace {

// An empty cell still gets its separators, so it appears as two spaces in a row, or as a space at
// either end.
QString column_text(const MyModel& model, int column)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells += model.index(row, column).data().toString();
    return cells.join(' ');
}

// Amounts are in fen and dates may lack padding. The ∅ cells of record 2 read as empty text, and
// sorting by name, amount or date gives an order other than that of the IDs, so a sort that did
// nothing would be noticed.
const Table ACCOUNTS =
    text_table({"ID", "名称", "收入", "创建时间"},
               {"1|中国|900|2024-3-5", "2|∅|∅|∅", "3|重庆|100000|2023-12-31", "4|9号|5|2024-10-01"});

/// Qt's own table and ours, each over a model of the same records, set up alike and side by side in a
/// window, so that the same clicks on each must paint the same pixels.
class TwoTables {
    std::vector<std::unique_ptr<MyModel>> _models; ///< first, so that they outlive the views

public:
    explicit TwoTables(QAbstractItemView::SelectionBehavior behaviour)
    {
        QStringList rows;
        // Record 1 becomes "1|单位1|919|2024-02-01". The 60 amounts all differ, because 7919 shares
        // no factor with 1000, while names repeat every 7 records and months every 12, so sorting
        // by those columns has to deal with ties.
        for (int id = 1; id <= 60; ++id)
            rows +=
                QString("%1|单位%2|%3|2024-%4-01").arg(id).arg(id % 7).arg(id * 7919 % 1000).arg(id % 12 + 1);
        auto* layout = new QHBoxLayout(&window);
        for (int side = 0; side < 2; ++side) {
            QTableView* view = side ? new RowSelectionView : new QTableView;
            // Each table needs a model of its own, since the sort order lives in the model: with a
            // shared one, a header click on each table would move the cycle on twice.
            auto& model = *_models.emplace_back(std::make_unique<MyModel>());
            model.update_data(text_table({"ID", "名称", "收入", "创建时间"}, rows));
            view->setModel(&model);
            view->setStyleSheet("QTableView::item:alternate { background-color: #f0fff0; }"
                                "QTableView::item:selected { background-color: #3399ff; color: white; }"
                                "QHeaderView::section:horizontal { background-color: #c0ffc0; }"
                                "QHeaderView::section:horizontal:hover { background-color: #a0ffa0; }");
            view->setSortingEnabled(true);
            view->setSelectionBehavior(behaviour);
            view->setAlternatingRowColors(true);
            view->hideColumn(0);
            // A fixed size gives pictures of equal dimensions, and is too low for 60 rows, so that
            // scrolling matters.
            view->setFixedSize(420, 300);
            layout->addWidget(view);
            views.push_back(view);
        }
        layout->addWidget(&elsewhere);
        window.show();
        // Keyboard focus takes effect only in an active window, and the focused pictures depend on
        // it.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    /// Does the same to each table, then compares them, with neither in focus and then each in focus. Each
    /// table is pictured right after its action, with the pointer where that left it.
    void expect_alike(const std::function<void(QTableView&)>& action, const char* what)
    {
        std::vector<QImage> unfocused, focused;
        std::vector<QString> selected;
        for (QTableView* view : views) {
            // Moves the pointer off the tables first, so that hover left by the previous action
            // does not get into the next picture.
            QTest::mouseMove(&elsewhere);
            action(*view);
            elsewhere.setFocus();
            // Both pictures show the state after one action. Only the focus changes between them,
            // which can alter how the selection and the current cell are painted.
            unfocused.push_back(view->grab().toImage());
            view->setFocus();
            focused.push_back(view->grab().toImage());
            QStringList cells;
            // Asked of the selection model, so the cells of the hidden ID column count too. Its
            // order follows how the selection was built up, which may differ between the two
            // views, hence the sort before comparing.
            for (const QModelIndex& cell : view->selectionModel()->selectedIndexes())
                cells += QString("%1,%2").arg(cell.row()).arg(cell.column());
            cells.sort();
            selected.push_back(cells.join(' ') + " current " + QString::number(view->currentIndex().row()));
        }
        // Compared before the pixels, so that a failure tells a wrong selection from a wrong
        // painting of the right one.
        EXPECT_EQ(selected[0], selected[1]) << what;
        expect_same(unfocused, what, "");
        expect_same(focused, what, " in focus");
    }

    QWidget window;
    std::vector<QTableView*> views; ///< Qt's, ours
    // Declared after the window, which becomes its parent through the layout. It is therefore
    // destroyed first and leaves the window's children; the other way round, the window would
    // delete a member.
    QLineEdit elsewhere;

private:
    static void expect_same(const std::vector<QImage>& images, const char* what, const char* focus)
    {
        const QImage &theirs = images[0], &ours = images[1];
        // ASSERT leaves only this function, so the comparison in focus still runs after a size
        // mismatch without it. Equal sizes also keep the loops inside both images.
        ASSERT_EQ(theirs.size(), ours.size());
        for (int y = 0; y < theirs.height(); ++y) {
            for (int x = 0; x < theirs.width(); ++x) {
                if (theirs.pixel(x, y) != ours.pixel(x, y)) {
                    ADD_FAILURE() << what << focus << ": the first pixel that differs is at " << x << ", "
                                  << y;
                    // Stops at the first difference, as one shifted line could otherwise report
                    // thousands of pixels.
                    return;
                }
            }
        }
    }
};

} // namespace

TEST(RowSelection, PaintsAsQtsOwnTable)
{
    TwoTables tables(QAbstractItemView::SelectRows);
    User user;
    const auto header = [](QTableView& view, int column) {
        return QPoint(view.columnViewportPosition(column) + 20, 10);
    };
    // Each step starts from the selection, current cell, sort order and scroll position that the
    // steps before it left. Inserting, dropping or moving one changes what all later steps test,
    // and the labels count on that order too.
    const std::pair<std::function<void(QTableView&)>, const char*> steps[] = {
        {[](QTableView&) {}, "nothing selected"},
        {[&](QTableView& view) { user.click_cell(&view, 2); }, "a click"},
        {[&](QTableView& view) { user.click_cell(&view, 9, 1, Qt::ShiftModifier); }, "a shift-click"},
        {[&](QTableView& view) { user.click_header(&view, 2); }, "the block scattered by a sort"},
        {[&](QTableView& view) { user.click_cell(&view, 14, 1, Qt::ShiftModifier); },
         "a shift-click after it"},
        {[&](QTableView& view) { user.click_header(&view, 2); }, "sorted the other way"},
        {[&](QTableView& view) { user.click_cell(&view, 1, 1, Qt::ShiftModifier); }, "and a shift-click"},
        {[&](QTableView& view) { user.click_header(&view, 2); }, "back in the given order"},
        {[&](QTableView& view) { user.click_header(&view, 2); }, "scattered again"},
        {[&](QTableView& view) { user.click_cell(&view, 55, 1, Qt::ShiftModifier); },
         "a shift-click far away"},
        {[&](QTableView& view) { QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier); },
         "and Shift+Down"},
        {[&](QTableView& view) { user.click_cell(&view, 20, 1, Qt::ControlModifier); },
         "a control-click after the sort"},
        {[&](QTableView& view) { user.click_cell(&view, 40, 1, Qt::ShiftModifier); },
         "and a shift-click from it"},
        {[&](QTableView& view) { user.click_header(&view, 3); }, "both sorted by another column"},
        {[&](QTableView& view) { user.click_cell(&view, 30, 1, Qt::ShiftModifier); },
         "a shift-click after it"},
        {[&](QTableView& view) { QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier); }, "and Shift+Up"},
        {[&](QTableView& view) { user.click_cell(&view, 31, 1, Qt::ControlModifier); },
         "a control-click off"},
        {[&](QTableView& view) { QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier); },
         "Control+Space on it"},
        {[&](QTableView& view) { QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier); },
         "Control+Down"},
        {[&](QTableView& view) { QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier); }, "and again"},
        {[&](QTableView& view) { user.click_header(&view, 3); }, "sorted the other way with all that"},
        {[&](QTableView& view) {
             const auto cell = [&](int row) { return view.visualRect(view.model()->index(row, 1)).center(); };
             // Has to come before the cells are located: visualRect gives viewport coordinates,
             // which change with scrolling, and rows 2 and 6 must be in view to be dragged over.
             view.scrollToTop();
             user.drag(view.viewport(), cell(2), cell(6));
         },
         "a drag over cells after it"},
        {[&](QTableView& view) { user.click_cell(&view, 8, 1, Qt::ShiftModifier); }, "and a shift-click"},
        {[&](QTableView& view) {
             QTest::mouseClick(view.verticalHeader()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               {5, view.rowViewportPosition(4) + 10});
         },
         "a control-click on a row number"},
        {[&](QTableView& view) {
             const auto cell = [&](int row) { return view.visualRect(view.model()->index(row, 2)).center(); };
             user.drag(view.viewport(), cell(1), cell(3), Qt::ControlModifier | Qt::ShiftModifier);
         },
         "and a drag with control and shift held"},
        {[&](QTableView& view) { user.click_cell(&view, 5, 2, Qt::ControlModifier); }, "a control-click"},
        {[&](QTableView& view) { user.click_cell(&view, 4, 2, Qt::ControlModifier); }, "another"},
        {[&](QTableView& view) { user.click_row_number(&view, 7); }, "a row number"},
        {[&](QTableView& view) {
             const auto number = [&](int row) { return QPoint(5, view.rowViewportPosition(row) + 10); };
             user.drag(view.verticalHeader()->viewport(), number(3), number(6));
         },
         "a drag over row numbers"},
        {[&](QTableView& view) { view.verticalScrollBar()->setValue(13); }, "scrolled"},
        {[&](QTableView& view) { user.click_cell(&view, 20, 1, Qt::ShiftModifier); }, "a block over the top"},
        {[&](QTableView& view) { QTest::mouseMove(view.horizontalHeader()->viewport(), header(view, 3)); },
         "the pointer on a header"},
        {[&](QTableView& view) {
             // Pressed here and released only in the next step, so that the held-down header is in
             // the pictures. The two steps belong together, and the sort comes with the release.
             QTest::mousePress(view.horizontalHeader()->viewport(), Qt::LeftButton, {}, header(view, 1));
         },
         "a header held down"},
        {[&](QTableView& view) {
             QTest::mouseRelease(view.horizontalHeader()->viewport(), Qt::LeftButton, {}, header(view, 1));
         },
         "and let go"},
        {[&](QTableView& view) { view.setColumnWidth(1, 26); }, "a narrow column"},
        {[&](QTableView& view) { view.horizontalHeader()->setTextElideMode(Qt::ElideRight); }, "elided"},
        {[&](QTableView& view) { view.setColumnWidth(1, 60); }, "a wider column"},
        {[&](QTableView& view) { view.selectAll(); }, "all"},
        {[&](QTableView& view) { user.click_cell(&view, 3, 3, Qt::ControlModifier); }, "all but one"},
        {[&](QTableView& view) { view.model()->sort(2); }, "sorted by the model"},
        {[&](QTableView& view) { view.clearSelection(); }, "none again"},
    };
    for (const auto& [step, what] : steps)
        tables.expect_alike(step, what);
}

TEST(RowSelection, PaintsCellsSelectedOneByOneAsQtDoes)
{
    // With SelectItems a selection can cover parts of rows, so the closing sort has to carry
    // single cells, a block's remains and a whole row to new places.
    TwoTables tables(QAbstractItemView::SelectItems);
    User user;
    const std::pair<std::function<void(QTableView&)>, const char*> steps[] = {
        {[&](QTableView& view) { user.click_cell(&view, 2, 2); }, "a cell"},
        {[&](QTableView& view) { user.click_cell(&view, 6, 3, Qt::ShiftModifier); }, "a block of cells"},
        {[&](QTableView& view) { user.click_row_number(&view, 8); }, "a row number"},
        {[&](QTableView& view) { user.click_cell(&view, 9, 1, Qt::ControlModifier); }, "a cell more"},
        {[&](QTableView& view) {
             QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {},
                               QPoint(view.columnViewportPosition(2) + 20, 10));
         },
         "sorted"},
    };
    for (const auto& [step, what] : steps)
        tables.expect_alike(step, what);
}

TEST(Model, ShowsCellsByTheKindOfTheirColumn)
{
    // Only column 0 is given an alignment. The amount column falls back on that of its kind,
    // right-aligned, as checked below.
    MyModel model({}, {Qt::AlignCenter});
    model.update_data(ACCOUNTS);
    EXPECT_EQ(column_text(model, 2), "9.00  1,000.00 0.05");
    EXPECT_EQ(column_text(model, 3), "2024-03-05  2023-12-31 2024-10-01");
    EXPECT_EQ(model.index(3, 2).data(MyModel::AmountCentsRole), 5);
    EXPECT_EQ(model.index(0, 3).data(MyModel::RawDataRole), QDate(2024, 3, 5));
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole), int(Qt::AlignCenter));
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole), int(Qt::AlignRight | Qt::AlignVCenter));
    // Past the four named columns, a header shows its number counted from one: section 5 gives 6.
    EXPECT_EQ(model.headerData(5, Qt::Horizontal), "6");

    // A refused table must leave the old one in place, as the checks after this still read
    // ACCOUNTS.
    EXPECT_THROW(model.update_data(text_table({"日期"}, {"2024/03/05"})), Error);
    model.set_reverse_display(true);
    EXPECT_EQ(model.get_id_at_row(0), 4);
    EXPECT_EQ(to_texts(model.get_row_values(0)).join('|'), "4|9号|0.05|2024-10-01");
    // Rows run from 0 to 3, so row 4 is the first past the end and gives an empty result.
    EXPECT_THAT(model.get_row_data(4), IsEmpty());
    EXPECT_EQ(column_text(MyModel(text_table({"日期"}, {"2024-03-05 10:20", "2024-3-5"})), 0),
              "2024-03-05 2024-3-5");
}

TEST(Model, EachColumnCyclesThroughThreeOrders)
{
    MyModel model;
    model.update_data(ACCOUNTS);
    // A column's first click puts the greatest first and empty cells last, the second reverses
    // that, and the third restores the given order. Another column starts its own cycle, while -1
    // changes nothing: the click on 3 after it is still that column's second.
    const std::pair<int, QString> clicks[] = {{1, "1 3 4 2"}, {1, "2 4 3 1"}, {1, "1 2 3 4"},
                                              {2, "3 1 4 2"}, {3, "4 1 3 2"}, {-1, "4 1 3 2"},
                                              {3, "2 3 1 4"}, {1, "1 3 4 2"}};
    // What a view has selected moves with its record.
    const QPersistentModelIndex held = model.index(2, 1);
    for (const auto& [column, ids] : clicks) {
        model.sort(column);
        EXPECT_EQ(column_text(model, 0), ids) << column;
        // The persistent index was taken on record 3, so whichever row it now names must still
        // have ID 3. Selections hold on to their cells in the same way.
        EXPECT_EQ(model.index(held.row(), 0).data(), "3") << column;
    }
    EXPECT_EQ(model.get_sort_state(), std::pair(1, std::optional(MyModel::SortState::Asc)));

    model.set_reverse_display(true);
    const QPersistentModelIndex reversed = model.index(1, 1);
    // Read after the display is reversed, so that the ID belongs to the same row as the index.
    // Three sorts then take column 2 through its whole cycle.
    const QVariant id = model.index(1, 0).data();
    for (int step = 0; step < 3; ++step) {
        model.sort(2);
        EXPECT_EQ(model.index(reversed.row(), 0).data(), id) << step;
    }
}

TEST(Model, AChangedCellSurvivesSorting)
{
    MyModel model(ACCOUNTS);
    model.sort(1);
    EXPECT_TRUE(model.update_cell_by_id(QString("1"), "名称", QString("阿")));
    EXPECT_FALSE(model.update_cell_by_id(QString("7"), "名称", QString("x")));
    // The ID exists, but a number does not suit a text column, so the update is refused like that
    // of an unknown ID.
    EXPECT_FALSE(model.update_cell_by_id(QString("1"), "名称", qint64(1)));
    // Sorting by another column first restarts the cycle of column 1; a second sort(1) in a row
    // would give the reversed order. 阿 now comes after 重庆, where 中国 came before it.
    model.sort(0);
    model.sort(1);
    EXPECT_EQ(column_text(model, 1), "重庆 阿 9号 ");
}

TEST(AmountInput, TakesWhatIsTypedWhenTheFocusLeaves)
{
    QWidget form;
    AmountLineEdit amount(&form);
    QLineEdit other(&form);
    form.show();
    User user;
    // Characters that do not belong are dropped and decimals cut: "-1a 2，.345" leaves 12.34.
    // Digits that would pass the qint64 limit of 92,233,720,368,547,758.07 are left out, so 30
    // nines keep 16, since a 17th would exceed it.
    const std::pair<QString, QString> cases[] = {
        {"1,2,3,4.5", "1,234.50"},
        {".5", "0.50"},
        {".", "0.00"},
        {"007", "7.00"},
        {"", "0.00"},
        {"-1a 2，.345", "12.34"},
        {"１２３", "123.00"},
        {"92233720368547758.08", "92,233,720,368,547,758.00"},
        {QString(30, '9'), "9,999,999,999,999,999.00"},
    };
    for (const auto& [typed, shown] : cases) {
        const qint64 before = amount.get_cents();
        user.type(&amount, typed);
        // Typing alone must not change the amount held; it is taken over when the focus moves to
        // the other field.
        EXPECT_EQ(amount.get_cents(), before);
        other.setFocus();
        EXPECT_EQ(amount.text(), shown);
        // Without its separators the shown text is the amount in fen: 1,234.50 gives 123450.
        EXPECT_EQ(amount.get_cents(), QString(shown).remove(',').remove('.').toLongLong());
    }

    amount.set_cents(123450);
    amount.setFocus();
    // On focus the commas go and the whole text is selected, so typing replaces it. Return brings
    // the commas back without the focus leaving.
    EXPECT_EQ(amount.selectedText(), "1234.50");
    QTest::keyClick(&amount, Qt::Key_Return);
    EXPECT_EQ(amount.text(), "1,234.50");
}

TEST(AmountInput, RoundsYuanToTheEvenFen)
{
    AmountLineEdit amount;
    // Halves go to the even fen: 0.015 is 1.5 fen and becomes 2, 0.025 is 2.5 and also becomes 2,
    // while 0.0251 lies above the half and becomes 3. Negative and absent values count as zero.
    const std::pair<std::optional<double>, QString> cases[] = {
        {0.005, "0"}, {0.015, "0.02"}, {0.025, "0.02"},    {0.0251, "0.03"},
        {1.5, "1.5"}, {-3, "0"},       {std::nullopt, "0"}};
    for (const auto& [yuan, held] : cases) {
        amount.set_value(yuan);
        EXPECT_EQ(amount.get_yuan_decimal(), held);
    }
}

TEST(Flow, WrapsAnItemThatWouldEndOnTheEdge)
{
    QWidget page;
    FlowLayout flow(&page, 40, 100);
    for (int i = 0; i < 6; ++i) {
        auto* tile = new QWidget;
        tile->setFixedSize(150, 93);
        flow.addWidget(tile);
    }
    page.show();
    // Two tiles and the gap take 150 + 100 + 150 = 400, and a tile ending exactly on the edge
    // wraps, so two fit only from 401 and three from 651. Three rows then need 3 × 93 + 2 × 100 =
    // 479.
    for (const auto& [width, height] : {std::pair(100, 1058), {400, 1058}, {401, 479}, {651, 286}})
        EXPECT_EQ(flow.heightForWidth(width), height) << width;
    flow.setGeometry({0, 10, 401, 0});
    // The fourth tile is second in the second row: x is 150 + 100, y is the offset 10 plus 93 +
    // 100.
    EXPECT_EQ(flow.itemAt(3)->geometry(), QRect(250, 203, 150, 93));
    // The largest tile with 40 added on each side: 150 + 80 by 93 + 80.
    EXPECT_EQ(flow.minimumSize(), QSize(230, 173));
}
