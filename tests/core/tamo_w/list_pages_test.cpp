/*
 * Drives the bank details page and the lookup page, and the entry page where it shares their
 * lists, by simulated typing and clicks, then compares message boxes, shown rows and stored rows.
 * The fixture writes three payees before each test, and expectations build on them. A file keeps
 * its rows oldest first, while the unsorted table shows the newest on top. In the expected texts ∅
 * is a null and a blank part is an empty text; several tests depend on the two counting as one
 * unit.
 */
#include "harness/window_test_base.h"

#include <QTest>

namespace {

const QString HEADER = "['单位名称', '银行账号', '开户银行', '银行行号']";
const QString CONFIRM_CHANGE = warning_box("确定要修改该行数据吗？\n修改后不可撤销！", "确认修改");

// The three payees are chosen to show up mistakes: 6222 and 06222 differ only by a leading zero,
// and Abc ends in an empty text where 乙 has a null.
class ListPages : public InWindow {
protected:
    ListPages()
    {
        write_feather(SK_DW_FILE, text_table(YH_XX_BT, {"乙|6222|∅|∅", "Abc|1|行|", "甲|06222|∅|9"}));
    }

    // Fills the inputs in column order. Texts left out at the end clear their inputs, since
    // value() gives an empty string beyond the list.
    void enter(const QStringList& texts)
    {
        int i = 0;
        for (QLineEdit* input : {w.t2_kk_dwmc, w.t2_kk_yhzh, w.t2_kk_khyh, w.t2_kk_yhhh})
            user.type(input, texts.value(i++));
    }

    // Gives the boxes raised while the chosen list loads, so that a failing load can be checked.
    QStringList choose_list(const QString& name)
    {
        return user.perform([&] { w.t3_kk_lb->setCurrentText(name); });
    }

    static QStringList payees() { return lines(read_feather(SK_DW_FILE)); }
};

} // namespace

TEST_F(ListPages, SavesIntoTheChosenListNewestFirst)
{
    open(w.t0_an_yhxx);
    EXPECT_THAT(shown(w.t2_bgk), ElementsAre("甲", "Abc", "乙"));
    // The name is one ideographic space, which counts as empty.
    enter({"　"});
    EXPECT_THAT(user.click(w.t2_an_bc), ElementsAre(info_box("『单位名称』必填！")));
    enter({" 乙 ", "6222"});
    EXPECT_THAT(user.click(w.t2_an_bc), ElementsAre(info_box("重复录入，请修改后重新保存！")));
    enter({"Abc", "1", "行"}); // the stored row has an empty text where this has a null
    EXPECT_THAT(user.click(w.t2_an_bc), ElementsAre(info_box("重复录入，请修改后重新保存！")));
    // The bar joins the parts of a unit into one text, as in 甲|06222||9, so a bar inside a part
    // would shift those after it into other columns.
    const std::pair<QStringList, QString> separated[] = {
        {{"甲|乙公司"}, "『单位名称』不能含有“|”！"}, {{"丙", "6222", "工|行"}, "『开户银行』不能含有“|”！"}};
    for (const auto& [texts, refusal] : separated) {
        enter(texts);
        EXPECT_THAT(user.click(w.t2_an_bc), ElementsAre(info_box(refusal)));
    }
    enter({"Abc", "2", "行"});
    // Sorted first, so that the order checked after the save shows the newest row back on top.
    user.click_header(w.t2_bgk, 0);
    EXPECT_THAT(user.click(w.t2_an_bc), ElementsAre(success_box("数据保存成功！")));
    EXPECT_THAT(shown(w.t2_bgk), ElementsAre("Abc", "甲", "Abc", "乙"));
    // The save also wrote the empty text of the older Abc row as a null.
    EXPECT_THAT(payees(), ElementsAre("乙|6222|∅|∅", "Abc|1|行|∅", "甲|06222|∅|9", "Abc|2|行|∅"));

    user.click(w.t2_dx_2);
    EXPECT_EQ(w.t2_kk_dwmc->text(), "");
    enter({"丙"});
    user.click(w.t2_an_bc);
    EXPECT_THAT(lines(read_feather(FK_DW_FILE)), ElementsAre("丙|∅|∅|∅"));
}

TEST_F(ListPages, ModifiesTheRowThatTheUserSeesAndThenShowsTheStoredList)
{
    open(w.t0_an_yhxx);
    enter({"x"});
    EXPECT_THAT(user.click(w.t2_an_xg), ElementsAre(info_box("请先选择一行数据！")));
    w.t2_bgk->selectAll();
    EXPECT_THAT(user.click(w.t2_an_xg), ElementsAre(info_box("请只选择一行进行修改！")));

    user.click_header(w.t2_bgk, 0);
    ASSERT_THAT(shown(w.t2_bgk), ElementsAre("Abc", "甲", "乙"));
    // Unsorted, row 1 would be Abc. The account 06222 shows that the click follows the sorted view
    // to 甲.
    user.click_cell(w.t2_bgk, 1);
    EXPECT_EQ(w.t2_kk_yhzh->text(), "06222");
    enter({"乙", "6222"});
    EXPECT_THAT(user.click(w.t2_an_xg), ElementsAre(info_box("修改后的数据与已有记录重复，请重新输入！")));
    EXPECT_THAT(shown(w.t2_bgk), ElementsAre("甲", "Abc", "乙"));

    user.click(w.t2_an_cx);
    enter({"甲"});
    user.click(w.t2_an_cx);
    ASSERT_THAT(shown(w.t2_bgk), ElementsAre("甲"));
    user.click_cell(w.t2_bgk, 0);
    enter({"丁", "", "新行"});
    // The question gets no Yes, so nothing is stored. The whole list comes back, but the typed
    // texts stay.
    EXPECT_THAT(user.click(w.t2_an_xg), ElementsAre(CONFIRM_CHANGE));
    EXPECT_THAT(shown(w.t2_bgk), ElementsAre("甲", "Abc", "乙"));
    EXPECT_EQ(w.t2_kk_dwmc->text(), "丁");

    user.click_cell(w.t2_bgk, 0);
    enter({"丁", "", "新|行"});
    EXPECT_THAT(user.click(w.t2_an_xg), ElementsAre(info_box("『开户银行』不能含有“|”！")));
    enter({"丁", "", "新行"});
    EXPECT_THAT(user.answering(QMessageBox::Yes).click(w.t2_an_xg),
                ElementsAre(CONFIRM_CHANGE, success_box("数据修改成功！")));
    EXPECT_THAT(payees(), ElementsAre("乙|6222|∅|∅", "Abc|1|行|∅", "丁|∅|新行|∅"));

    // The stored row has an empty text where the entry has a null.
    user.click_cell(w.t2_bgk, 1);
    // Written after the click, so the match has to be found although row and file differ in null
    // and empty text.
    write_feather(SK_DW_FILE, text_table(YH_XX_BT, {"乙|6222|∅|∅", "Abc|1|行|", "丁|∅|新行|∅"}));
    enter({"Abc", "1", "总行"});
    EXPECT_THAT(user.answering(QMessageBox::Yes).click(w.t2_an_xg),
                ElementsAre(CONFIRM_CHANGE, success_box("数据修改成功！")));
    EXPECT_THAT(payees(), ElementsAre("乙|6222|∅|∅", "Abc|1|总行|∅", "丁|∅|新行|∅"));
    EXPECT_THAT(shown(w.t2_bgk), ElementsAre("丁", "Abc", "乙"));

    // The clicked 丁 is gone from the file by the time of the change, so no question is asked and
    // the page shows what the file holds now.
    user.click_cell(w.t2_bgk, 0);
    write_feather(SK_DW_FILE, text_table(YH_XX_BT, {"other|∅|∅|∅"}));
    EXPECT_THAT(user.click(w.t2_an_xg),
                ElementsAre(warning_box("未找到匹配的原始行，可能数据已被修改，请刷新后重试", "警告")));
    EXPECT_THAT(shown(w.t2_bgk), ElementsAre("other"));
}

TEST_F(ListPages, QueriesAndExportsWithEveryDigit)
{
    // 23 digits with leading zeros: as a number, the cell would lose both the zeros and the last
    // digits.
    const QString account = "00622202100001234567890";
    open(w.t0_an_yhxx);
    enter({"丙", account});
    user.click(w.t2_an_bc);
    user.click(w.t2_an_cx);
    enter({"", "["});
    EXPECT_THAT(user.click(w.t2_an_cx), ElementsAre(Begins(error_box(""))));
    // This condition is a pattern: it finds 00622… and 06222, but not 6222 or 1.
    enter({"", "^0+6"});
    user.click(w.t2_an_cx);
    EXPECT_THAT(shown(w.t2_bgk), ElementsAre("丙", "甲"));

    user.choosing("导出.xlsx").click(w.t2_an_dc);
    user.click(w.t2_dx_2);
    user.choosing("导出.xlsx").click(w.t2_an_dr);
    // The export holds the two rows that the query found, in stored rather than shown order, and
    // the import keeps the order of the sheet.
    EXPECT_THAT(lines(read_feather(FK_DW_FILE)), ElementsAre("甲|06222|∅|9", "丙|" + account + "|∅|∅"));
    enter({"abc"});
    EXPECT_THAT(user.click(w.t2_an_cx), ElementsAre(info_box("无匹配数据！")));
}

TEST_F(ListPages, AnImportReportsWhatItLeavesOutAndMerges)
{
    open(w.t0_an_yhxx);
    EXPECT_THAT(user.choosing(workbook("[" + HEADER + " + ['多'], [1]]")).click(w.t2_an_dr),
                ElementsAre(info_box("导入模板错误！表头及顺序如下：\n单位名称|银行账号|开户银行|银行行号")));
    // One row has no name and two contain a bar. All seven 丁 rows are reported, five listed and
    // two counted, and one of them is kept. Abc is stored already but still counts as the second
    // imported row.
    EXPECT_THAT(
        user.choosing(
                workbook("[" + HEADER
                         + ", [None, 1], ['甲|乙公司', 1], ['甲', 6222, '工|行'], ['Abc', '1', '行', '']]"
                           " + 7 * [['丁', None, '行']]"))
            .click(w.t2_an_dr),
        ElementsAre(warning_box("发现 1 行\"单位名称\"为空，已忽略", "警告"),
                    warning_box("发现 2 行含有\"|\"，已忽略", "警告"),
                    warning_box("发现完全重复的行（将保留最后出现的一条）：\n"
                                    + QString("丁|行\n").repeated(5) + "...还有 2 行重复",
                                "重复数据"),
                    success_box("成功导入 2 条数据！")));

    // In the old format, 123 under the number format 00000 has to arrive as 00123, the way the
    // cell shows it.
    run_python(
        "import xlwt; book = xlwt.Workbook(); sheet = book.add_sheet('s')\n"
        "for r, row in enumerate(["
        + HEADER
        + ", ['乙', 6222], ['戊', 123]]):\n"
          "    for c, cell in enumerate(row): sheet.write(r, c, cell, xlwt.easyxf(num_format_str='00000' "
          "if r == 2 else 'General'))\n"
          "book.save('旧.xls')");
    user.on_dialog = [](QDialog& dialog) {
        if (const auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            EXPECT_EQ(files->selectedNameFilter(), "Excel Files (*.xlsx *.xls)");
        }
    };
    user.choosing("旧.xls").click(w.t2_an_dr);
    // An imported row that is already stored moves to the end, as Abc did in the first import and
    // 乙 in the second.
    EXPECT_THAT(payees(),
                ElementsAre("甲|06222|∅|9", "Abc|1|行|∅", "丁|∅|行|∅", "乙|6222|∅|∅", "戊|00123|∅|∅"));
}

TEST_F(ListPages, ADamagedListShowsAsEmptyAndIsNeverWrittenOver)
{
    write_file(FK_DW_FILE, "damaged");
    // Each way of reading the damaged list has to end in an error that names its file.
    const auto failure = ElementsAre(AllOf(Begins(error_box("")), Has("fk_dw.feather")));
    open(w.t0_an_yhxx);
    EXPECT_THAT(user.click(w.t2_dx_2), failure);
    EXPECT_THAT(shown(w.t2_bgk), IsEmpty());
    enter({"丙"});
    EXPECT_THAT(user.click(w.t2_an_bc), failure);
    EXPECT_THAT(user.choosing(workbook("[" + HEADER + ", ['丙']]")).click(w.t2_an_dr), failure);

    open(w.t0_an_rysj);
    // Payees are shown first, so that an empty table afterwards proves that the failed choice
    // cleared them.
    choose_list("收款单位");
    EXPECT_THAT(choose_list("付款单位"), failure);
    EXPECT_THAT(shown(w.t3_bgk), IsEmpty());

    store_template(template_table(SAMPLE_TYPE));
    EXPECT_THAT(open(w.t0_an_sjlr), failure);
    // The payee list is intact and still fills its own box.
    EXPECT_EQ(w.t1_kk_skdw->count(), 3);
    EXPECT_EQ(read_file(FK_DW_FILE), "damaged");
}

TEST_F(ListPages, LookupSearchesEveryColumnAsPlainText)
{
    open(w.t0_an_rysj);
    user.type(w.t3_kk, "x");
    EXPECT_THAT(user.click(w.t3_an_cx), ElementsAre(warning_box("无法构建查询条件，请检查数据列")));
    EXPECT_THAT(user.click(w.t3_an_sc), ElementsAre(info_box("数据文件不存在或未选择")));

    choose_list("收款单位");
    user.click_cell(w.t3_bgk, 0);
    EXPECT_EQ(w.t3_kk->text(), "甲|06222||9");
    // The part before the bar is enough to find Abc, whatever its case and leading blank, and an
    // empty part finds every row. The dot in a.c is no wildcard, so it finds nothing.
    const std::pair<QString, QStringList> cases[] = {
        {" aB|x", {"Abc"}}, {"622", {"甲", "乙"}}, {"a.c", {}}, {"|x", {"甲", "Abc", "乙"}}};
    for (const auto& [text, found] : cases) {
        user.type(w.t3_kk, text);
        EXPECT_EQ(user.click(w.t3_an_cx),
                  found.isEmpty() ? QStringList{info_box("无匹配数据！")} : QStringList());
        EXPECT_EQ(shown(w.t3_bgk), found);
    }
}

TEST_F(ListPages, APayeeSavedWithARecordCanBePruned)
{
    store_template(template_table(SAMPLE_TYPE));
    open(w.t0_an_sjlr);
    EXPECT_EQ(w.t1_kk_skdw->itemText(1), "甲|06222||9");
    Bill bill = sample_bill();
    bill.payee = "丙|6222";
    enter_bill(user, w, bill);
    user.click(w.t1_an_bc);

    open(w.t0_an_rysj);
    EXPECT_THAT(shown(w.t3_bgk), ElementsAre(bill.drawer));
    // The column of the records list ends up sized to its contents, perhaps only once events have
    // run. Waiting for that lets the next check show that the unit list sets a width of its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.t3_bgk->horizontalHeader()->sectionResizeMode(0) == QHeaderView::ResizeToContents; }));
    choose_list("收款单位");
    EXPECT_EQ(w.t3_bgk->columnWidth(0), 280);
    EXPECT_THAT(user.click(w.t3_an_sc), ElementsAre(info_box("请至少选择一行！")));

    user.type(w.t3_kk, "622");
    user.click(w.t3_an_cx);
    user.click_header(w.t3_bgk, 0);
    ASSERT_THAT(shown(w.t3_bgk), ElementsAre("丙", "甲", "乙"));
    // In the full table row 2 would be Abc; the query hides it, so the row to delete is 乙.
    user.click_cell(w.t3_bgk, 2);
    EXPECT_THAT(user.answering(QMessageBox::Yes).click(w.t3_an_sc),
                ElementsAre(delete_question(1), success_box("已删除 1 条数据！")));
    // What is kept is kept as stored, so that the same workbook imported again adds nothing.
    EXPECT_THAT(payees(), ElementsAre("Abc|1|行|", "甲|06222|∅|9", "丙|6222|∅|∅"));
    EXPECT_THAT(shown(w.t3_bgk), ElementsAre("丙", "甲", "Abc"));
    EXPECT_EQ(w.ztl->text(), " 共 3 条记录");
}

TEST_F(ListPages, AUnitIsOneRowAndOneItemWhetherItsEmptyPartsAreTypedOrStored)
{
    // One unit in both its forms, with nulls and with empty texts.
    write_feather(FK_DW_FILE, text_table(YH_XX_BT, {"乙|6222|∅|∅", "乙|6222||"}));
    open(w.t0_an_yhxx);
    enter({"丙", "1", "行"});
    user.click(w.t2_an_bc);

    store_template(template_table(SAMPLE_TYPE));
    open(w.t0_an_sjlr);
    Bill bill = sample_bill();
    bill.payee = "丙|1|行";
    bill.payer = "乙|6222";
    enter_bill(user, w, bill);
    EXPECT_THAT(user.click(w.t1_an_bc), ElementsAre(success_box("数据保存成功！")));
    EXPECT_THAT(payees(), ElementsAre("乙|6222|∅|∅", "Abc|1|行|∅", "甲|06222|∅|9", "丙|1|行|∅"));
    // The payer is known already, so no row is added and both of its forms stay in the file. The
    // boxes below still offer it once.
    EXPECT_THAT(lines(read_feather(FK_DW_FILE)), ElementsAre("乙|6222|∅|∅", "乙|6222||"));
    const std::pair<QComboBox*, QString> boxes[] = {{w.t1_kk_skdw, bill.payee}, {w.t1_kk_fkdw, bill.payer}};
    for (const auto& [box, unit] : boxes) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items += box->itemText(i);
        EXPECT_EQ(items.count(unit), 1) << items.join(' ').toStdString();
    }
}

TEST_F(ListPages, AUnitSavedWithABillIsStoredAsTheBankPageStoresItAndOnce)
{
    store_template(template_table(SAMPLE_TYPE));
    open(w.t0_an_sjlr);
    for (const QString payer : {"甲公司 | 6222 | 工行", "乙公司| |农行", "|8888|建行"}) {
        Bill bill = sample_bill();
        bill.payer = payer;
        enter_bill(user, w, bill);
        EXPECT_THAT(user.click(w.t1_an_bc), ElementsAre(success_box("数据保存成功！")));
    }
    // Parts are trimmed and a blank one becomes a null. The third payer has no name, so its bill
    // is saved but the list gets no row.
    EXPECT_THAT(lines(read_feather(FK_DW_FILE)), ElementsAre("甲公司|6222|工行|∅", "乙公司|∅|农行|∅"));

    open(w.t0_an_yhxx);
    user.click(w.t2_dx_2);
    enter({"甲公司", "6222", "工行"});
    EXPECT_THAT(user.click(w.t2_an_bc), ElementsAre(info_box("重复录入，请修改后重新保存！")));

    // Both forms of one unit, as a list could hold them before: a write keeps the first.
    user.click(w.t2_dx_1);
    write_feather(SK_DW_FILE, text_table(YH_XX_BT, {"乙|6222||", "甲|06222|∅|9", "乙|6222|∅|∅"}));
    enter({"丙"});
    EXPECT_THAT(user.click(w.t2_an_bc), ElementsAre(success_box("数据保存成功！")));
    EXPECT_THAT(payees(), ElementsAre("乙|6222|∅|∅", "甲|06222|∅|9", "丙|∅|∅|∅"));

    write_feather(SK_DW_FILE, text_table(YH_XX_BT, {"乙|6222||", "甲|06222|∅|9", "乙|6222|∅|∅"}));
    // Leaving the page and coming back loads the file that was just written behind it.
    open(w.t0_an_sjlr);
    open(w.t0_an_yhxx);
    ASSERT_THAT(shown(w.t2_bgk), ElementsAre("乙", "甲", "乙"));
    user.click_cell(w.t2_bgk, 0);
    enter({"乙", "7333"});
    EXPECT_THAT(user.answering(QMessageBox::Yes).click(w.t2_an_xg),
                ElementsAre(CONFIRM_CHANGE, success_box("数据修改成功！")));
    // Both forms are the same unit, so the change leaves a single 乙 in the place of the first,
    // with no row for the old account.
    EXPECT_THAT(payees(), ElementsAre("乙|7333|∅|∅", "甲|06222|∅|9"));

    write_feather(SK_DW_FILE, text_table(YH_XX_BT, {"乙|6222||", "乙|6222|∅|∅"}));
    open(w.t0_an_sjlr);
    Bill bill = sample_bill();
    bill.payee = "丁";
    enter_bill(user, w, bill);
    EXPECT_THAT(user.click(w.t1_an_bc), ElementsAre(success_box("数据保存成功！")));
    // A unit added by a bill also merges the two forms, but the kept row stays as stored, empty
    // texts included, whereas a save on the bank page turns them into nulls.
    EXPECT_THAT(payees(), ElementsAre("乙|6222||", "丁|∅|∅|∅"));
}

TEST_F(ListPages, AnAccountUnderABuiltInFormatWithPaddingImportsAsShown)
{
    // openpyxl names these formats by their number alone, xlwt writes their codes.
    run_python("header = " + HEADER + R"py(
import openpyxl, xlwt
codes = ["#,##0_);(#,##0)", "#,##0_);[Red](#,##0)", "#,##0.00_);(#,##0.00)", "#,##0.00_);[Red](#,##0.00)"]
book = openpyxl.Workbook(); book.active.append(header)
for unit, code in zip("甲乙丙丁", codes):
    book.active.append([unit + "号", 100200]); book.active.cell(book.active.max_row, 2).number_format = code
book.save("格式.xlsx")
book = xlwt.Workbook(); sheet = book.add_sheet("s")
for column, name in enumerate(header): sheet.write(0, column, name)
for row, (unit, code) in enumerate(zip("戊己庚辛", codes), 1):
    sheet.write(row, 0, unit + "号"); sheet.write(row, 1, 100200, xlwt.easyxf(num_format_str=code))
book.save("格式.xls"))py");
    open(w.t0_an_yhxx);
    for (const QString file : {"格式.xlsx", "格式.xls"})
        EXPECT_THAT(user.choosing(file).click(w.t2_an_dr), ElementsAre(success_box("成功导入 4 条数据！")));
    // mid(3) skips the fixture's payees. The padding `_)` in the codes must leave no blank behind
    // the digits, and the last two codes of each file show two decimals.
    const QStringList accounts = read_feather(SK_DW_FILE).texts("银行账号").mid(3);
    EXPECT_THAT(accounts, ElementsAre("100,200", "100,200", "100,200.00", "100,200.00", "100,200", "100,200",
                                      "100,200.00", "100,200.00"));
}
