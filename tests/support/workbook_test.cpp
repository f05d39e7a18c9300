/*
 * Checks the reading and writing of Excel workbooks against other implementations. Python puts
 * files into the test's directory with openpyxl, xlsxwriter, xlwt or a zip archive built by hand;
 * read_lines then turns the first visible sheet into a header line and one line per row, with ∅
 * for an empty cell. A column named as a text column gives its numbers as the sheet displays them,
 * other columns give the plain value, so several tests read one number both ways. The last tests
 * go the other way: write_workbook writes, and openpyxl or the reader itself reads back.
 */
#include "harness/checks.h"
#include "harness/size_limit.h"
#include "support/text.h"
#include "support/workbook.h"

namespace {

using Workbook = InDirectory;

// The sheet's own header picks the columns of the table, so the lines show each column that was
// found. text_columns holds header names, not positions.
QStringList read_lines(const QString& path, const QStringList& text_columns = {})
{
    const Sheet sheet = read_first_sheet(path, text_columns);
    return QStringList{sheet.header.join('|')} + lines(sheet.table(sheet.header));
}

/// Python that defines package(name, sheet): a workbook as none of the usual writers would lay it out.
const QString HANDMADE = R"py(
import zipfile
def package(name, sheet, book=""):
    rels = lambda *items: "<Relationships>" + "".join(
        '<Relationship Id="%s" Type="http://x/%s" Target="%s"/>' % item for item in items) + "</Relationships>"
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", rels(("r", "officeDocument", "/book/main.xml")))
        z.writestr("book/main.xml", '<x:workbook xmlns:x="x" xmlns:q="q"><x:sheets><x:sheet q:id="b"/><x:sheet q:id="a"/></x:sheets>' + book + '</x:workbook>')
        z.writestr("book/_rels/main.xml.rels", rels(("a", "worksheet", "sheet1.xml"), ("b", "worksheet", "../other/Z.xml"),
                                                    ("s", "sharedStrings", "/book/texts.xml")))
        z.writestr("book/texts.xml", "<sst><si><r><t>富</t></r><r><t> 文本</t></r><rPh><t>注音</t></rPh></si></sst>")
        z.writestr("book/sheet1.xml", "<worksheet/>")
        z.writestr("other/z.xml", sheet)
)py";

} // namespace

TEST_F(Workbook, ReadsTheSameCellsFromEveryWriter)
{
    // Several file names carry the wrong extension, such as an xlwt book called .xlsx, so the kind
    // of file has to be told from its content. The cells start at row 1 and column 1, counted from
    // 0, and leave row 3 and column 2 blank; the expected lines have no trace of these gaps. The
    // sheet to read is the first that is not hidden, even where another one is active.
    const QStringList files = run_python(R"(
import datetime, openpyxl, xlsxwriter, xlwt
day, moment = datetime.datetime(2024, 3, 7), datetime.datetime(2024, 3, 7, 8, 30)
cells = [(1, 1, "名称", None), (1, 3, "值", None), (2, 1, "0012 ", None), (2, 3, 11, None), (4, 3, 1234.56, "#,##0.00;[Red]-0.00"),
         (5, 3, 622202100001234, None), (6, 3, 0.00000012, '0.0 "days"'), (7, 3, True, None), (8, 3, day, "m/d/yy"),
         (9, 3, day, '[$-804]yyyy"年"m"月"d"日"'), (10, 3, moment, "yyyy-mm-dd hh:mm:ss.000"), (11, 3, -5, None),
         (12, 3, 100200, "#,##0"), (13, 3, 123, "00000"),
         (14, 3, datetime.datetime(2024, 12, 31, 23, 59, 59, 900000), "yyyy-mm-dd"),
         (15, 3, datetime.datetime(2024, 3, 7, 8, 30, 0, 600000), "yyyy-mm-dd hh:mm:ss"),
         (16, 3, datetime.datetime(2024, 3, 7, 0, 0, 0, 300000), "yyyy-mm-dd")]
# Each workbook keeps a list on a hidden first sheet, as office templates do.
for from_1904 in (False, True):
    book = openpyxl.Workbook()
    if from_1904: book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    for row, column, value, code in cells:
        book.active.cell(row + 1, column + 1, value).number_format = code or "General"
    hidden = book.create_sheet("列表", 0); hidden["A1"] = "list"; hidden.sheet_state = "veryHidden" if from_1904 else "hidden"
    book.active = book.create_sheet("shown first")
    book.save(name := f"openpyxl{from_1904}.xlsx"); print(name)

    for streaming in (False, True):
        with xlsxwriter.Workbook(name := f"xlsxwriter{from_1904}{streaming}.xls", {"constant_memory": streaming, "date_1904": from_1904}) as book:
            hidden = book.add_worksheet("列表"); hidden.write(0, 0, "list")
            sheet = book.add_worksheet()
            for row, column, value, code in cells:
                sheet.write(row, column, value, book.add_format({"num_format": 31 if row == 8 else code or 0}))
            sheet.activate(); hidden.very_hidden() if streaming else hidden.hide()
        print(name)

    book = xlwt.Workbook(); book.dates_1904 = from_1904
    hidden = book.add_sheet("列表"); hidden.write(0, 0, "list"); hidden.visibility = 2 if from_1904 else 1
    sheet = book.add_sheet("一"); book.add_sheet("二").write(0, 0, "other"); book.active_sheet = 1
    # xlwt drops the fraction of a second, so such a stamp goes in as the number that it stands for.
    epoch = datetime.datetime(1904, 1, 1) if from_1904 else datetime.datetime(1899, 12, 30)
    for row, column, value, code in cells:
        if isinstance(value, datetime.datetime) and value.microsecond: value = (value - epoch) / datetime.timedelta(days=1)
        sheet.write(row, column, value, xlwt.easyxf(num_format_str=code or "General"))
    book.save(name := f"xlwt{from_1904}.xlsx"); print(name))")
                                  .split('\n');
    // Stamps round to the second: 08:30:00.6 becomes 08:30:01, and 00:00:00.3 becomes midnight,
    // which leaves the date alone. 23:59:59.9 stays at 23:59:59, since rounding up would move it
    // to the next day. A time other than midnight is given even where the format shows a date
    // only. The d and y in the quoted "days" do not make its number a date.
    const QStringList plain = {"名称|值",
                               "0012 |11",
                               "∅|1234.56",
                               "∅|622202100001234",
                               "∅|0.00000012",
                               "∅|TRUE",
                               "∅|2024-03-07",
                               "∅|2024-03-07",
                               "∅|2024-03-07 08:30:00",
                               "∅|-5",
                               "∅|100200",
                               "∅|123",
                               "∅|2024-12-31 23:59:59",
                               "∅|2024-03-07 08:30:01",
                               "∅|2024-03-07"};
    // Where the import takes text, the digits are those that the user saw and typed.
    QStringList shown = plain;
    // Entry 0 is the header, so entry 2 is 1234.56. The other formats group no digits and pad no
    // zeros, and leave the text as it was.
    shown[2] = "∅|1,234.56";
    shown[10] = "∅|100,200";
    shown[11] = "∅|00123";
    for (const QString& file : files) {
        EXPECT_THAT(read_lines(file), testing::ElementsAreArray(plain)) << file.toStdString();
        EXPECT_THAT(read_lines(file, {"值"}), testing::ElementsAreArray(shown)) << file.toStdString();
    }
}

TEST_F(Workbook, ReadsANumberInATextColumnAsOnlyAFormatOfDigitsShowsIt)
{
    // Each case is a number, its format code and the text expected in a text column. Rounding
    // takes a half away from zero, 0.005 to 0.01, and may carry into a new group, 999.996 to
    // 1,000.00. A # after the point drops a zero that 0 would keep. A percent sign, a scaling
    // comma, a condition, [DBNum1] or digits split by a dash give the plain number, and so does a
    // bare 0.00.
    const std::tuple<double, QString, QString> cases[] = {
        {12300, "General", "12300"},
        {1234.567, "#,##0.00", "1,234.57"},
        {0.005, "#,##0.00", "0.01"},
        {999.996, "#,##0.00", "1,000.00"},
        {12.345, "#,##0.0#", "12.35"},
        {12.5, "#,##0.0#", "12.5"},
        {-1234.5, "#,##0.00;[Red]-#,##0.00", "-1,234.50"},
        {-5, "#,##0_);(#,##0)", "(5)"},
        // Built in: a workbook names these by their number alone, and the padding adds nothing.
        {100200, "#,##0_);(#,##0)", "100,200"},
        {11, "#,##0_);[Red](#,##0)", "11"},
        {1234.5, "#,##0.00_);(#,##0.00)", "1,234.50"},
        {-1234.5, "#,##0.00_);[Red](#,##0.00)", "(1,234.50)"},
        {-1.0 / 3, "General", "-0.333333333333333"}, // shown with 15 significant digits
        {-5, "#,##0", "-5"},
        {0, R"(_ * #,##0_ ;_ * -#,##0_ ;_ * "-"_ ;_ @_ )", "-"},
        {1234, "[$¥-804]#,##0", "¥1,234"},
        {1234, R"(#,##0" 元")", "1,234 元"},
        {0, "00000", "00000"},
        {1234.5, "0.00", "1234.5"},
        {0.25, "0.00%", "0.25"},
        {1234567, "#,##0,", "1234567"},
        {1234, "[>1000]#,##0;0", "1234"},
        {1234, "[DBNum1]#,##0", "1234"},
        {5, "00-00", "5"},
        {45000, "yyyy-mm-dd", "2023-03-15"},
    };
    QString rows;
    QStringList expected = {"文本|数"};
    for (const auto& [number, code, shown] : cases) {
        // With 17 significant digits a double survives the way through Python source unchanged.
        rows += QString("(%1, r'%2'),").arg(number, 0, 'g', 17).arg(code);
        // The second column is not read as text and gives the plain number, except that a date
        // format makes a date in both columns.
        expected += shown + '|' + (code == "yyyy-mm-dd" ? shown : plain_decimal(number));
    }
    run_python("rows = [" + rows + R"(]
import openpyxl, xlwt
book = openpyxl.Workbook()
book.active.append(["文本", "数"])
for number, code in rows:
    book.active.append([number, number])
    for cell in book.active[book.active.max_row]: cell.number_format = code
book.save("a.xlsx")
book = xlwt.Workbook(); sheet = book.add_sheet("s")
sheet.write(0, 0, "文本"); sheet.write(0, 1, "数")
for row, (number, code) in enumerate(rows, 1):
    for column in (0, 1): sheet.write(row, column, number, xlwt.easyxf(num_format_str=code))
book.save("a.xls"))");
    for (const QString file : {"a.xlsx", "a.xls"})
        EXPECT_THAT(read_lines(file, {"文本"}), testing::ElementsAreArray(expected)) << file.toStdString();
}

TEST_F(Workbook, ReadsAnUnusualPackage)
{
    // The first sheet listed is relation b, whose target ../other/Z.xml is relative to the book
    // folder and differs in case from the stored other/z.xml. A reader that guessed the usual
    // sheet1.xml would find an empty sheet.
    run_python(HANDMADE + R"(
package("odd", """<x:worksheet xmlns:x="x"><x:sheetData>
<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="inlineStr"><x:is><x:t>a_x000D_b_x005F_x000D_</x:t></x:is></x:c></x:row>
<x:row r="5"><x:c r="B5" t="str"><x:f>A1&amp;1</x:f><x:v>cached</x:v></x:c></x:row>
<x:row><x:c><x:f>1+1</x:f><x:v>2.0</x:v></x:c><x:c t="e"><x:v>#DIV/0!</x:v></x:c></x:row>
<x:row><x:c><x:v>6222021000012345678</x:v></x:c><x:c t="d"><x:v>2024-03-07T00:00:00</x:v></x:c></x:row>
<x:row><x:c><x:v>1.5E+21</x:v></x:c><x:c><x:v>1234.5599999999999</x:v></x:c></x:row>
</x:sheetData></x:worksheet>"""))");
    // The phonetic text 注音 is left out. _x000D_ stands for a carriage return, and _x005F_ for an
    // underscore, so _x005F_x000D_ comes out as the literal _x000D_. A cell without a reference
    // takes the next column, and a row without a number follows the one before. The 19-digit
    // number keeps every digit, which a double could not, while 1234.5599999999999 is shortened to
    // 1234.56, the same double.
    EXPECT_THAT(read_lines("odd"),
                ElementsAre("富 文本|a\rb_x000D_", "∅|cached", "2|#DIV/0!", "6222021000012345678|2024-03-07",
                            "1500000000000000000000|1234.56"));
}

TEST_F(Workbook, EveryCellInTheAreaOfAnArrayFormulaWaitsForTheCalculationOnOpening)
{
    // Every cell holds 0, which the formula cells hold only until the workbook is calculated. The areas
    // overlap, hold one cell, are reversed, begin below their formula, run to the sheet's end, and are met
    // again by a row that goes back up.
    run_python(HANDMADE + R"(
def row(number, *cells):
    return '<row r="%d">' % number + "".join(
        '<c r="%s%d"><f t="array" ref="%s">1</f><v>0</v></c>' % (column, number, area) if area else
        '<c r="%s%d"><v>0</v></c>' % (column, number) for column, area in cells) + "</row>"
plain = lambda columns: [(column, None) for column in columns]
header = '<row r="1">' + "".join('<c r="%s1" t="inlineStr"><is><t>%s</t></is></c>' % (c, c.lower()) for c in "ABCDEF") + "</row>"
package("arrays.xlsx", "<worksheet><sheetData>" + header + "".join([
    row(2, ("A", "A2:B3"), *plain("BC"), ("D", "D2"), *plain("EF")),
    row(3, ("A", None), ("B", "B3:C4"), *plain("CDEF")),
    row(4, *plain("AB"), ("C", "E5:D4"), *plain("DEF")),
    row(5, *plain("ABCDE")),
    row(6, ("A", "E6:E1048576"), ("B", None), ("C", "C8:C9"), *plain("DEF")),
    row(7, *plain("ABCDE"), ("F", "F3:F7")),
    row(5, *plain("F")),
    row(8, *plain("ABCDEF")),
    row(9, *plain("ABCDEF"))]) + "</sheetData></worksheet>", '<x:calcPr fullCalcOnLoad="1"/>'))");
    // fullCalcOnLoad makes the stored results stale, so formula cells and their areas read as
    // null. A2 blanks A2:B3, and B3 blanks B3:C4. The reversed E5:D4 blanks just its own formula
    // cell C4, so D4 to E5 keep 0. C6 is blank itself, as are C8 and C9 below it. F7 names F3:F7,
    // but F3, F4 and F6 came before it and keep 0; F5 is in the row that goes back up, and turns
    // null.
    EXPECT_THAT(read_lines("arrays.xlsx"),
                ElementsAre("a|b|c|d|e|f", "∅|∅|0|∅|0|0", "∅|∅|∅|0|0|0", "0|∅|∅|0|0|0", "0|0|0|0|0|∅",
                            "∅|0|∅|0|∅|0", "0|0|0|0|∅|∅", "0|0|∅|0|∅|0", "0|0|∅|0|∅|0"));
}

TEST_F(Workbook, ReadsAComputedNumberInATextColumnAsTheOfficeProgramShowsIt)
{
    // An office program stores 0.1 + 0.2 and 1.1 * 100 with all 17 digits, and shows them with 15.
    run_python(HANDMADE + R"(
package("computed.xlsx", """<worksheet><sheetData><row><c t="inlineStr"><is><t>用途</t></is></c><c t="inlineStr"><is><t>数</t></is></c></row>
<row><c><v>0.30000000000000004</v></c><c><v>0.30000000000000004</v></c></row>
<row><c><v>110.00000000000001</v></c><c><v>110.00000000000001</v></c></row></sheetData></worksheet>""")
import xlwt
book = xlwt.Workbook(); sheet = book.add_sheet("s")
for row, values in enumerate([("用途", "数"), (0.1 + 0.2,) * 2, (1.1 * 100,) * 2]):
    for column, value in enumerate(values): sheet.write(row, column, value)
book.save("computed.xls"))");
    for (const QString file : {"computed.xlsx", "computed.xls"}) {
        // Only the first column is named as text and is cut to 15 digits; the second keeps enough
        // digits to give back the stored double.
        EXPECT_THAT(read_lines(file, {"用途"}),
                    ElementsAre("用途|数", "0.3|0.30000000000000004", "110|110.00000000000001"))
            << file.toStdString();
    }
}

TEST_F(Workbook, ReadsXlsTextsAcrossRecordsAndCachedFormulas)
{
    // xlwt leaves a formula's result empty, so the cached 12.5 is patched in.
    run_python(R"(
import struct, xlwt
book = xlwt.Workbook(); sheet = book.add_sheet("s")
for row in range(3000):
    sheet.write(row, 0, ("单位%d" if row % 2 else "unit number %d") % row)
    sheet.write(row, 1, xlwt.Formula("25/2") if row == 1 else row); sheet.write(row, 2, row + 0.25)
book.save("a.xls")
data = open("a.xls", "rb").read()
open("a.xls", "wb").write(data.replace(struct.pack("<Q", 0xFFFF000000000003), struct.pack("<d", 12.5))))");
    // 3000 distinct texts overflow a single xls record, so the string table runs on into further
    // ones. Odd rows hold Chinese and even rows Latin text, which xls stores with two bytes and
    // one byte per character. Sheet row 0 becomes the header, hence 3000 lines in all.
    const QStringList rows = read_lines("a.xls");
    ASSERT_EQ(rows.size(), 3000);
    EXPECT_EQ(rows[1], "单位1|12.5|1.25");
    for (int row = 2; row < rows.size(); ++row)
        ASSERT_EQ(rows[row], QString(row % 2 ? "单位%1|%1|%1.25" : "unit number %1|%1|%1.25").arg(row));
}

TEST_F(Workbook, RefusesWhatItCannotReadSafely)
{
    // The spaces pack into a tiny archive but unpack to 80 MB. Row 2000000 lies beyond a sheet's
    // 1048576 rows. In "diagonal" the values are few, but they spread over 60000 rows and 300
    // columns, or 18 million cells. "locked" swaps a record for one of equal length, so that
    // nothing behind it moves.
    run_python(HANDMADE + R"(
import xlwt
package("inflating", "<worksheet>" + " " * 80_000_000 + "</worksheet>")
package("entities", '<!DOCTYPE a [<!ENTITY b "c">]><a>&b;</a>')
package("far", '<a><row r="2000000"><c><v>1</v></c></row></a>')
package("diagonal", "<a>" + "".join("<row>" + "<c/>" * (i % 300) + "<c><v>1</v></c></row>" for i in range(60000)) + "<!--%s--></a>" % __import__("os").urandom(300000).hex())
package("cut", "<a><row>")
open("text", "w").write("a,b")
book = xlwt.Workbook(); book.add_sheet("s").write(0, 0, 1); book.save("xls")
data = open("xls", "rb").read()
open("locked", "wb").write(data.replace(b"\xe1\x00\x02\x00\xb0\x04", b"\x2f\x00\x02\x00\x01\x00")))");
    const std::pair<QString, QString> cases[] = {{"inflating", "解压后过大"}, {"entities", "DOCTYPE"},
                                                 {"far", "位置无效"},         {"diagonal", "工作表过大"},
                                                 {"cut", "已损坏"},           {"locked", "已加密"},
                                                 {"text", "不是 Excel"},      {"missing", "无法打开"}};
    // The message is checked too, since a file refused for some other reason would prove nothing
    // about its case.
    for (const auto& test : cases)
        EXPECT_THAT(failure_of([&] { read_first_sheet(test.first); }), Has(test.second));
}

TEST_F(Workbook, OpenpyxlReadsTheTableThatWeWrite)
{
    const Schema schema = {
        {"用途", ColumnType::Text}, {"日期", ColumnType::Date}, {"金额", ColumnType::Integer}};
    // The columns named last hold hundredths: 123456 is written as 1234.56 and 5 as 0.05. "=1+1"
    // has to stay a text and not become a formula.
    write_workbook(
        "out.xlsx",
        Table(schema, {{QString("=1+1"), QDate(2024, 3, 5), qint64(123456)}, {Null(), Null(), qint64(5)}}),
        {"金额"});
    EXPECT_EQ(run_python(R"(
import openpyxl
sheet = openpyxl.load_workbook("out.xlsx")["Sheet1"]
table, = sheet.tables.values()
print(table.ref, table.autoFilter.ref, *table.column_names)
for row in sheet.iter_rows(min_row=2):
    print(*(f"{c.value};{c.data_type};{c.number_format}" for c in row)))"),
              "A1:C3 A1:C3 用途 日期 金额\n"
              "=1+1;s;General 2024-03-05 00:00:00;d;yyyy-mm-dd 1234.56;n;#,##0.00\n"
              "None;n;General None;n;General 0.05;n;#,##0.00");
}

TEST_F(Workbook, AwkwardTextsComeBackUnchanged)
{
    // XML 1.0 cannot hold the characters 0, 1 and 0xFFFF, and its parsers turn \r\n into \n, so
    // these need escapes. A literal _x000D_ needs one as well, or it would come back as a carriage
    // return.
    const Table table = text_table(
        {"文本"}, {"_x000D_", "a\r\n\x01<&>", " 007 ", QString("a") + QChar(0) + QChar(0xFFFF), "𠀀"});
    write_workbook("out.xlsx", table);
    EXPECT_EQ(read_first_sheet("out.xlsx").table({"文本"}), table);
}

TEST_F(Workbook, WhatCannotBeWrittenWholeLeavesTheOldFile)
{
    write_file("out.xlsx", "old");
    // A cell holds at most 32767 characters, one fewer than this text.
    EXPECT_THROW(write_workbook("out.xlsx", text_table({"a"}, {QString(32768, 'x')})), Error);
    EXPECT_THROW(
        write_workbook("out.xlsx", Table({{"金额", ColumnType::Integer}}, {{qint64(1e15)}}), {"金额"}),
        Error);
    {
        // Room for the packed workbook, but not for its sheet before it is packed.
        const Table table(text_schema({"a"}), std::vector<Row>(3000, {QString("x")}));
        const FileSizeLimit limit(60'000);
        EXPECT_THROW(write_workbook("out.xlsx", table), Error);
    }
    // The map goes from file name to content, so a leftover temporary file would show up as a
    // second entry.
    EXPECT_EQ(files_below("."), (QMap<QString, QByteArray>{{"out.xlsx", "old"}}));
}
