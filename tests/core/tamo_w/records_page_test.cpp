/*
 * Runs the bill entry page from the form to the year files: saving, changing, deleting, querying,
 * importing and exporting. A bill lies in the file of its date's year, under an ID that is unique
 * over all years, with its amount in whole hundredths, so 1,234.56 is stored as 123456. Steps that
 * go through press or save also compare files, cache and table afterwards. Where a file is
 * unreadable or has been changed behind the window, that comparison could not hold, and the tests
 * click through `user` instead.
 */
#include "harness/size_limit.h"
#include "harness/window_test_base.h"
#include "support/workbook.h"

#include <QTest>

namespace {

const QString HEADER = "['票据名称', '出票单位', '日期', '金额', '付款单位', '收款单位', '用途', '备注']";

class RecordsPage : public InWindow {
protected:
    // Bills need the template of their type: without it the page refuses to save, change or import
    // them.
    RecordsPage() { store_template(template_table(SAMPLE_TYPE)); }

    /// The files, the cache and the table agree, and no ID stands twice.
    void expect_agreement()
    {
        std::map<qint64, Row> stored;
        for (const int each : get_all_years()) {
            const Table table = read_feather(year_path(each));
            EXPECT_EQ(w.t1_data_manager->load_year_data(each), table);
            for (int row = 0; row < table.row_count(); ++row) {
                // emplace fails if the ID was met before, in this year or in an earlier one of the
                // loop.
                EXPECT_TRUE(stored.emplace(std::get<qint64>(table.value(row, "ID")), table.row(row)).second);
                EXPECT_EQ(std::get<QDate>(table.value(row, "日期")).year(), each);
            }
        }
        // Rows are matched by ID because the table may be sorted or filtered and need not follow
        // the order of the files.
        for (int row = 0; row < w.t1_model->rowCount(); ++row)
            EXPECT_EQ(to_texts(w.t1_model->get_row_values(row, true)),
                      to_texts(stored[*w.t1_model->get_id_at_row(row)]));
    }

    // Clicks, then checks the agreement, and gives the boxes. It suits only steps after which each
    // year file can be read and the table is up to date with it.
    QStringList press(QPushButton* button)
    {
        QStringList boxes = user.click(button);
        expect_agreement();
        return boxes;
    }

    QStringList save(const Bill& bill)
    {
        enter_bill(user, w, bill);
        return press(w.t1_an_bc);
    }

    /// Clears, lets `set_conditions` fill in the form, queries, and gives the IDs shown.
    QString query(const std::function<void()>& set_conditions, const QStringList& boxes = {})
    {
        // After a query that went through, the same button clears the form and no longer reads 查询.
        // Pressing it first brings it back to where the next press runs a query.
        if (w.t1_an_cx->text() != "查询")
            press(w.t1_an_cx);
        set_conditions();
        EXPECT_EQ(press(w.t1_an_cx), boxes);
        return shown(w.t1_bgk).join(' ');
    }

    // The page opens with the records of the current year, so tests that use the table at once
    // store their bills there.
    const int year = QDate::currentDate().year();
};

} // namespace

TEST_F(RecordsPage, TheFirstRecordOfAnEmptyRegister)
{
    open(w.t0_an_sjlr);
    EXPECT_THAT(save({"　" + SAMPLE_TYPE, " ", {year, 3, 5}, 123456, "甲|1|行|2|多", "乙", " 货款 ", ""}),
                ElementsAre(success_box("数据保存成功！")));

    // Blanks around a text are trimmed, the ideographic one included, and a text of blanks alone
    // becomes a null. The bill keeps the payer whole, with its fifth part.
    EXPECT_THAT(lines(read_feather(year_path(year))),
                ElementsAre(QString("1|示例进账单|∅|%1-03-05|123456|甲|1|行|2|多|乙|货款|∅").arg(year)));
    EXPECT_THAT(shown(w.t1_bgk, {4}), ElementsAre("1,234.56"));
    EXPECT_TRUE(w.t1_bgk->isColumnHidden(0));
    EXPECT_EQ(w.t1_bgk->columnWidth(5), 250);
    EXPECT_EQ(w.ztl->text(), " 共 1 条记录");
    // The list has four columns, so what follows the third bar stays together as the last one.
    EXPECT_THAT(read_feather(FK_DW_FILE).texts("银行行号"), ElementsAre("2|多"));
    EXPECT_THAT(lines(read_feather(SK_DW_FILE)), ElementsAre("乙|∅|∅|∅"));
    // The drawer was blank, so it adds no row to its list.
    EXPECT_TRUE(read_feather(CP_DW_FILE).empty());
}

TEST_F(RecordsPage, SavingRefusesWhatIsIncompleteUnknownOrThereAlready)
{
    open(w.t0_an_sjlr);
    Bill bill = sample_bill();
    save(bill);
    EXPECT_THAT(save(bill), ElementsAre(info_box("重复录入，请修改后重新保存！")));
    // A bill that differs in its remark alone is a new one and gets ID 2.
    bill.remark.clear();
    save(bill);
    EXPECT_THAT(shown(w.t1_bgk), ElementsAre("2", "1"));

    bill.type = " ";
    EXPECT_THAT(save(bill), ElementsAre(info_box("『票据名称』『金额』必填！")));
    bill.type = "无";
    // With the template file gone, two boxes follow each other: there is no base data at all, and
    // this type is missing.
    remove_path(ZF_ZB_FILE);
    EXPECT_THAT(save(bill), ElementsAre(info_box("无基础数据，请先设置字符坐标信息！"),
                                        info_box("      票据名称“无”不存在，\n请先设置其字符坐标信息!")));

    store_template(template_table(SAMPLE_TYPE + " ")); // as a name could be stored before it was trimmed
    bill.type = SAMPLE_TYPE;
    bill.remark = "新";
    EXPECT_THAT(save(bill), ElementsAre(success_box("数据保存成功！")));
}

TEST_F(RecordsPage, ModifiesTheClickedRecordWithinItsYear)
{
    store_year(year, {1, 2, 3});
    open(w.t0_an_sjlr);
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(info_box("请先单击选择要修改的行！")));
    // The first click puts the largest amount on top, the second the smallest, so row 0 is ID 1
    // with 0.01.
    user.click_header(w.t1_bgk, 4);
    user.click_header(w.t1_bgk, 4);
    user.click_cell(w.t1_bgk, 0);
    EXPECT_EQ(w.t1_kk_je->text(), "0.01");
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(info_box("数据未修改！")));

    user.type(w.t1_kk_je, "0.02");
    // With 0.02 the record would equal ID 2 in everything but its ID, which counts as a duplicate.
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(info_box("修改后数据与现有数据重复！")));
    user.type(w.t1_kk_je, "7");
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(success_box("数据已修改！")));
    EXPECT_THAT(shown(w.t1_bgk, {0, 4}), ElementsAre("1|7.00", "3|0.03", "2|0.02"));
    // The changed record is taken out of its place and put at the end of the file, which the table
    // shows as the top.
    EXPECT_THAT(stored_ids(year), ElementsAre(2, 3, 1));
    // The page goes on with the record as changed, so a second press finds nothing to do.
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(info_box("数据未修改！")));

    w.t1_kk_pjmc->setEditText("无");
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(info_box("票据名称“无”不存在，请先设置其字符坐标信息！")));
}

TEST_F(RecordsPage, MovesARecordBetweenYearsAndDeletesItThere)
{
    store_year(year, {1, 2});
    open(w.t0_an_sjlr);
    user.click_cell(w.t1_bgk, 1);
    // Each round moves the record on from where the last one put it, without another click: from
    // this year to 2020, back, and on to 2019.
    for (const int target : {2020, year, 2019}) {
        w.t1_kk_rq->setDate({target, 12, 31});
        EXPECT_THAT(press(w.t1_an_xg), ElementsAre(success_box("数据已修改！")));
    }
    EXPECT_THAT(stored_ids(2019), ElementsAre(1));
    // The file that lost its only record stays readable as an empty table.
    EXPECT_THAT(stored_ids(2020), IsEmpty());

    EXPECT_THAT(press(w.t1_an_sc), ElementsAre(info_box("选中的数据缺少 ID，无法删除！")));
    user.click_cell(w.t1_bgk, 0);
    // The two rows lie in different files, ID 1 in 2019 and ID 2 in the current year, so one
    // delete has to write both.
    user.click_cell(w.t1_bgk, 1, 1, Qt::ControlModifier);
    // The question gets no Yes, so both rows are still there for the second press.
    EXPECT_THAT(press(w.t1_an_sc), ElementsAre(delete_question(2)));
    user.answering(QMessageBox::Yes);
    EXPECT_THAT(press(w.t1_an_sc), ElementsAre(delete_question(2), success_box("已删除 2 条数据！")));
    EXPECT_THAT(DataManager().load_data().row_count(), 0);
    EXPECT_TRUE(w.ztl->isHidden());
}

TEST_F(RecordsPage, QueriesByDayOrRangeAmountAndText)
{
    store_year(2020, {50});
    const Table day = records({year, 6, 15}, {100, 200, 300});
    // records() uses each number as ID and as amount, so bill 200 is 2.00. The purposes differ on
    // purpose: a text for 100, a null for 200 and the sample's own for 300.
    write_feather(year_path(year), day.with_value(0, "用途", QString("ABC")).with_value(1, "用途", Null()));
    open(w.t0_an_sjlr);
    const auto amounts = [&](const QString& lower, const QString& upper) {
        return query([&] {
            user.type(w.t1_kk_je, lower);
            user.type(w.t1_kk_je1, upper);
        });
    };

    // A day without bills raises a box and leaves the table as it was.
    EXPECT_EQ(query(
                  [&] {
                      w.t1_kk_rq->setDate({year, 6, 16});
                  },
                  {info_box("指定日期范围内无数据！")}),
              "300 200 100");
    w.t1_kk_rq->setDate({year, 6, 15});
    EXPECT_EQ(query([&] { user.type(w.t1_kk_je, "2"); }), "200");
    // The text is trimmed and read as a pattern. A.C finds the ABC of 100 and 款 finds 300, while
    // the null of 200 matches neither.
    EXPECT_EQ(query([&] { user.type(w.t1_kk_yt, " A.C|款 "); }), "300 100");
    // Case counts. Unlike a day without bills, a text without a match empties the table.
    EXPECT_EQ(query([&] { user.type(w.t1_kk_yt, "abc"); }, {info_box("无匹配数据！")}), "");

    user.click(w.t1_an_yckj);
    // The second date lies before the first, and below the amounts also come as 2 and 1: either
    // order gives the same range. An amount left empty leaves its side open.
    w.t1_kk_rq1->setDate({2020, 6, 15});
    EXPECT_EQ(amounts("", ""), "300 200 100 50");
    EXPECT_EQ(amounts("2", "1"), "200 100");
    EXPECT_EQ(amounts("2", ""), "300 200");
    EXPECT_EQ(amounts("", "1"), "100 50");

    press(w.t1_an_cx);
    user.type(w.t1_kk_bz, "(");
    // A broken pattern changes neither the table nor the button, so the text can be corrected and
    // the query run at once.
    EXPECT_THAT(press(w.t1_an_cx), ElementsAre(Begins(error_box("“(”不是有效的正则表达式"))));
    EXPECT_THAT(shown(w.t1_bgk), ElementsAre("300", "200", "100", "50"));
    EXPECT_EQ(w.t1_an_cx->text(), "查询");
}

TEST_F(RecordsPage, ANamePickedFromItsBoxFindsItsOwnBillsOnly)
{
    // Each name beside one that its text would find if it were read as a pattern; "C:\x" is none at all.
    const QStringList units = {"丁(北京)有限公司|8888|建行|105",
                               "丁北京有限公司|8888|建行|105",
                               "A+B科技|1111|中行|106",
                               "AAB科技|1111|中行|106",
                               "星*辰|2|工行|1",
                               "星辰|2|工行|1",
                               "北方\\贸易|3|农行|2",
                               "北方贸易|3|农行|2"};
    const QStringList drawers = {"A+B科技",  "AAB科技", "丁(北京)有限公司", "丁北京有限公司", "[集团]公司",
                                 "集团公司", "星*公司", "星公司",           "C:\\x公司",      "C:x公司"};
    const QStringList kinds = {"进账单(新)", "进账单新", "电汇.凭证", "电汇X凭证"};
    struct Field {
        QComboBox* box;
        QString column;
        QStringList names;
        int shift; // the payee of a bill is the next bill's payer
    };
    const Field fields[] = {{w.t1_kk_pjmc, "票据名称", kinds, 0},
                            {w.t1_kk_cpdw, "出票单位", drawers, 0},
                            {w.t1_kk_fkdw, "付款单位", units, 0},
                            {w.t1_kk_skdw, "收款单位", units, 1}};
    const int count = 10;
    Table bills = records({year, 6, 15}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (const Field& field : fields) {
        // Names repeat in a cycle. With eight units, rows 0 and 8 have the first as payer, which
        // are IDs 1 and 9. The shift gives row 0 the second unit as payee, so a search in the
        // wrong one of the two columns finds other bills.
        for (int row = 0; row < count; ++row)
            bills =
                bills.with_value(row, field.column, field.names[(row + field.shift) % field.names.size()]);
    }
    write_feather(year_path(year), bills);
    for (const QString& kind : kinds)
        store_template(template_table(kind));
    write_feather(CP_DW_FILE, text_table({"单位名称"}, drawers));
    for (const QString& list : {FK_DW_FILE, SK_DW_FILE})
        write_feather(list, text_table(YH_XX_BT, units));
    open(w.t0_an_sjlr);
    w.t1_kk_rq->setDate({year, 6, 15});

    // As a hand picks it: a click on the arrow opens the list, the arrow keys go to the name, and Return
    // takes it.
    const auto pick = [&](QComboBox* box, const QString& name) {
        user.click(box, {box->width() - 6, box->height() / 2});
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(list->isVisible());
        // MatchFixedString alone would ignore case.
        const int wanted = box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(wanted, 0) << name.toStdString();
        // The number of steps is limited, so a list that doesn't react fails the check below
        // instead of looping forever.
        for (int step = 0; step < box->count() && list->currentIndex().row() != wanted; ++step)
            QTest::keyClick(list, list->currentIndex().row() < wanted ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(box->currentText(), name);
    };
    for (const Field& field : fields) {
        for (const QString& name : field.names) {
            QStringList own; // newest first, as the table shows them
            for (int row = count - 1; row >= 0; --row) {
                if (field.names[(row + field.shift) % field.names.size()] == name)
                    own += QString::number(row + 1);
            }
            EXPECT_EQ(query([&] { pick(field.box, name); }), own.join(' '))
                << field.column.toStdString() << ' ' << name.toStdString();
        }
    }

    // Typed in part, trimmed, and with case counting. A typed start would be completed from the list.
    const std::tuple<QComboBox*, QString, QString> typed[] = {
        {w.t1_kk_fkdw, " 丁(北京) ", "9 1"}, {w.t1_kk_fkdw, "+B科", "3"},     {w.t1_kk_fkdw, "+b科", ""},
        {w.t1_kk_fkdw, "\\贸", "7"},         {w.t1_kk_cpdw, "+B科", "1"},     {w.t1_kk_cpdw, "\\x", "9"},
        {w.t1_kk_cpdw, "[集团]", "5"},       {w.t1_kk_pjmc, "(新)", "9 5 1"}, {w.t1_kk_pjmc, " x凭证", ""}};
    // The expected IDs follow from the cycles above. 进账单(新) is the first of four kinds and stands
    // in rows 0, 4 and 8, hence 9 5 1; A+B科技 is the third of eight payers and stands in row 2
    // alone, hence 3. Lower case b and x find nothing.
    for (const auto& [box, text, ids] : typed) {
        EXPECT_EQ(query([&] { user.type(box->lineEdit(), text); },
                        ids.isEmpty() ? QStringList{info_box("无匹配数据！")} : QStringList{}),
                  ids)
            << text.toStdString();
    }
}

TEST_F(RecordsPage, ImportsTheValidRowsThatAreNew)
{
    open(w.t0_an_sjlr);
    const QString file = workbook("[" + HEADER + R"(,
        ['示例进账单', ' None ', '2020年3月7日', '¥1,234.56', None, None, ' 货款 '], [],
        ['无此票据', None, None, 1], ['示例进账单', None, 'x', 1], ['示例进账单', None, '2020-1-1', -50]]
        + 2 * [['示例进账单', None, datetime.datetime(2021, 3, 7, 8, 30), 0.1]] + 18 * [['x']])");
    // The number 7 under the format 000 shows as 007, and that is what the remark has to store.
    run_python("import openpyxl\nbook = openpyxl.load_workbook('导入.xlsx')\n"
               "book.active['H2'] = 7\nbook.active['H2'].number_format = '000'\nbook.save('导入.xlsx')");
    const QStringList boxes = (user.choosing(file), press(w.t1_an_dr));
    // Rows count from 1 below the header, and the empty row gets no number, so 无此票据 is row 2. Of
    // the 21 invalid rows 20 are listed, namely 2 to 4 and 7 to 23, and the last is only counted.
    ASSERT_THAT(
        boxes,
        ElementsAre(Begins(warning_box("以下数据无效，已自动跳过：\n第2行：票据名称无效\n第3行：日期无效\n"
                                       "第4行：金额无效\n第7行：",
                                       "导入警告")),
                    info_box("成功导入 3 条数据！")));
    EXPECT_TRUE(boxes[0].endsWith("第23行：票据名称无效\n...还有 1 个错误未显示"));
    // The currency sign and the comma are dropped from the amount, and the text None counts as an
    // empty drawer.
    EXPECT_THAT(lines(read_feather(year_path(2020))),
                ElementsAre("1|示例进账单|∅|2020-03-07|123456|∅|∅|货款|007"));
    // The two equal rows of the workbook both go in. Only bills stored before an import count as
    // duplicates, so the second run adds nothing.
    EXPECT_THAT(stored_ids(2021), ElementsAre(3, 2));
    EXPECT_THAT(shown(w.t1_bgk), ElementsAre("3", "2", "1"));
    EXPECT_EQ(IDGenerator(DATA_Y_DIR).get_current_max(), 3);

    user.choosing(file);
    EXPECT_THAT(press(w.t1_an_dr), ElementsAre(testing::_, info_box("数据已全部存在，无新数据导入。")));
}

TEST_F(RecordsPage, AnImportStoresWhatTheCellsShow)
{
    // xlsxwriter asks for the workbook to be calculated when it is opened, and stores 0 for a formula's
    // result unless it is given one. The stamps fall a tenth of a second before the new year.
    run_python("HEADER = " + HEADER + R"(
import datetime, xlsxwriter, xlwt
stamp = datetime.datetime(2024, 12, 31, 23, 59, 59, 900000)
with xlsxwriter.Workbook("公式.xlsx") as book:
    sheet, day = book.add_worksheet(), book.add_format({"num_format": "yyyy-mm-dd"})
    sheet.write_row(0, 0, HEADER + ["单价", "数量"])
    for row in (1, 2, 3):
        sheet.write_row(row, 0, ["示例进账单", "丙"]); sheet.write_datetime(row, 2, stamp, day); sheet.write_row(row, 8, [50, 2])
    sheet.write_formula(1, 3, "=I2*J2")
    sheet.write_formula(2, 3, "=I3*J3", None, 100); sheet.write_formula(2, 6, '=B3&"款"', None, "丙款")
    sheet.write(3, 3, 100); sheet.write_formula(3, 6, '=B4&"款"')
book = xlwt.Workbook(); sheet = book.add_sheet("s")
for column, value in enumerate(HEADER): sheet.write(0, column, value)
# xlwt drops the fraction of a second, so the stamp goes in as the number that it stands for.
serial = (stamp - datetime.datetime(1899, 12, 30)) / datetime.timedelta(days=1)
for column, value in enumerate(["示例进账单", None, serial, 200, None, None, 0.1 + 0.2, 1.1 * 100]):
    sheet.write(1, column, value, xlwt.easyxf(num_format_str="yyyy-mm-dd" if column == 2 else "General"))
book.save("计算.xls"))");
    open(w.t0_an_sjlr);
    // Row 1 leaves its amount and row 3 its purpose without a result, so both stay out. Row 2 has
    // both results given and goes in.
    EXPECT_THAT(
        user.choosing("公式.xlsx").click(w.t1_an_dr),
        ElementsAre(warning_box("以下数据无效，已自动跳过：\n第1行：金额无效\n第3行：用途无效", "导入警告"),
                    info_box("成功导入 1 条数据！")));
    EXPECT_THAT(user.choosing("计算.xls").click(w.t1_an_dr), ElementsAre(info_box("成功导入 1 条数据！")));
    // The date must not round up into 2025, which would also create another year file. Numbers
    // under General lose their binary remainder: 0.1 + 0.2 becomes 0.3 and 1.1 * 100 becomes 110.
    EXPECT_THAT(lines(read_feather(year_path(2024))),
                ElementsAre("2|示例进账单|∅|2024-12-31|20000|∅|∅|0.3|110",
                            "1|示例进账单|丙|2024-12-31|10000|∅|∅|丙款|∅"));
    EXPECT_THAT(get_all_years(), ElementsAre(2024));
}

TEST_F(RecordsPage, EveryCellOfAnArrayFormulaWaitsForTheCalculationOnOpening)
{
    // xlsxwriter writes the formula into the first cell of its area only, and 0 into each of them.
    run_python("HEADER = " + HEADER + R"(
import xlsxwriter
for name, method in (("数组", "write_array_formula"), ("动态数组", "write_dynamic_array_formula")):
    with xlsxwriter.Workbook(name + ".xlsx") as book:
        sheet = book.add_worksheet()
        sheet.write_row(0, 0, HEADER + ["单价", "数量"])
        for row in (1, 2, 3, 4):
            sheet.write_row(row, 0, ["示例进账单", name, "2024-03-0%d" % row]); sheet.write_row(row, 8, [50, row])
        getattr(sheet, method)("D2:D4", "{=I2:I4*J2:J4}")
        sheet.write(4, 3, 7))");
    open(w.t0_an_sjlr);
    for (const QString name : {"数组", "动态数组"}) {
        // The area D2:D4 covers rows 1 to 3, though only D2 carries the formula. An amount of 0 is
        // valid, so the zeros in D3 and D4 would go in as real bills if only the first cell were
        // refused. Row 4 holds a plain 7.
        EXPECT_THAT(
            user.choosing(name + ".xlsx").click(w.t1_an_dr),
            ElementsAre(
                warning_box("以下数据无效，已自动跳过：\n第1行：金额无效\n第2行：金额无效\n第3行：金额无效",
                            "导入警告"),
                info_box("成功导入 1 条数据！")))
            << name.toStdString();
    }
    EXPECT_THAT(lines(read_feather(year_path(2024))),
                ElementsAre("2|示例进账单|动态数组|2024-03-04|700|∅|∅|∅|∅",
                            "1|示例进账单|数组|2024-03-04|700|∅|∅|∅|∅"));
}

TEST_F(RecordsPage, AFieldWhoseFormulaWaitsForItsResultKeepsItsRowOutUntilTheResultIsStored)
{
    // The first workbook holds 0 for each result, as xlsxwriter writes it unless it is given one; a formula
    // beside the bill's fields does not matter, and a row of formulas alone is not passed over. The second
    // has the results, as the office program saves it.
    run_python("HEADER = " + HEADER + R"(
import xlsxwriter
for name, saved in (("公式", False), ("已保存", True)):
    with xlsxwriter.Workbook(name + ".xlsx") as book:
        sheet = book.add_worksheet()
        sheet.write_row(0, 0, HEADER + ["单位", "两倍"])
        for row in (1, 2, 3, 4):
            sheet.write_row(row, 0, ["示例进账单", None, "2024-03-0%d" % row, row]); sheet.write(row, 8, "甲%d" % row)
            sheet.write_formula(row, 9, "=D%d*2" % (row + 1))
        sheet.write_formula(1, 4, '=I2&"公司"', None, "甲1公司" if saved else 0)
        sheet.write_array_formula("H3:H4", '{=I3:I4&"批"}', None, "甲2批" if saved else 0)
        sheet.write_row(5, 0, ["示例进账单", None, "2024-03-05", 5] if saved else ["=A2", "=B2", "=C2", "=D2"])
        if saved:
            sheet.write(3, 7, "甲3批"))");
    open(w.t0_an_sjlr);
    // Row 1 waits for its payer, rows 2 and 3 share one array formula for the remark, and row 5
    // consists of formulas and fails at its first field. Row 4 has a formula only in the
    // additional column, so it goes in.
    EXPECT_THAT(user.choosing("公式.xlsx").click(w.t1_an_dr),
                ElementsAre(warning_box("以下数据无效，已自动跳过：\n第1行：付款单位无效\n第2行：备注无效\n"
                                        "第3行：备注无效\n第5行：票据名称无效",
                                        "导入警告"),
                            info_box("成功导入 1 条数据！")));
    // Row 4 is stored since the first workbook, so four of the five rows are new.
    EXPECT_THAT(user.choosing("已保存.xlsx").click(w.t1_an_dr), ElementsAre(info_box("成功导入 4 条数据！")));
    // An import puts its rows before those in the file, the highest ID first, whereas a single
    // save appends.
    EXPECT_THAT(
        lines(read_feather(year_path(2024))),
        ElementsAre("5|示例进账单|∅|2024-03-05|500|∅|∅|∅|∅", "4|示例进账单|∅|2024-03-03|300|∅|∅|∅|甲3批",
                    "3|示例进账单|∅|2024-03-02|200|∅|∅|∅|甲2批",
                    "2|示例进账单|∅|2024-03-01|100|甲1公司|∅|∅|∅", "1|示例进账单|∅|2024-03-04|400|∅|∅|∅|∅"));
}

TEST_F(RecordsPage, EveryImportSaysWhenAllSheetsOfAWorkbookAreHidden)
{
    // openpyxl refuses to save a workbook without a visible sheet, so the states are changed in
    // the zipped XML afterwards. xlwt can write hidden sheets directly.
    run_python(R"(
import openpyxl, xlwt, zipfile
book = openpyxl.Workbook(); book.active["A1"] = "票据名称"; book.create_sheet("二")["A1"] = "x"; book.save("shown.xlsx")
with zipfile.ZipFile("shown.xlsx") as shown, zipfile.ZipFile("隐藏.xlsx", "w") as hidden:
    for item in shown.infolist():
        data = shown.read(item)
        hidden.writestr(item, data.replace(b'state="visible"', b'state="hidden"') if item.filename == "xl/workbook.xml" else data)
book = xlwt.Workbook()
for name in ("一", "二"):
    sheet = book.add_sheet(name); sheet.write(0, 0, "票据名称"); sheet.visibility = 1
book.save("隐藏.xls"))");
    const QString refusal = error_box("导入失败：工作簿中没有可见的工作表");
    // The three pages each have an import button of their own, and each must give the same refusal
    // for both file formats.
    for (const auto& [page, import] :
         {std::pair(w.t0_an_sjlr, w.t1_an_dr), std::pair(w.t0_an_yhxx, w.t2_an_dr),
          std::pair(w.t0_an_zfzb, w.t4_an_dr)}) {
        open(page);
        for (const QString file : {"隐藏.xlsx", "隐藏.xls"})
            EXPECT_THAT(user.choosing(file).click(import), ElementsAre(refusal)) << file.toStdString();
    }
}

TEST_F(RecordsPage, AnImportThatCannotGoAheadWritesNothing)
{
    open(w.t0_an_sjlr);
    // No file was prepared with choosing(), which comes to the same as a dismissed file dialog.
    EXPECT_THAT(press(w.t1_an_dr), ElementsAre(info_box("你未选择文件！")));
    const std::pair<QString, QString> cases[] = {
        {"[" + HEADER + "]", info_box("文件为空或没有有效数据！")},
        {"[" + HEADER + "[::-1], [1]]",
         info_box("导入模板错误！表头及顺序如下：\n票据名称|出票单位|日期|金额|付款单位|收款单位|用途|备注")},
        {"[" + HEADER + ", ['x']]", info_box("无有效数据可导入！")},
        {"[" + HEADER + ", ['示例进账单', '', '2020-1-1', 1], ['', '', '', '1.2.3']]",
         error_box("导入失败：金额“1.2.3”不是数字")},
    };
    // Contains, because a warning about skipped rows may come before the box that matters, as for
    // the row with the lone x.
    for (const auto& [rows, last_box] : cases)
        EXPECT_THAT(user.choosing(workbook(rows)).click(w.t1_an_dr), testing::Contains(last_box));
    // The last case has a valid bill of 2020 before the amount 1.2.3. An unreadable number stops
    // the whole import, unlike the negative amount that only cost its own row in an earlier test,
    // and the valid bill must not have been written by then.
    EXPECT_THAT(get_all_years(), IsEmpty());
}

TEST_F(RecordsPage, WhatTheExportWritesTheImportTakesBack)
{
    open(w.t0_an_sjlr);
    EXPECT_THAT(press(w.t1_an_dc), ElementsAre(warning_box("开票为空，无法导出")));
    // 15 digits, as many as Excel keeps of a number.
    save(sample_bill(999'999'999'999'999));
    // Values that a workbook easily changes: a drawer that looks like a number, a date before
    // Excel's calendar begins in 1900, a text that looks like a formula, and one that spells the
    // escape for a carriage return in xlsx.
    save({SAMPLE_TYPE, "007", {1800, 2, 28}, 5, "", "", "=1+1", "_x000D_"});
    save({SAMPLE_TYPE, "", {year, 1, 1}, 0, "", "", "", ""});
    // IDs are left out of the comparison, since the import assigns new ones.
    const Table before = DataManager().load_data().without("ID");
    // The name is given without an ending, and the file is read back below as 导出.xlsx.
    EXPECT_THAT(user.choosing("导出").click(w.t1_an_dc),
                ElementsAre(success_box("开票已导出至：" + ROOT_DIR + "/导出")));
    // No file can be created under /proc, so this export has to fail.
    EXPECT_THAT(user.choosing("/proc/导出").click(w.t1_an_dc), ElementsAre(Begins(error_box("导出失败："))));

    // The bills are deleted first, as the import would otherwise skip them as already stored.
    w.t1_bgk->selectAll();
    user.answering(QMessageBox::Yes).click(w.t1_an_sc);
    EXPECT_THAT(user.choosing("导出.xlsx").click(w.t1_an_dr), ElementsAre(info_box("成功导入 3 条数据！")));
    EXPECT_THAT(lines(DataManager().load_data().without("ID")),
                testing::UnorderedElementsAreArray(lines(before)));
}

TEST_F(RecordsPage, AnUnreadableYearIsNamedAndNeverWrittenOver)
{
    write_file(year_path(year), "damaged");
    const QString name = QFileInfo(year_path(year)).fileName();
    const auto failure = [&](const QString& prefix) {
        return ElementsAre(AllOf(Begins(error_box(prefix)), Has(name)));
    };
    EXPECT_THAT(open(w.t0_an_sjlr), failure(""));

    enter_bill(user, w, sample_bill());
    EXPECT_THAT(user.click(w.t1_an_bc), failure("保存数据失败："));
    w.t1_kk_rq->setDate({2020, 1, 1});
    user.click(w.t1_an_bc);
    user.click_cell(w.t1_bgk, 0);
    // The clicked record belongs to 2020, so this change would move it into the unreadable year.
    w.t1_kk_rq->setDate(QDate::currentDate());
    EXPECT_THAT(user.click(w.t1_an_xg), failure("修改数据失败："));
    const QString row = "['示例进账单', '', '%1-1-1', 1]";
    user.choosing(workbook("[" + HEADER + ',' + row.arg(2020) + ',' + row.arg(year) + "]"));
    EXPECT_THAT(user.click(w.t1_an_dr), failure("导入失败："));

    EXPECT_EQ(read_file(year_path(year)), "damaged");
    // The failed move has not taken ID 1 out of 2020, and the failed import has not left its own
    // bill of 2020 behind.
    EXPECT_THAT(stored_ids(2020), ElementsAre(1));
}

TEST_F(RecordsPage, AFailedDeleteSaysSoAndKeepsTheRow)
{
    store_year(year, {1, 2});
    open(w.t0_an_sjlr);
    user.click_cell(w.t1_bgk, 0);
    // Set only after the year is stored, so that the delete is the write that fails. press() then
    // still finds file and table in agreement.
    const FileSizeLimit limit(100);
    user.answering(QMessageBox::Yes);
    EXPECT_THAT(press(w.t1_an_sc),
                ElementsAre(delete_question(1), warning_box("删除操作失败，请检查日志。", "失败")));
    EXPECT_THAT(shown(w.t1_bgk), ElementsAre("2", "1"));
}

TEST_F(RecordsPage, AnAmountTypedAfterAClickReplacesTheShownOne)
{
    store_year(year, {123456});
    open(w.t0_an_sjlr);
    const auto click_amount = [&](bool right_of_digits) {
        user.click(w.t1_kk_je, {right_of_digits ? w.t1_kk_je->width() - 6 : 6, w.t1_kk_je->height() / 2});
    };
    const std::tuple<bool, QString, QString> cases[] = {{false, "1234", "1,234.00"},
                                                        {true, "5678", "5,678.00"}};
    for (const auto& [right_of_digits, keys, shown_amount] : cases) {
        user.click(w.t1_an_xz);
        click_amount(right_of_digits);
        QTest::keyClicks(w.t1_kk_je, keys);
        EXPECT_THAT(press(w.t1_an_bc), ElementsAre(success_box("数据保存成功！")));
        EXPECT_EQ(w.t1_kk_je->text(), shown_amount);
    }

    user.click_cell(w.t1_bgk, 2);
    ASSERT_EQ(w.t1_kk_je->text(), "1,234.56");
    click_amount(true);
    QTest::keyClicks(w.t1_kk_je, "78");
    // A second click into the field places the cursor, so the keys add to what is there.
    click_amount(true);
    QTest::keyClicks(w.t1_kk_je, ".9");
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(success_box("数据已修改！")));
    // 1234 and 5678 come from the loop. In the old record 78 replaced 1,234.56, and .9 was added
    // behind it, which gives 78.90.
    EXPECT_THAT(read_feather(year_path(year)).texts("金额"),
                testing::UnorderedElementsAre("567800", "123400", "7890"));
}

TEST_F(RecordsPage, AClickThatSlipsAPixelStillReplacesTheAmountAndADragSelectsFromWhereItBegan)
{
    store_year(year, {123456});
    open(w.t0_an_sjlr);
    const int middle = w.t1_kk_je->height() / 2;
    const QPoint in_digits(w.t1_kk_je->width() - 25, middle);
    const QPoint left_of_digits(6, middle);
    const QPoint right_end(w.t1_kk_je->width() - 4, middle);
    // Back from the right end by the width of two digits, so the drag covers the 56 and typing 80
    // makes 1,234.80.
    const QPoint before_fen = right_end - QPoint(w.t1_kk_je->fontMetrics().horizontalAdvance("56"), 0);
    const QPoint slip(1, 0);
    // The change of the stored record has to come last, because the rounds before it start from
    // its 1,234.56 and save new bills.
    const std::tuple<QPoint, QPoint, QString, QPushButton*, QString> cases[] = {
        {in_digits, in_digits + slip, "9", w.t1_an_bc, "9.00"},
        {left_of_digits, left_of_digits + slip, "8", w.t1_an_bc, "8.00"},
        {in_digits, in_digits, "7", w.t1_an_bc, "7.00"}, // a move reported without any movement
        {right_end, before_fen, "80", w.t1_an_bc, "1,234.80"},
        {in_digits, in_digits + slip, "20", w.t1_an_xg, "20.00"},
    };
    for (const auto& [from, to, keys, button, shown_amount] : cases) {
        user.click_cell(w.t1_bgk, w.t1_model->rowCount() - 1); // the stored 1,234.56
        ASSERT_EQ(w.t1_kk_je->text(), "1,234.56");
        user.drag(w.t1_kk_je, from, to);
        QTest::keyClicks(w.t1_kk_je, keys);
        EXPECT_EQ(press(button).size(), 1) << keys.toStdString();
        EXPECT_EQ(w.t1_kk_je->text(), shown_amount) << keys.toStdString();
    }
    EXPECT_THAT(read_feather(year_path(year)).texts("金额"),
                testing::UnorderedElementsAre("900", "800", "700", "123480", "2000"));
}

TEST_F(RecordsPage, TheSelectionStaysWithItsBillThroughTheSortCycle)
{
    // Shown by ID from the top, 3 2 1; by amount 1 3 2 and 2 3 1.
    write_feather(year_path(year), records({year, 6, 15}, {1, 2, 3}).with_value(0, "金额", qint64(300)));
    open(w.t0_an_sjlr);
    const auto selected_ids = [&] {
        QStringList ids;
        for (const QModelIndex& row : w.t1_bgk->selectionModel()->selectedRows())
            ids += QString::number(*w.t1_model->get_id_at_row(row.row()));
        return ids.join(' ') + " current "
               + QString::number(*w.t1_model->get_id_at_row(w.t1_bgk->currentIndex().row()));
    };
    user.click_cell(w.t1_bgk, 1);
    // Clicks on one header go round three orders: largest first, smallest first, and back to the
    // order by ID. ID 2 starts in row 1 and moves to the bottom, the top and back.
    for (const char* order : {"1 3 2", "2 3 1", "3 2 1"}) {
        user.click_header(w.t1_bgk, 4);
        EXPECT_EQ(shown(w.t1_bgk).join(' '), order);
        EXPECT_EQ(selected_ids(), "2 current 2") << order;
    }
    // A block, as a click and a shift-click select it, is kept by its rows.
    user.click_cell(w.t1_bgk, 0);
    user.click_cell(w.t1_bgk, 1, 1, Qt::ShiftModifier);
    // The IDs are listed from the top of the table, so 3 2 turns into 2 3 while the table reads 2
    // 3 1. The shift-click ended on ID 2, which stays the current row.
    for (const char* selected : {"3 2 current 2", "2 3 current 2", "3 2 current 2"}) {
        user.click_header(w.t1_bgk, 4);
        EXPECT_EQ(selected_ids(), selected);
    }

    user.click_cell(w.t1_bgk, 1);
    // ID 2 leaves row 1, where ID 3 now stands. A delete that went by the row number would remove
    // the wrong bill.
    user.click_header(w.t1_bgk, 4);
    user.answering(QMessageBox::Yes);
    EXPECT_THAT(press(w.t1_an_sc), ElementsAre(delete_question(1), success_box("已删除 1 条数据！")));
    EXPECT_THAT(stored_ids(year), testing::UnorderedElementsAre(1, 3));
}

TEST_F(RecordsPage, AYearOfNarrowerIntegersTakesNewAndChangedBills)
{
    store_year(year, {1, 2});
    store_year(2020, {50});
    // Rewrites the year with a 32-bit ID and an unsigned 32-bit amount, where the page's own
    // records hold 64-bit integers.
    run_python("import pyarrow.feather as f, sys\ntable = f.read_table(sys.argv[1])\n"
               "table = table.set_column(0, 'ID', table['ID'].cast('int32'))\n"
               "table = table.set_column(4, '金额', table['金额'].cast('uint32'))\n"
               "f.write_feather(table, sys.argv[1], compression='uncompressed')",
               {year_path(year)});
    open(w.t0_an_sjlr);
    const Bill bill = sample_bill(7);
    EXPECT_THAT(save(bill), ElementsAre(success_box("数据保存成功！")));
    // The duplicate has to be found although it was joined to columns of another width.
    EXPECT_THAT(save(bill), ElementsAre(info_box("重复录入，请修改后重新保存！")));
    // The highest ID over all years is 50, in 2020, so the new bill gets 51 and not 3.
    EXPECT_THAT(stored_ids(year), ElementsAre(1, 2, 51));

    // The table reads 51 2 1, so this is ID 2, one of the bills from the narrower columns.
    user.click_cell(w.t1_bgk, 1);
    user.type(w.t1_kk_je, "22");
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(success_box("数据已修改！")));
    const Table stored = read_feather(year_path(year));
    EXPECT_THAT(lines(stored.filter(stored.is_in("ID", {2})).select({"ID", "金额"})), ElementsAre("2|2200"));

    user.click(w.t1_an_yckj);
    EXPECT_EQ(query([&] {
                  w.t1_kk_rq->setDate({year, 12, 31});
                  w.t1_kk_rq1->setDate({2020, 1, 1});
              }),
              "51 50 2 1");
}

TEST_F(RecordsPage, ABillWrittenToItsYearIsNeverReportedAsFailed)
{
    // The shown year holds a column of numbers where a record has text, which no table joins.
    store_year(year, {1});
    run_python("import pyarrow as pa, pyarrow.feather as f, sys\ntable = f.read_table(sys.argv[1])\n"
               "table = table.set_column(7, '用途', pa.array([5]))\n"
               "f.write_feather(table, sys.argv[1], compression='uncompressed')",
               {year_path(year)});
    open(w.t0_an_sjlr);
    Bill bill = sample_bill(7);
    bill.date = {year, 1, 2};
    // The comma operator fills in the form first and then hands the button to click().
    EXPECT_THAT(user.click((enter_bill(user, w, bill), w.t1_an_bc)),
                ElementsAre(success_box("数据保存成功！")));
    // The bill is in the file, so a table that cannot take it up must not turn the success into an
    // error.
    EXPECT_THAT(stored_ids(year), ElementsAre(1, 2));

    user.click_cell(w.t1_bgk, 0);
    user.type(w.t1_kk_bz, "改");
    EXPECT_THAT(user.click(w.t1_an_xg), ElementsAre(success_box("数据已修改！")));
    EXPECT_THAT(read_feather(year_path(year)).texts("备注"), ElementsAre(sample_bill(1).remark, "改"));
}

TEST_F(RecordsPage, AModifyRefusedBesideAnotherCopyGoesAheadOnceTheRowIsClickedAgain)
{
    const QDate day(year, 6, 15);
    store_year(year, {1, 2});
    open(w.t0_an_sjlr);
    user.click_cell(w.t1_bgk, 0);
    write_as_other_copy(year, records(day, {1, 2}).with_value(1, "金额", qint64(2200)));

    user.type(w.t1_kk_bz, "改");
    // The row was clicked with amount 2, and the file now has 2200 under the same ID. Writing the
    // form would undo the other copy's change.
    EXPECT_THAT(
        user.click(w.t1_an_xg),
        ElementsAre(error_box(
            "修改数据失败：所选记录与文件中同一 ID 的记录不一致，请重新查询并重新选中该记录后再修改。")));
    // The query reads the file again, and the next click takes the record with 22.00 as its new
    // starting point.
    EXPECT_EQ(query([&] { w.t1_kk_rq->setDate(day); }), "2 1");
    user.click_cell(w.t1_bgk, 0);
    ASSERT_EQ(w.t1_kk_je->text(), "22.00");
    user.type(w.t1_kk_bz, "改");
    EXPECT_THAT(press(w.t1_an_xg), ElementsAre(success_box("数据已修改！")));
    const Table stored = read_feather(year_path(year));
    EXPECT_THAT(stored.texts("备注"), testing::UnorderedElementsAre(sample_bill(1).remark, "改"));
    // The other copy's amount survives beside the new remark.
    EXPECT_THAT(stored.texts("金额"), testing::UnorderedElementsAre("1", "2200"));
}

TEST_F(RecordsPage, AnotherCopysWritesAreShownAndNeverDeletedUnseen)
{
    const QDate day(year, 6, 15);
    store_year(year, {1, 2, 3});
    open(w.t0_an_sjlr);
    const auto shown_now = [&] { return query([&] { w.t1_kk_rq->setDate(day); }); };

    write_as_other_copy(year, records(day, {1, 2, 4}));
    // The other copy replaced ID 3 by ID 4, and a query has to show that without a restart.
    EXPECT_EQ(shown_now(), "4 2 1");
    press(w.t1_an_cx);
    EXPECT_EQ(shown(w.t1_bgk).join(' '), "4 2 1");

    const Table changed = records(day, {1, 2, 4}).with_value(1, "金额", qint64(2200));
    write_as_other_copy(year, changed);
    const QString out_of_date = error_box("所选记录与文件中同一 ID 的记录不一致，请重新查询后再试。");
    user.click_cell(w.t1_bgk, 1);
    user.answering(QMessageBox::Yes);
    // ID 2 shows another amount than the file now holds, so even a Yes deletes nothing.
    EXPECT_THAT(user.click(w.t1_an_sc), ElementsAre(delete_question(1), out_of_date));
    EXPECT_EQ(read_feather(year_path(year)), changed);

    write_as_other_copy(year, records(day, {1, 4}));
    write_as_other_copy(2025, records({2025, 1, 1}, {2}));
    user.answering(QMessageBox::Yes);
    // ID 2 is gone from its own year, and another bill carries the same number in 2025. The delete
    // must not follow the number there.
    EXPECT_THAT(user.click(w.t1_an_sc), ElementsAre(delete_question(1), out_of_date));
    EXPECT_THAT(stored_ids(2025), ElementsAre(2));

    write_as_other_copy(year, records(day, {4}));
    user.click_cell(w.t1_bgk, 0);
    user.click_cell(w.t1_bgk, 2, 1, Qt::ControlModifier);
    user.answering(QMessageBox::Yes);
    // The table still reads 4 2 1, so IDs 4 and 1 are selected. The question counts both, but ID 1
    // is already gone from the file and only one is deleted.
    EXPECT_THAT(user.click(w.t1_an_sc), ElementsAre(delete_question(2), success_box("已删除 1 条数据！")));
    EXPECT_THAT(stored_ids(year), IsEmpty());

    remove_path(year_path(2025));
    user.click_cell(w.t1_bgk, 0);
    user.answering(QMessageBox::Yes);
    // No file holds a bill any more. That is told apart from a record that differs, and the row
    // leaves the table.
    EXPECT_THAT(user.click(w.t1_an_sc),
                ElementsAre(delete_question(1), info_box("选中的数据已不在文件中，未删除任何数据。")));
    EXPECT_THAT(shown(w.t1_bgk), IsEmpty());
}
