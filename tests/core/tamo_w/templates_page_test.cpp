/*
 * Edits, deletes, imports and exports templates through their page and compares the message boxes,
 * the rows in the table and the file behind them. The fixture stores three templates in the order
 * 乙, 丙, 甲 and only then opens the page. A save goes to the clicked cell, and a refused one must
 * leave both file and table as they were. The import tests use Python to give workbook cells the
 * number formats they need.
 */
#include "harness/size_limit.h"
#include "harness/window_test_base.h"
#include "support/workbook.h"

#include <QTest>

namespace {

// The refusal without a reason: no cell clicked, a name that is empty or taken, or a file that is
// gone.
const QString REFUSED = warning_box("更新数据失败", "保存失败");

class TemplatesPage : public InWindow {
protected:
    TemplatesPage()
    {
        for (const QString name : {"乙", "丙", "甲"})
            store_template(template_table(name, {{"金额栏数", "1"},
                                                 {"整体边距", "0,0"},
                                                 {"日期", "100,200|300,400"},
                                                 {"分", "1,1"},
                                                 {"角", "2,2"}}));
        open(w.t0_an_zfzb);
    }

    QStringList save_cell(const QString& text)
    {
        user.type(w.t4_kk_cs, text);
        return user.click(w.t4_an_bc);
    }

    /// Clicks into the cell edit, types over its text key by key, and presses 保存.
    QStringList type_and_save(const QString& text)
    {
        user.click(w.t4_kk_cs);
        // The old text has to be removed by keys of its own, because the case with an empty text
        // types nothing and would otherwise save the old value again.
        QTest::keyClick(w.t4_kk_cs, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.t4_kk_cs, Qt::Key_Backspace);
        QTest::keyClicks(w.t4_kk_cs, text);
        return user.click(w.t4_an_bc);
    }

    static QStringList stored(const QString& column) { return read_feather(ZF_ZB_FILE).texts(column); }
};

} // namespace

TEST_F(TemplatesPage, EditsTheStoredTextOfTheClickedCell)
{
    EXPECT_THAT(shown(w.t4_bgk), ElementsAre("乙", "丙", "甲"));
    user.click(w.t4_an_xg);
    // No cell has been clicked yet, so the text has no place to go.
    EXPECT_THAT(save_cell("1,1"), ElementsAre(REFUSED));

    // Sorting puts 丙 in row 2, although it is the second record of the file. The stored column
    // below shows that the edit follows the record and not the row number.
    user.click_header(w.t4_bgk, 0);
    user.click_cell(w.t4_bgk, 2, TEMPLATE_COLUMNS.indexOf("日期"));
    EXPECT_EQ(w.t4_bq->text(), "『丙-日期』坐标参数:");
    EXPECT_EQ(w.t4_kk_cs->text(), "100,200|300,400");
    // The full-width comma is accepted and stored as a plain one.
    EXPECT_THAT(save_cell("120，300"), IsEmpty());
    EXPECT_THAT(stored("日期"), ElementsAre("100,200|300,400", "120,300", "100,200|300,400"));
    EXPECT_EQ(shown(w.t4_bgk, {0, 4}).back(), "丙|120,300");
}

TEST_F(TemplatesPage, ACellIsCheckedAsTheImportChecksARow)
{
    const QByteArray before = read_file(ZF_ZB_FILE);
    user.click(w.t4_an_xg);
    const std::tuple<QString, QString, QString> cases[] = {
        {"分", "", "“分” 为空值，不能为空。"},
        {"整体边距", "-50,0", "“整体边距” -50,0 格式错误，必须为“非负整数,非负整数”格式(如 0,0)。"},
        {"金额栏数", "abc", "“金额栏数” abc 必须为正整数。"},
        {"日期", "120,x", "“日期” 120,x 错误，格式如下：5,10或5,10,20或5,10,20,1或5,10,,1或5,10|50,50,10。"},
    };
    for (const auto& [column, text, fault] : cases) {
        user.click_cell(w.t4_bgk, 1, TEMPLATE_COLUMNS.indexOf(column));
        EXPECT_THAT(type_and_save(text), ElementsAre(warning_box("第2行“丙”：" + fault, "保存失败")))
            << column.toStdString();
    }
    EXPECT_EQ(read_file(ZF_ZB_FILE), before);
    EXPECT_THAT(shown(w.t4_bgk, {0, 1, 2, 19}), ElementsAre("乙|1|0,0|1,1", "丙|1|0,0|1,1", "甲|1|0,0|1,1"));
}

TEST_F(TemplatesPage, ACellThatIsNotStoredIsNotShown)
{
    user.click(w.t4_an_xg);
    user.click_cell(w.t4_bgk, 0, 0);
    EXPECT_THAT(save_cell(""), ElementsAre(REFUSED));
    // 甲 belongs to another template, and a blank after it does not make it a new name. A lone
    // full-width space counts as empty.
    EXPECT_THAT(save_cell("甲"), ElementsAre(REFUSED));
    EXPECT_THAT(save_cell("甲 "), ElementsAre(REFUSED));
    EXPECT_THAT(save_cell("　"), ElementsAre(REFUSED));
    {
        // The limit holds for this block only: the write fails inside it, and the save after the
        // block can succeed.
        const FileSizeLimit limit(100);
        EXPECT_THAT(save_cell("丁"), ElementsAre(Begins(error_box("更新数据失败："))));
    }
    EXPECT_THAT(shown(w.t4_bgk), ElementsAre("乙", "丙", "甲"));
    EXPECT_THAT(save_cell("丁　"), IsEmpty());
    EXPECT_THAT(stored("票据名称"), ElementsAre("丁", "丙", "甲"));

    user.click_cell(w.t4_bgk, 0, 0);
    remove_path(ZF_ZB_FILE);
    EXPECT_THAT(save_cell("戊"), ElementsAre(REFUSED));
    EXPECT_THAT(shown(w.t4_bgk), ElementsAre("丁", "丙", "甲"));
}

TEST_F(TemplatesPage, DeletesOnlyWhollySelectedRows)
{
    user.click_cell(w.t4_bgk, 1);
    EXPECT_THAT(user.click(w.t4_an_sc), ElementsAre(info_box("请至少选择一行！")));
    user.click_row_number(w.t4_bgk, 1);
    EXPECT_THAT(user.answering(QMessageBox::Yes).click(w.t4_an_sc),
                ElementsAre(delete_question(1), success_box("已删除 1 条数据！")));
    EXPECT_THAT(stored("票据名称"), ElementsAre("乙", "甲"));
    EXPECT_THAT(shown(w.t4_bgk), ElementsAre("甲", "乙"));
    // The combo box on the entry page follows the deletion, though this test never opens that
    // page.
    EXPECT_EQ(w.t1_kk_pjmc->count(), 2);
}

TEST_F(TemplatesPage, AnImportReplacesByNameAndReportsTheRest)
{
    EXPECT_THAT(user.choosing(workbook("[['票据名称', '整体边距'], ['x']]")).click(w.t4_an_dr),
                ElementsAre(Begins(info_box("导入模板缺少以下字段：\n金额栏数, 出票单位, "))));

    // The report lists 20 errors at most, so 22 rows without a name give 20 lines and a remainder
    // of 2. Row 23 is valid once its name is trimmed to 丙.
    std::vector<Table> rows(22, template_table(""));
    rows.push_back(template_table(" 丙"));
    store_template(template_table("丙　")); // a name as it could be stored before it was trimmed
    // The name column goes last, so the import has to find its columns by heading and not by
    // position.
    write_workbook("模板.xlsx", Table::concat(rows).select(TEMPLATE_COLUMNS.mid(1) << "票据名称"));
    // As an office program keeps "100,200" typed into a General cell.
    run_python(R"(
import openpyxl
book = openpyxl.load_workbook("模板.xlsx"); sheet = book.active
cell = sheet.cell(sheet.max_row, [c.value for c in sheet[1]].index("出票单位") + 1)
cell.value = 100200; cell.number_format = "#,##0"
book.save("模板.xlsx"))");
    const QStringList boxes = user.choosing("模板.xlsx").click(w.t4_an_dr);
    ASSERT_THAT(boxes,
                ElementsAre(Begins(warning_box("      不会被导入以下错误数据：\n第1行：票据名称不能为空。\n",
                                               "导入警告")),
                            success_box("成功导入 1 条数据！")));
    EXPECT_TRUE(boxes[0].endsWith("第20行：票据名称不能为空。\n...还有2个错误未显示！"));
    // Only the imported 丙 is left, at the end; neither the fixture's row with 1 nor the name with
    // the trailing blank remains.
    EXPECT_THAT(shown(w.t4_bgk, {0, 1}), ElementsAre("乙|1", "甲|1", "丙|11"));
    // The cell holds the number 100200, but the text it displays is what gets stored.
    EXPECT_EQ(stored("出票单位").last(), "100,200");
    EXPECT_EQ(w.t1_kk_pjmc->itemText(0), "丙");

    user.choosing("导出.xlsx").click(w.t4_an_dc);
    EXPECT_EQ(read_first_sheet("导出.xlsx").table(TEMPLATE_COLUMNS).as_texts(),
              read_feather(ZF_ZB_FILE).as_texts());
}

// In these formats "_)" leaves a gap as wide as a bracket after a positive number. That padding
// must not get into the imported value.
TEST_F(TemplatesPage, ANumberUnderABuiltInFormatWithPaddingImportsAsShown)
{
    // openpyxl names these formats by their number alone, xlwt writes their codes.
    run_python("columns = ['" + TEMPLATE_COLUMNS.join("', '") + "']" + R"py(
import openpyxl, xlwt
codes = ["#,##0_);(#,##0)", "#,##0_);[Red](#,##0)"]
rows = [[{"票据名称": "丁%d" % i, "金额栏数": 1, "整体边距": "0,0", "分": "1,1", "角": "2,2"}.get(c) for c in columns] for i in range(2)]
count = columns.index("金额栏数")
book = openpyxl.Workbook(); book.active.append(columns)
for row, code in zip(rows, codes):
    book.active.append(row); book.active.cell(book.active.max_row, count + 1).number_format = code
book.save("模板.xlsx")
book = xlwt.Workbook(); sheet = book.add_sheet("s")
for column, name in enumerate(columns): sheet.write(0, column, name)
for r, (row, code) in enumerate(zip(rows, codes), 1):
    for column, value in enumerate(row): sheet.write(r, column, value, xlwt.easyxf(num_format_str=code))
book.save("模板.xls"))py");
    for (const QString file : {"模板.xlsx", "模板.xls"}) {
        EXPECT_THAT(user.choosing(file).click(w.t4_an_dr), ElementsAre(success_box("成功导入 2 条数据！")))
            << file.toStdString();
        // The first file adds 丁0 and 丁1 to the three templates. The second replaces them by name,
        // so there are five rows both times.
        EXPECT_THAT(stored("金额栏数"), ElementsAre("1", "1", "1", "1", "1")) << file.toStdString();
    }
}
