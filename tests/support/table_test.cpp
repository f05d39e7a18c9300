/*
 * Holds tables, Feather files and pinyin against expected text, and where a Python library is the
 * reference, against what it prints. Rows are spelled with | between cells and ∅ for null:
 * text_table builds a table from that notation and lines gives it back, so a null stays visibly
 * apart from an empty text. The Feather tests share a directory with Python and pass files by
 * relative name, some written by one side and read by the other.
 */
#include "harness/checks.h"
#include "harness/size_limit.h"
#include "support/pinyin.h"

using Feather = InDirectory;

TEST(Table, KeepsNullApartFromTheEmptyText)
{
    const Table table = text_table({"a", "b"}, {"x|∅", "x|", "x|∅", "|x", "∅|x"});
    EXPECT_THAT(lines(table.filter(table.equal_to({"a", "b"}, {QString("x"), Null()}))),
                ElementsAre("x|∅", "x|∅"));
    EXPECT_THAT(lines(table.filter(table.repeated())), ElementsAre("x|∅", "x|∅"));
    // Of equal rows the last one stays: row 0 goes and row 2 remains, so the empty text of row 1
    // now comes first.
    EXPECT_THAT(lines(table.filter(table.last_copies())), ElementsAre("x|", "x|∅", "|x", "∅|x"));
    // Null sorts before the empty text, which sorts before x, in the first column as in the
    // second.
    EXPECT_THAT(lines(table.sorted({"a", "b"}, Order::Ascending)),
                ElementsAre("∅|x", "|x", "x|∅", "x|∅", "x|"));
}

TEST(Table, GivesBackAPastedByteOrderMark)
{
    const QString text = QChar(QChar::ByteOrderMark) + QString("甲");
    EXPECT_THAT(text_table({"a"}, {text}).texts("a"), ElementsAre(text));
}

TEST(Table, RefusesToJoinOtherColumnsOrTypes)
{
    const Table texts = text_table({"a"}, {"1"});
    EXPECT_THROW(texts.appended(text_table({"b"}, {"1"})), Error);
    EXPECT_THROW(texts.appended(texts.cast({"a", ColumnType::Integer})), Error);
    EXPECT_THAT(lines(texts.appended_by_name(text_table({"b"}, {"2"}))), ElementsAre("1|∅", "∅|2"));
}

TEST(Table, MatchesAPatternThatWouldBacktrackForEver)
{
    // A run of 5000 letters can be split among the nested groups in 2^4999 ways, which a
    // backtracking matcher would try before the ! makes it fail.
    const Table table = text_table({"a"}, {QString(5000, 'a') + '!', "aa", "∅"});
    EXPECT_THAT(lines(table.filter(table.matching("a", "^(a+)+$"))), ElementsAre("aa"));
    EXPECT_THROW(check_pattern("(a"), Error);
}

TEST(Table, MatchesManyRowsOrGivesUp)
{
    QStringList numbers;
    for (int i = 0; i < 1000; ++i)
        numbers += QString::number(i);
    const Table table = text_table({"a"}, numbers);
    EXPECT_THAT(lines(table.filter(table.matching("a", "^(15|16|999)$"))), ElementsAre("15", "16", "999"));
    EXPECT_THAT(failure_of([&] { table.matching("a", "1", std::chrono::seconds(0)); }), Has("过于复杂"));
}

TEST_F(Feather, PyarrowReadsWhatWeWrite)
{
    // The row holds the largest 64-bit integer, an empty text among nulls, and a character that
    // takes two QChars. In the printed line the empty text is nothing between two commas, and null
    // is None.
    write_feather("ours", Table(DATA_BT_SCHEMA, {{qint64(7), QString("支票"), Null(), QDate(2024, 3, 5),
                                                  qint64(9'223'372'036'854'775'807), QString(""), Null(),
                                                  Null(), QString("𠀀")}}));
    EXPECT_EQ(
        run_python(R"(
import pyarrow.feather
table = pyarrow.feather.read_table("ours")
print(*table.schema.types[:5], *table.to_pylist()[0].values(), sep=","))"),
        "int64,string,string,date32[day],int64,7,支票,None,2024-03-05,9223372036854775807,,None,None,𠀀");
}

TEST_F(Feather, EveryLayoutOfPyarrowReadsAndJoins)
{
    // max_chunksize=2 cuts the three rows into two record batches, so a reader that stopped after
    // the first would lose the long text. That text also exceeds the 12 bytes that a string view
    // holds inline.
    const QStringList files = run_python(R"(
import pyarrow as pa, pyarrow.ipc
texts = ["甲", None, "a text too long to be inlined"]
for name, column in {"string": pa.array(texts), "large": pa.array(texts, pa.large_string()),
                     "view": pa.array(texts, pa.string_view()), "coded": pa.array(texts).dictionary_encode(),
                     "null": pa.nulls(3)}.items():
    table = pa.table({"名": column})
    with pa.ipc.new_file(name, table.schema) as writer:
        writer.write_table(table, max_chunksize=2)
    print(name))")
                                  .split('\n');
    std::vector<Table> tables;
    QStringList expected;
    for (const QString& file : files) {
        tables.push_back(read_feather(file));
        expected += file == "null" ? QStringList{"∅", "∅", "∅"}
                                   : QStringList{"甲", "∅", "a text too long to be inlined"};
    }
    EXPECT_EQ(Table::concat(tables), text_table({"名"}, expected));
}

TEST_F(Feather, NarrowIntegersReadAsTheSame64BitValues)
{
    // 2^63 is one more than a signed 64-bit integer holds, so "beyond" has to be refused, while
    // 2^63 - 1 in "high" still reads.
    run_python(R"(
import pyarrow as pa, pyarrow.feather
types = ["int8", "int16", "int32", "uint8", "uint16", "uint32", "uint64"]
pa.feather.write_feather(pa.table({t: pa.array([None, 0, 100], t) for t in types}), "narrow")
high = {"int32": [-2**31, 2**31 - 1], "uint32": [0, 2**32 - 1], "uint64": [0, 2**63 - 1]}
pa.feather.write_feather(pa.table({t: pa.array(v, t) for t, v in high.items()}), "high")
pa.feather.write_feather(pa.table({"ID": pa.array([1, 2**63], "uint64")}), "beyond"))");
    const Table narrow = read_feather("narrow");
    for (const Column& column : narrow.schema())
        EXPECT_EQ(column.type, ColumnType::Integer) << column.name.toStdString();
    EXPECT_EQ(to_texts(narrow.row(2)).join(" "), "100 100 100 100 100 100 100");
    EXPECT_THAT(lines(read_feather("high")),
                ElementsAre("-2147483648|0|0", "2147483647|4294967295|9223372036854775807"));
    EXPECT_THAT(failure_of([] { read_feather("beyond"); }), AllOf(Has("beyond"), Has("列“ID”的数值超出")));
}

TEST_F(Feather, AFailedWriteLeavesTheFileAndNothingElse)
{
    store_year(2024, {1});
    const auto before = files_below(".");
    {
        // The limit makes the larger write break off; its block ends before the files are
        // compared, by name and content.
        const FileSizeLimit limit(1000);
        EXPECT_THROW(store_year(2024, {1, 2, 3}), Error);
    }
    EXPECT_EQ(files_below("."), before);
}

TEST(Pinyin, AgreesWithPypinyin)
{
    // 行 reads hang in 银行 but xing in 行政, so plain_pinyin has to heed the neighbouring characters,
    // while numbered_pinyin is compared with the reading of each character taken alone. 𠀀 takes
    // two QChars but is one character to Python.
    const QStringList names = {"重庆长江银行", "长沙市行政中心", "厦门国际大厦", "中国工商银行股份有限公司",
                               "ABC公司 2号",  "绿地（成都）",   "了结的会计",   "蚌埠乐器行",
                               "𠀀𠮷😀",        "朝阳区人民调解"};
    QStringList ours;
    for (const QString& name : names)
        ours << plain_pinyin(name) << numbered_pinyin(name).join(',');
    EXPECT_EQ(ours.join('\n'), run_python(R"(
import sys
from pypinyin import Style, lazy_pinyin
for name in sys.argv[1:]:
    print("".join(lazy_pinyin(name)))
    print(",".join(lazy_pinyin(character, Style.TONE3)[0] for character in name)))",
                                          names));
}
