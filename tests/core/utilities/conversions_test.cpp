/*
 * Checks the converters for Chinese capitals, line splitting and money against tables of input and
 * expected output. The loops use EXPECT, so one wrong row does not hide the rows after it. Refused
 * input either gives a marker or an empty result, which fits in a table, or throws Error, which is
 * checked on its own outside the tables.
 */
#include "core/utilities/capitals.h"
#include "core/utilities/line_split.h"
#include "core/utilities/money.h"
#include "harness/checks.h"

namespace {

using Cases = std::vector<std::pair<QString, QString>>;

// Takes a plain function pointer, so a converter must have exactly this signature. The input is
// printed because the expected capitals alone may not show which row failed.
void expect_all(QString (*convert)(const QString&), const Cases& cases)
{
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(convert(given), expected) << given.toStdString();
}

QString power_of_ten(int zeros)
{
    return '1' + QString(zeros, '0');
}

} // namespace

TEST(Capitals, Amounts)
{
    // Decimals are cut, not rounded: 1.999 ends in 玖角玖分. Dots after the first are skipped, so
    // 1.2.3 reads as 1.23. A yuan part ending in 0 takes a 零 before the jiao, as in 10.5.
    expect_all(z_je, {{"0.00", "零元整"},
                      {",", "零元整"},
                      {".5", "伍角整"},
                      {"0.05", "伍分"},
                      {"0.55", "伍角伍分"},
                      {"1.", "壹元整"},
                      {"1.05", "壹元零伍分"},
                      {"10.5", "壹拾元零伍角整"},
                      {"10.05", "壹拾元零伍分"},
                      {"1.999", "壹元玖角玖分"},
                      {"1.2.3", "壹元贰角叁分"},
                      {"00012.30", "壹拾贰元叁角整"},
                      {"10500", "壹万零伍佰元整"},
                      {"60008", "陆万零捌元整"},
                      {"100010", "壹拾万零壹拾元整"},
                      {"2004500", "贰佰万肆仟伍佰元整"},
                      {"10001000", "壹仟万壹仟元整"},
                      {"100000000", "壹亿元整"},
                      {"100000001", "壹亿零壹元整"},
                      {"100001000", "壹亿零壹仟元整"},
                      {"1000000.01", "壹佰万元零壹分"},
                      {"12,345.67", "壹万贰仟叁佰肆拾伍元陆角柒分"},
                      {power_of_ten(23), "壹仟垓元整"},
                      {"-a", NEGATIVE_AMOUNT},
                      {"", MALFORMED_AMOUNT},
                      {"¥12", MALFORMED_AMOUNT},
                      {"１", MALFORMED_AMOUNT}});
    EXPECT_THROW(z_je(power_of_ten(24)), Error);
}

TEST(Capitals, DateParts)
{
    // Four digits are read one by one, two as a number. There 01 and the round tens 10, 20 and 30
    // open with 零, while 11 and 31 do not.
    expect_all(z_date, {{"2024", "贰零贰肆"},
                        {"2000", "贰零零零"},
                        {"01", "零壹"},
                        {"10", "零壹拾"},
                        {"11", "壹拾壹"},
                        {"20", "零贰拾"},
                        {"30", "零叁拾"},
                        {"31", "叁拾壹"},
                        {"0101", "壹零壹"},
                        {"100", "壹"},
                        {"", INVALID_DATE},
                        {"2024-01", INVALID_DATE}});
    EXPECT_THROW(z_date("00"), Error);
}

TEST(Capitals, NumbersAndSingleBoxes)
{
    // Leading zeros shrink to one 零 and do not count towards the length limit: 40 zeros and a 5
    // pass, while a 1 with 16 zeros throws below.
    expect_all(z_cn, {{"1005", "壹仟零伍"},
                      {"100050", "壹拾万零伍拾"},
                      {"10001000", "壹仟万零壹仟"},
                      {"100100000", "壹亿零壹拾万"},
                      {power_of_ten(15), "壹仟兆"},
                      {"0105", "零壹佰零伍"},
                      {"0", ""},
                      {QString(40, '0') + '5', "零伍"},
                      {"¥1234", "壹仟贰佰叁拾肆"},
                      {"", ""}});
    EXPECT_THROW(z_cn(power_of_ten(16)), Error);
    EXPECT_THROW(z_cn("1,2"), Error);
    // 𠀀 takes two UTF-16 units yet is one character, so length has to be counted in characters,
    // not in units.
    expect_all(z_1_cn, {{"0", "零"}, {"¥", "⊗"}, {"𠀀", "𠀀"}, {"12", ""}, {"", ""}});
}

TEST(Capitals, OverflowAboveTheBoxes)
{
    // The digits stand above as many lower places as there are boxes, the last two being jiao and
    // fen. So 12 above 6 boxes is 12,000,000 fen, or 120,000 yuan: 壹拾贰万.
    const std::tuple<QString, int, QString> cases[] = {{"¥12", 6, "⊗壹拾贰万"},
                                                       {"123", 7, "壹仟贰佰叁拾万"},
                                                       {"¥105", 7, "⊗壹仟零伍拾万"},
                                                       {"¥1005", 7, "⊗壹亿零伍拾万"},
                                                       {"¥1000", 7, "⊗壹亿"},
                                                       {"¥103", 10, "⊗壹佰零叁亿"},
                                                       {"¥2005", 11, "⊗贰兆零伍拾亿"},
                                                       {"¥105", 5, "壹拾万零伍仟"},
                                                       {"¥", 7, ""},
                                                       {"¥0", 7, ""},
                                                       {"¥5", 2, ""}};
    for (const auto& [digits, boxes, expected] : cases)
        EXPECT_EQ(z_money_overflow(digits, boxes), expected) << digits.toStdString() << ' ' << boxes;
    // By the same count, a 1 above 18 boxes is 1 with 16 zeros in yuan, the first power of ten
    // that z_cn refuses.
    EXPECT_THROW(z_money_overflow("¥1", 18), Error);
    EXPECT_THROW(z_money_overflow("¥1", INT_MAX), Error);
}

TEST(LineSplit, FillsTheFirstLineOrCutsNearTheMiddle)
{
    // A slash marks the expected cut. The count is in full-width characters, an ASCII one being
    // half. Text up to twice the count fills the first line first; longer text is cut near its
    // middle, so 中国工商银行 at 2 splits three and three.
    const std::tuple<qint64, QString> cases[] = {{5, ""},
                                                 {4, "中国银行"},
                                                 {2, "中国/银行"},
                                                 {2, "abcd/e"},
                                                 {2, "abc/中中a"},
                                                 {2, "中国/，银行"},
                                                 {2, "中国工/商银行"},
                                                 {2, "abcd/efghi"},
                                                 {1, "中/a中"},
                                                 {1, "中中/a中"},
                                                 {0, "a/b"},
                                                 {0, "中"},
                                                 {-1, "a/bc"},
                                                 {1, "𠀀/𠀀"},
                                                 {2, "①·ｱ¥"},
                                                 {LLONG_MAX, "中国银行"},
                                                 {LLONG_MIN, "中/国"}};
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(zfc_fd(QString(expected).remove('/'), count).join('/'), expected);
}

TEST(Money, ReadsAndShowsFenExactly)
{
    const std::pair<qint64, QString> cases[] = {{0, "0.00"},
                                                {5, "0.05"},
                                                {99999, "999.99"},
                                                {100000, "1,000.00"},
                                                {LLONG_MAX, "92,233,720,368,547,758.07"}};
    for (const auto& [fen, text] : cases) {
        EXPECT_EQ(format_fen(fen), text);
        EXPECT_EQ(parse_yuan(text), fen);
    }
    // One fen more than a qint64 holds gives nullopt, not a wrapped number.
    EXPECT_EQ(parse_yuan("92233720368547758.08"), std::nullopt);
}
