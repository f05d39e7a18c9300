/*
 * Checks the cleaning of imported cells and rows: dates become ISO days or null, amounts become
 * whole fen or nothing, and repeated or unnamed bank rows are taken out and reported.
 */
#include "core/rules/import_cleaning.h"
#include "harness/checks.h"

TEST(ImportCleaning, Dates)
{
    for (const QString text :
         {"2024/03/07", "2024.3.7", "2024\\03\\07", "2024-03-07日", "2024-03-07 08:30:00", "2024-03-07-",
          "2024年03月07日", "2024年3月7日", "2024年03月-07", "2024-03月-07"})
        EXPECT_EQ(to_text(clean_date(text)), "2024-03-07") << text.toStdString();
    // Nothing is guessed: a leading blank, a two-digit year, 30 February or a doubled separator
    // gives null.
    for (const QString text : {" 2024-03-07", "24-03-07", "0024-03-07", "2024-02-30", "2024-03", "20240307",
                               "45358", "2024--03-07", "2024//03//07", "2024..3..7", "2024-年-03-07"})
        EXPECT_TRUE(is_null(clean_date(text))) << text.toStdString();
}

TEST(ImportCleaning, Amounts)
{
    // Halves of a fen go to the even one: 0.125 is 12.5 fen and gives 12, 0.375 is 37.5 and gives
    // 38. The largest amount is 2^63 - 1 fen, and one fen more gives nothing. Negative amounts and
    // units such as 万 or 角 also give nothing, so 1.5万 is not taken for 1.5.
    const std::pair<QString, QString> fen_by_text[] = {
        {"1,234.56", "123456"},
        {"¥ 100元", "10000"},
        {"0", "0"},
        {"1.005", "100"},
        {"0.125", "12"},
        {"0.375", "38"},
        {"０.５", "50"},
        {"１．５０", "150"},
        {".5", "50"},
        {"0.30000000000000004", "30"},
        {"19.99", "1999"},
        {"92233720368547758.07", "9223372036854775807"},
        {"92233720368547758.08", ""},
        {QString(400, '9'), ""},
        {"-50", ""},
        {"¥－50", ""},
        {"¥(50.00)元", ""},
        {"—50", ""},
        {"负50", ""},
        {"#DIV/0!", ""},
        {"¥1,234.56", "123456"},
        {"1,234.56元", "123456"},
        {"１，２３４．５６ 元整", "123456"},
        {"人民币100元整", "10000"},
        {"RMB 100", "10000"},
        {"rmb100", "10000"},
        {"100 CNY", "10000"},
        {"￥12整", "1200"},
        {" 12 ", "1200"},
        {"1.5E+3", "150000"},
        {"1e3", "100000"},
        {"2.5e-2", "2"},
        {"1e-5", "0"},
        {"1e400", ""},
        {"1.5万", ""},
        {"3万元", ""},
        {"2亿", ""},
        {"1千", ""},
        {"12元5角", ""},
        {"5角", ""},
        {"8分", ""},
        {"100 dollars", ""},
        {"(人民币)100.50元。", ""},
        {"e5", ""},
        {"abc", ""},
        {".", ""},
        {" ", ""},
    };
    for (const auto& [text, fen] : fen_by_text)
        EXPECT_EQ(to_text(clean_amount(text)), fen) << text.toStdString();
    // Two decimal points raise an error, where the unreadable texts above come back empty.
    EXPECT_THROW(clean_amount(QString("1.2.3")), Error);
}

TEST(ImportCleaning, BankRowsAreSortedOnlyIfSomeWereRepeated)
{
    EXPECT_THAT(lines(clean_bank_rows(text_table(YH_XX_BT, {"B|∅|∅|∅", " |∅|∅|∅"})).rows),
                ElementsAre("B|∅|∅|∅", " |∅|∅|∅"));
    // A|1 and A|∅ differ, so both stay. Of the three equal rows one is kept and the other two are
    // reported; the row with a null name is dropped and only counted.
    const auto cleaned =
        clean_bank_rows(text_table(YH_XX_BT, {"B|∅|x|y", "A|1|∅|∅", "∅|1|∅|∅", "B|∅|x|y", "A|∅|∅|∅"}));
    EXPECT_THAT(lines(cleaned.rows), ElementsAre("A|∅|∅|∅", "A|1|∅|∅", "B|∅|x|y"));
    EXPECT_THAT(cleaned.repeated, ElementsAre("B|x|y", "B|x|y"));
    EXPECT_EQ(cleaned.unnamed, 1);
}
