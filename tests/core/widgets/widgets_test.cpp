#include "core/widgets/amountlineedit.h"
#include "core/widgets/data_model.h"
#include "core/widgets/flowLayout.h"
#include "harness/checks.h"
#include "harness/user.h"

#include <QTest>

namespace {

QString column_text(const MyModel& model, int column)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells += model.index(row, column).data().toString();
    return cells.join(' ');
}

const Table ACCOUNTS =
    text_table({"ID", "名称", "收入", "创建时间"},
               {"1|中国|900|2024-3-5", "2|∅|∅|∅", "3|重庆|100000|2023-12-31", "4|9号|5|2024-10-01"});

} // namespace

TEST(Model, ShowsCellsByTheKindOfTheirColumn)
{
    MyModel model({}, {Qt::AlignCenter});
    model.update_data(ACCOUNTS);
    EXPECT_EQ(column_text(model, 2), "9.00  1,000.00 0.05");
    EXPECT_EQ(column_text(model, 3), "2024-03-05  2023-12-31 2024-10-01");
    EXPECT_EQ(model.index(3, 2).data(MyModel::AmountCentsRole), 5);
    EXPECT_EQ(model.index(0, 3).data(MyModel::RawDataRole), QDate(2024, 3, 5));
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole), int(Qt::AlignCenter));
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal), "6");

    EXPECT_THROW(model.update_data(text_table({"日期"}, {"2024/03/05"})), Error);
    model.set_reverse_display(true);
    EXPECT_EQ(model.get_id_at_row(0), 4);
    EXPECT_EQ(to_texts(model.get_row_values(0)).join('|'), "4|9号|0.05|2024-10-01");
    EXPECT_THAT(model.get_row_data(4), IsEmpty());
    EXPECT_EQ(column_text(MyModel(text_table({"日期"}, {"2024-03-05 10:20", "2024-3-5"})), 0),
              "2024-03-05 2024-3-5");
}

TEST(Model, EachColumnCyclesThroughThreeOrders)
{
    MyModel model;
    model.update_data(ACCOUNTS);
    const std::pair<int, QString> clicks[] = {{1, "1 3 4 2"}, {1, "2 4 3 1"}, {1, "1 2 3 4"},
                                              {2, "3 1 4 2"}, {3, "4 1 3 2"}, {-1, "4 1 3 2"},
                                              {3, "2 3 1 4"}, {1, "1 3 4 2"}};
    // What a view has selected moves with its record.
    const QPersistentModelIndex held = model.index(2, 1);
    for (const auto& [column, ids] : clicks) {
        model.sort(column);
        EXPECT_EQ(column_text(model, 0), ids) << column;
        EXPECT_EQ(model.index(held.row(), 0).data(), "3") << column;
    }
    EXPECT_EQ(model.get_sort_state(), std::pair(1, std::optional(MyModel::SortState::Asc)));

    model.set_reverse_display(true);
    const QPersistentModelIndex reversed = model.index(1, 1);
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
    EXPECT_FALSE(model.update_cell_by_id(QString("1"), "名称", qint64(1)));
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
        EXPECT_EQ(amount.get_cents(), before);
        other.setFocus();
        EXPECT_EQ(amount.text(), shown);
        EXPECT_EQ(amount.get_cents(), QString(shown).remove(',').remove('.').toLongLong());
    }

    amount.set_cents(123450);
    amount.setFocus();
    EXPECT_EQ(amount.selectedText(), "1234.50");
    QTest::keyClick(&amount, Qt::Key_Return);
    EXPECT_EQ(amount.text(), "1,234.50");
}

TEST(AmountInput, RoundsYuanToTheEvenFen)
{
    AmountLineEdit amount;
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
    for (const auto& [width, height] : {std::pair(100, 1058), {400, 1058}, {401, 479}, {651, 286}})
        EXPECT_EQ(flow.heightForWidth(width), height) << width;
    flow.setGeometry({0, 10, 401, 0});
    EXPECT_EQ(flow.itemAt(3)->geometry(), QRect(250, 203, 150, 93));
    EXPECT_EQ(flow.minimumSize(), QSize(230, 173));
}
