/*
 * Follows bills on their way to the printer. First the bills and one template become a table of
 * texts, with a position for each column the template places; then that table and a layout become
 * printed cells at scaled positions. The helpers build bills from a few texts and flatten the
 * cells into short strings, so one expected list can cover both stages.
 */
#include "core/rules/print_job.h"
#include "harness/checks.h"

namespace {

using Texts = QMap<QString, QString>;

/// Each bill is given by those of its displayed texts that matter.
PrintData print_data(const std::vector<Texts>& bills, const TemplateFields& fields, const QString& type = "A")
{
    std::vector<Row> rows;
    for (const Texts& bill : bills) {
        Row& row = rows.emplace_back();
        for (const QString& column : BILL_FIELDS)
            row.emplace_back(bill.value(column));
    }
    return make_print_data(Table(text_schema(BILL_FIELDS), rows), template_table(type, fields).record(0));
}

/// Every cell as "column x,y text", with "!" for the zero marker.
QStringList job(const std::vector<Texts>& bills, const TemplateFields& fields,
                const PrintLayout& layout = {16, 1, 0, 0})
{
    QStringList cells;
    for (const PrintColumn& column : make_print_job(print_data(bills, fields), layout)) {
        for (const PrintCell& cell : column.cells)
            cells += QString("%1 %2,%3 ").arg(column.name).arg(cell.x).arg(cell.y)
                     + (cell.zero_marker ? "!" : "") + cell.text;
    }
    return cells;
}

} // namespace

TEST(PrintData, SpreadsAnAmountOverTheBoxes)
{
    // The list runs from 分 upwards and has one entry more than the box count. The last entry takes
    // whatever digits are left: 12,345,678.90 in 5 boxes ends in ¥12345. With room to spare, ¥
    // stands in the entry after the highest digit.
    const std::pair<QString, QString> cases[] = {
        {"12,345,678.90", "0|9|8|7|6|¥12345"},
        {"234.56", "6|5|4|3|2|¥"},
        {"34.56", "6|5|4|3|¥|"},
        {"10.00", "0|0|0|1|¥|"},
        {"0.05", "5|¥||||"},
        {"0.00", "¥|||||"},
        {"", "|||||"},
    };
    for (const auto& [amount, boxes] : cases)
        EXPECT_EQ(process_money(amount, 5).join('|'), boxes);
    EXPECT_THAT(process_money("1,234.56", 0), ElementsAre("¥123456"));
}

TEST(PrintData, CarriesOnlyWhatTheTemplatePlaces)
{
    // With one box, 角 takes everything above 分, hence ¥12 for 1.23, and 元 lies beyond the boxes
    // and is left out. 号 is the fourth part of 付款单位; 收款单位 has only one part, so 收款账号 is empty.
    const PrintData data = print_data({{{"付款单位", "名|账|行|号|多"},
                                        {"收款单位", "收"},
                                        {"日期", "2024-03-05"},
                                        {"金额", "1.23"},
                                        {"用途", "x"}}},
                                      {{"金额栏数", "1"},
                                       {"整体边距", "10, 20"},
                                       {"月", "1,1"},
                                       {"付款行号", "2,2"},
                                       {"收款账号", "3,3"},
                                       {"金额", "4,4|5,5"},
                                       {"角", "6,6"},
                                       {"元", "7,7"}});
    EXPECT_EQ(data.final_data,
              text_table({"票据名称", "月", "付款行号", "收款账号", "金额_1", "金额_2", "角"},
                         {"|03|号||1.23|1.23|¥12"}));
    EXPECT_EQ(data.final_zb["金额_2"], "5,5");
    EXPECT_EQ(std::tuple(data.max_cols, data.zbj, data.sbj), std::tuple(1, 10, 20));

    for (const TemplateFields& bad :
         {TemplateFields{{"整体边距", "5"}}, {{"整体边距", "1,2,3"}}, {{"金额栏数", "-1"}}})
        EXPECT_THROW(print_data({{}}, bad), Error);
    EXPECT_THAT(job({{{"金额", "0.05"}}}, {{"金额栏数", QString(30, '9')}, {"角", "1,1"}}),
                ElementsAre("角 1,1 ¥"));
}

TEST(PrintData, SharesRemarksOutAmongTheGroups)
{
    const TemplateFields fields = {{"备注", "1,1|2,2|3,3"}};
    EXPECT_THAT(job({{{"备注", "abc"}}}, fields),
                ElementsAre("备注_1 1,1 abc", "备注_2 1,1 abc", "备注_3 1,1 abc"));
    // Surplus parts stay together in the last group: |b|c|d leaves the first group empty and gives
    // c|d to the third. When there are too few, as in a|b, the third group gets the last part.
    const Table spread =
        print_data({{{"备注", "a|b"}}, {{"备注", "abc"}}, {{"备注", "|b|c|d"}}, {}}, fields).final_data;
    EXPECT_THAT(spread.texts("备注_1"), ElementsAre("a", "abc", "", ""));
    EXPECT_THAT(spread.texts("备注_3"), ElementsAre("b", "abc", "c|d", ""));
}

TEST(PrintJob, PositionsAreCutTowardZero)
{
    const std::vector<Texts> bill = {{{"用途", "abc"}}};
    // The margin is added before scaling: (150 + 10) * 6 = 960.
    EXPECT_THAT(job(bill, {{"用途", "150,10"}}, {16, 6.0, 10, 0}), ElementsAre("用途 960,60 abc"));
    // 144 gives a scale of 1.4, and 45 * 1.4 falls just short of 63 in binary, so the cut leaves
    // 62.
    EXPECT_THAT(job(bill, {{"用途", "45,０"}}, {16, printer_scale(144), 0, 0}), ElementsAre("用途 62,0 abc"));
    // A width of 1 breaks abc into two lines, set about 20 above and below the single line's 12.5:
    // -7.5 is cut to -7 and 32.5 to 32. The empty bill still gets a cell in the second line's
    // column, so each column has one cell per bill.
    for (const int height : {17, 0}) // 0 leaves it to the printer, which prints a sixth of an inch high
        EXPECT_THAT(job({bill[0], {}}, {{"用途", "17,5,1"}}, {height, 2.5, 0, 0}),
                    ElementsAre("用途 42,-7 ab", "用途 42,12 ", "用途_L2 42,32 c", "用途_L2 0,0 "))
            << height;
    EXPECT_THAT(job({{{"付款单位", "|||12345"}}}, {{"付款行号", "5,10,1"}}),
                ElementsAre("付款行号 5,10 12345"));
    EXPECT_EQ(printer_scale(203), 2.0);
    EXPECT_EQ(printer_scale(225), 2.2);
}

TEST(PrintJob, CapitalsInTheBoxesAndAboveThem)
{
    const std::pair<QString, QString> flags[] = {
        {"1", "壹仟贰佰叁拾肆元伍角陆分"},
        {"１", "壹仟贰佰叁拾肆元伍角陆分"},
        {" 1", "壹仟贰佰叁拾肆元伍角陆分"},
        {"", "1,234.56"},
        {"2", "1,234.56"},
    };
    for (const auto& [flag, amount] : flags)
        EXPECT_THAT(job({{{"金额", "1,234.56"}}}, {{"金额", "50,300,," + flag}}),
                    ElementsAre("金额 50,300 " + amount))
            << flag.toStdString();

    TemplateFields fields = {{"金额栏数", "4"}, {"元", "3,0,,1"}, {"拾", "2,0,,1"}, {"佰", "1,0,,1"}};
    // With four boxes 佰 is the last column, so it takes the thousands as well.
    EXPECT_THAT(job({{{"金额", "1,204.56"}}}, fields),
                ElementsAre("元 3,0 肆", "拾 2,0 零", "佰 1,0 壹仟贰佰"));
    // In capitals, ⊗ stands where the figures would have ¥.
    EXPECT_THAT(job({{{"金额", "34.56"}}}, fields), ElementsAre("元 3,0 肆", "拾 2,0 叁", "佰 1,0 ⊗"));
    // Once the amount itself is also in capitals, the zero of 1,204.56 leaves its 拾 box blank, and
    // the marker is set on the 佰 cell.
    fields["金额"] = "0,0,,1";
    EXPECT_THAT(job({{{"金额", "1,204.56"}}}, fields),
                ElementsAre("金额 0,0 壹仟贰佰零肆元伍角陆分", "元 3,0 肆", "拾 2,0 ", "佰 1,0 !壹仟贰佰"));
}

TEST(PrintJob, NothingWrongReachesTheForm)
{
    const std::vector<Texts> bill = {{{"日期", "2024-01-05"}, {"金额", "-1.00"}, {"备注", "文字"}}};
    EXPECT_EQ(failure_of([&] { job(bill, {{"日期", "1,1,,1"}}); }), "无效日期");
    EXPECT_EQ(failure_of([&] { job(bill, {{"金额", "1,1,,1"}}); }), "金额必须为非负数！");
    for (const QString& group : QStringList{"1,1,,1", "a,10", "10,b", "1,1,x", QString(30, '9') + ",1"})
        EXPECT_THROW(job(bill, {{"备注", group}}), Error) << group.toStdString();
    // A width too large for any integer type is accepted and breaks nothing, whereas a position
    // that large is refused above.
    EXPECT_THAT(job(bill, {{"备注", "1,1," + QString(30, '9')}}), ElementsAre("备注 1,1 文字"));
    EXPECT_THAT(make_print_job(print_data(bill, {}, "甲,乙|1,2"), {16, 1, 0, 0}), IsEmpty());
}
