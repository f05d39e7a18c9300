/*
 * Checks the rules for a template's coordinates: which texts count as coordinates, how missing
 * digit boxes are worked out from the picked ones, and which faults are reported. An imported row
 * stops at its first fault, while a template from the picker gets a list of them. Most fault cases
 * take a valid sample template and change a few fields.
 */
#include "core/rules/coordinates.h"
#include "core/rules/template_checks.h"
#include "harness/checks.h"

namespace {

// Larger than any 64-bit integer, to show what a huge count or coordinate does.
const QString THIRTY_DIGITS(30, '9');

Record template_with(const TemplateFields& changes)
{
    TemplateFields fields = sample_fields();
    fields.insert(changes);
    return template_table("A", fields).record(0);
}

/// The digit columns' texts, given and returned from 分 up to the last that is not empty.
QStringList completed(QStringList texts, int box_count)
{
    while (texts.size() < PJ_BT_MONEY.size())
        texts += QString();
    texts = complete_digit_boxes(texts, box_count);
    // At least one text must not be empty, as nothing else ends this loop.
    while (texts.back().isEmpty())
        texts.pop_back();
    return texts;
}

} // namespace

TEST(Coordinates, Format)
{
    for (const QString text : {"5,10", "5,10,,1", "5,10,,,", "5,10|50,50,10", "５,１０"})
        EXPECT_TRUE(is_coordinate_string(text)) << text.toStdString();
    // Full-width digits pass but a full-width comma does not. The text must match to its very end,
    // so a trailing blank or newline is refused.
    for (const QString text :
         {"", "5", "5,", "5,10,1,1,1,1", "5,10|", "5.5,10", "5，10", "5,10 ", "5,10\n", "-5,10"})
        EXPECT_FALSE(is_coordinate_string(text)) << text.toStdString();
}

TEST(Coordinates, DigitBoxesAreCompletedOnTheLineThroughThePickedOnes)
{
    struct Case {
        int boxes;
        QStringList picked, expected;
    };
    // A count of n fills n + 1 columns. In the first case 560,100 and 620,110 are two columns
    // apart, so the step is 30,5 and 分 lands at 500,90. In the second the step is 2.5: 102.5 goes
    // to 102 and 107.5 to 108.
    const Case cases[] = {
        {4, {"", "", "560,100", "", "620,110"}, {"500,90", "530,95", "560,100", "590,105", "620,110"}},
        {5, {"100,0", "", "105,0"}, {"100,0", "102,0", "105,0", "108,0", "110,0", "112,0"}}, // halves to even
        {3, {"500,1", "535,1,5", "", "590,1"}, {"500,1", "535,1", "560,1", "590,1"}},
        {2, {"", "10,1", "50,1"}, {"-30,1", "10,1", "50,1"}},
        {2, {"9,80,,1|9,40", "", "5,40|5,80,,1"}, {"9,40|9,80,,1", "7,40|7,80,,1", "5,40|5,80,,1"}},
        {2, {"300,100|300,200"}, {"300,200|300,100"}},
        {1, {"5,1", "", "", "1,1"}, {"5,1", "", "", "1,1"}},
        {2, {"5,1,,2", "", "1,1"}, {"", "", "1,1"}},
        {2, {"5,1,,", "x", "1,1"}, {"5,1,,", "x", "1,1"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(completed(test.picked, test.boxes), test.expected);
    // The count is held to the columns there are: going from 99 down by one a column, the
    // twentieth gets 80.
    EXPECT_EQ(completed({"99,1", "98,1"}, *parse_box_count(THIRTY_DIGITS)).back(), "80,1");
    EXPECT_THAT(completed({THIRTY_DIGITS + ",1", "9,1", "8,1"}, 3),
                ElementsAre(THIRTY_DIGITS + ",1", "9,1", "8,1", "7,1"));
}

TEST(TemplateChecks, AnImportedRowGetsItsFirstFault)
{
    const std::pair<TemplateFields, QString> cases[] = {
        {{{"金额栏数", "1.5"}, {"整体边距", ""}}, "“金额栏数” 1.5 必须为正整数。"},
        {{{"金额栏数", "00"}}, "“金额栏数” 00 必须为正整数。"},
        {{{"整体边距", ""}}, "“整体边距” 为空值 格式错误，必须为“非负整数,非负整数”格式(如 0,0)。"},
        {{{"整体边距", "0,0,0"}}, "“整体边距” 0,0,0 格式错误，必须为“非负整数,非负整数”格式(如 0,0)。"},
        {{{"用途", " 5,10"}},
         "“用途”  5,10 错误，格式如下：5,10或5,10,20或5,10,20,1或5,10,,1或5,10|50,50,10。"},
        {{{"拾亿", "　"}}, "“拾亿” 为空值，不能为空。"},
        {{{"角", "5"}}, "“角” 5 格式错误，只能包含 0-9,| 符号。"},
        {{{"金额栏数", THIRTY_DIGITS}}, "“佰亿” 为空值，不能为空。"},
    };
    for (const auto& [changes, fault] : cases)
        EXPECT_EQ(_t4_validate_row_data(template_with(changes), 2), "第3行“A”：" + fault);
    EXPECT_EQ(_t4_validate_row_data({{"票据名称", QString("A")}}, 0),
              "第1行“A”：“金额栏数” None 必须为正整数。");
    // None of this is a fault: 京 lies beyond the 11 boxes and is not looked at, 用途 may be blank,
    // and a coordinate of thirty digits still has the right format.
    EXPECT_EQ(
        _t4_validate_row_data(
            template_with({{"金额栏数", "０11"}, {"用途", " "}, {"京", "x"}, {"年", THIRTY_DIGITS + ",1"}}),
            0),
        std::nullopt);
}

TEST(TemplateChecks, EveryRowOfARepeatedNameIsLeftOut)
{
    std::vector<Table> rows;
    for (const QString name : {"A", "", "A", "B", "", "A", " C", "C　", "　", "D "})
        rows.push_back(template_table(name));
    // Names are compared without the blanks at their ends, so rows 7 and 8 clash and D is kept
    // trimmed. Row 1 is paired with each later A.
    const CheckedTemplates checked = check_imported_templates(Table::concat(rows));
    EXPECT_EQ(checked.valid, Table::concat({template_table("B"), template_table("D")}));
    EXPECT_THAT(checked.faults,
                ElementsAre("第2行：票据名称不能为空。", "第1行和第3行“A”重复。", "第5行：票据名称不能为空。",
                            "第1行和第6行“A”重复。", "第7行和第8行“C”重复。", "第9行：票据名称不能为空。"));
}

TEST(TemplateChecks, APickedTemplateGetsEveryFault)
{
    EXPECT_THAT(picked_template_faults({}), ElementsAre("【票据名称】不能为空", "【金额栏数】不能为空"));
    // Which digit columns are needed depends on the count, so with a bad count the empty 分 is not
    // reported.
    EXPECT_THAT(picked_template_faults(template_with({{"金额栏数", "-3"}, {"分", ""}})),
                ElementsAre("【金额栏数】必须为正整数，当前值:-3"));
    // Unlike in an import, 京 is checked though it lies beyond the 11 boxes, and the bad 整体边距 is
    // not reported.
    EXPECT_THAT(
        picked_template_faults(
            template_with({{"京", "5;10"}, {"备注", "x"}, {"拾", " "}, {"整体边距", "x"}})),
        ElementsAre("【拾】不能为空", "【备注】坐标格式错误，当前值:x", "【京】坐标格式错误，当前值:5;10"));
}
