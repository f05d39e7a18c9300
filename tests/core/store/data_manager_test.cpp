/*
 * Checks the bill store over its yearly files: what a load shows, how deleting, adding and
 * clearing write back, and how a bill moves between years. The store keeps loaded years in memory
 * while the files can change underneath, so tests rewrite or damage a file between two calls.
 * Deleting, adding and clearing return false before a first load, whereas modify_bill and
 * delete_bills throw when they refuse. A failed change must leave the files and the shown rows as
 * they were.
 */
#include "core/store/bills.h"
#include "harness/checks.h"
#include "harness/size_limit.h"

namespace {

class Store : public InDirectory {
protected:
    Store()
    {
        // 2023 holds bills 1 and 4, dated 15 June; 2024 holds 2 on 1 January, and 5 and 3 on 15
        // June.
        store_year(2023, {1, 4});
        write_feather(year_path(2024), records({2024, 1, 1}, {2}).appended(records({2024, 6, 15}, {5, 3})));
    }

    std::vector<qint64> shown_ids() const
    {
        // An empty table can come without any columns, so ID is read only when there are rows.
        return store.current_df.empty() ? std::vector<qint64>() : store.current_df.integers("ID");
    }

    DataManager store;
};

Record dated(const Value& date)
{
    return {{"票据名称", SAMPLE_TYPE}, {"日期", date}, {"金额", qint64(1)}};
}

} // namespace

TEST_F(Store, LoadsRangesHighestIdFirst)
{
    struct Case {
        DateInput start, end;
        std::vector<qint64> ids;
        std::optional<QString> label;
    };
    // A lone end date starts at 1 January of its year. The years 2024 and 2023 in the wrong order
    // become 1 January of each and are swapped, which still takes in bill 2. The label is missing
    // for 2030, which has no file, but not for July 2024, whose file merely has no such bills.
    const Case cases[] = {
        {{}, {}, {5, 4, 3, 2, 1}, "2023-2024"},
        {2024, {}, {5, 3, 2}, "2024-01-01~2024-12-31"},
        {{}, QString("2024-6-5"), {2}, "2024-01-01~2024-06-05"},
        {QString(" 2024 "), 2023, {4, 2, 1}, "2023-01-01~2024-01-01"},
        {QDateTime({2024, 6, 15}, {18, 0}), QDate(2024, 6, 15), {5, 3}, "2024-06-15~2024-06-15"},
        {QDate(2024, 7, 1), {}, {}, "2024-07-01~2024-12-31"},
        {2030, {}, {}, std::nullopt},
    };
    for (const Case& test : cases) {
        store.load_data(test.start, test.end);
        EXPECT_EQ(shown_ids(), test.ids);
        EXPECT_EQ(store.current_year, test.label);
    }
    for (const QString bound : {"2024/06/05", "2024-06", "2024-06-05 10:00", "10000"})
        EXPECT_THROW(store.load_data(bound), Error) << bound.toStdString();
}

TEST_F(Store, ReadsAYearAgainOnceItsFileHasChanged)
{
    store.load_data(2023);
    store_year(2023, {9}); // as another running copy would
    EXPECT_THAT(store.load_data(2023).integers("ID"), ElementsAre(9));
    remove_path(year_path(2023));
    EXPECT_TRUE(store.load_data(2023).empty());
}

TEST_F(Store, NamesWhatALoadPassedOver)
{
    write_file(year_path(2022), "damaged");
    store.load_data();
    EXPECT_EQ(store.get_total_rows(), 5);
    EXPECT_THAT(store.load_failures, ElementsAre(Has("data_2022.feather")));

    // Text amounts do not fit the whole numbers of 2024, so this load returns no columns at all,
    // not even 2024's rows.
    write_feather(year_path(2025), records({2025, 1, 1}, {8}).cast({"金额", ColumnType::Text}));
    EXPECT_EQ(store.load_data(2024, 2025).column_count(), 0);
    EXPECT_THAT(store.load_failures, ElementsAre(Has("data_2025.feather")));
    write_feather(year_path(2026), records({2026, 1, 1}, {9}).without("日期"));
    store.load_data(2026);
    EXPECT_THAT(store.load_failures, ElementsAre(Has("data_2026.feather")));
    store.load_data(2024);
    EXPECT_THAT(store.load_failures, IsEmpty());
}

TEST_F(Store, AYearWithoutAColumnDoesNotCostTheOthersTheirs)
{
    write_feather(year_path(2022),
                  records({2022, 1, 1}, {7}).without("备注").cast({"日期", ColumnType::Date}));
    EXPECT_EQ(store.load_data().column_names(), DATA_BT);
    // The delete must write 2023 back with its own columns, including the 备注 that 2022 lacks.
    ASSERT_TRUE(store.delete_by_ids({1}));
    EXPECT_EQ(read_feather(year_path(2023)), records({2023, 6, 15}, {4}));
}

TEST_F(Store, DeletesFromTheCachedYearsAndKeepsWhatAnotherCopySaved)
{
    EXPECT_FALSE(store.delete_by_ids({1}));
    store.load_data();
    // Another copy adds 77 after the load. The delete must work on the file as it is now, so 77
    // stays in it, though the shown rows do not gain it. The unknown ID 1000 is no error.
    store_year(2024, {2, 5, 3, 77});
    ASSERT_TRUE(store.delete_by_ids({1, 4, 5, 1000}));
    EXPECT_THAT(shown_ids(), ElementsAre(3, 2));
    EXPECT_THAT(stored_ids(2024), ElementsAre(2, 3, 77));
    EXPECT_EQ(read_feather(year_path(2023)), Table(DATA_BT_SCHEMA));
    EXPECT_EQ(DataManager::get_year_count(), 2);
}

TEST_F(Store, AFailedDeleteChangesNothing)
{
    const Table before = store.load_data();
    {
        const FileSizeLimit limit(100);
        EXPECT_FALSE(store.delete_by_ids({1}));
    }
    // The year is damaged after the load, so it is still shown from memory, but a delete must
    // refuse it and not overwrite the file.
    write_file(year_path(2024), "damaged");
    EXPECT_EQ(store.current_df, before);
    EXPECT_FALSE(store.delete_by_ids({2}));
    EXPECT_EQ(read_file(year_path(2024)), "damaged");
    EXPECT_EQ(store.load_data(),
              before.filter(before.between("日期", QDate(2023, 1, 1), QDate(2023, 12, 31))));
    EXPECT_THAT(store.load_failures, ElementsAre(Has("data_2024.feather")));
}

TEST_F(Store, AddsARecordToTheYearOfItsDate)
{
    EXPECT_FALSE(store.add_data(dated(QDate(2023, 12, 31))));
    store.load_data(2024);
    ASSERT_TRUE(store.add_data(dated(QDate(2023, 12, 31))));
    // The new ID is 6, one above the highest in both years, and the bill joins the shown rows
    // although these were loaded for 2024.
    EXPECT_THAT(stored_ids(2023), ElementsAre(6, 1, 4));
    EXPECT_THAT(shown_ids(), ElementsAre(6, 5, 3, 2));
    EXPECT_EQ(store.current_year, "2023");

    write_file(year_path(2020), "damaged");
    EXPECT_FALSE(store.add_data(dated(QDate(2020, 1, 1))));
    EXPECT_FALSE(store.add_data(dated(QString("2023-01-01"))));
    EXPECT_EQ(read_file(year_path(2020)), "damaged");
    EXPECT_THAT(shown_ids(), ElementsAre(6, 5, 3, 2));
}

TEST_F(Store, ClearingEmptiesEveryYearAndRestartsTheIds)
{
    EXPECT_FALSE(store.clear_all_data());
    store.load_data(2024);
    // Only 2024 is loaded, and 2023 must be emptied all the same.
    ASSERT_TRUE(store.clear_all_data());
    EXPECT_THAT(stored_ids(2023), IsEmpty());
    EXPECT_THAT(store.all_data, IsEmpty());
    EXPECT_EQ(IDGenerator(DATA_Y_DIR).generate(), 1);
}

TEST_F(Store, FiltersByDateOrSaysWhyNot)
{
    const Table table = text_table({"创建时间", "其他"}, {"2024-1-5|2024/01/05", "2024-03-01|∅", "∅|∅"});
    EXPECT_THAT(lines(store.filter_by_date(table, "2024-01-01", "2024-2-1")),
                ElementsAre("2024-01-05|2024/01/05"));
    EXPECT_EQ(store.current_year, "2024-01-01~2024-2-1");

    // These failures are printed, not thrown, so the output is captured; the five calls match the
    // five messages in order.
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.filter_by_date(table, "2024", "2024-01-01"), table);
    store.filter_by_date(table.without("创建时间"), "2024-01-01", "2024-01-01");
    store.filter_by_date(table, "2024-01-01", "2024-01-01", "无");
    EXPECT_EQ(store.filter_by_date(table, "2024-01-01", "2024-01-01", "其他"), table);
    store.filter_by_date(records({2024, 1, 1}, {1}), "2024-01-01", "2024-01-01", "金额");
    EXPECT_THAT(QString::fromStdString(testing::internal::GetCapturedStdout()).trimmed().split('\n'),
                ElementsAre(Begins("日期格式错误: "), "未找到日期列", "列 '无' 不存在",
                            Begins("日期转换失败: "), Begins("日期过滤失败: ")));
    EXPECT_EQ(store.get_total_rows(), 1);
}

TEST(YearOfADate, IsReadUpToTheFirstSeparator)
{
    // The first separator in 2024.05-01 is the hyphen, and 2024.05 before it is no whole number;
    // in -2024 nothing stands before the hyphen.
    const std::pair<QString, std::optional<int>> cases[] = {
        {"2024/01/01", 2024}, {"2024年5月1日", 2024}, {"99", 99}, {"2024.05-01", {}}, {"-2024", {}}};
    for (const auto& [text, year] : cases)
        EXPECT_EQ(DataManager::_get_year_from_date(text), year) << text.toStdString();
}

TEST_F(Store, AMoveIsTakenBackIfTheOldYearCannotBeWritten)
{
    std::vector<qint64> many(200);
    std::iota(many.begin(), many.end(), 10);
    store_year(2022, many);
    const Table shown = store.load_data();
    const auto files = files_below(DATA_Y_DIR);

    const FileSizeLimit limit(10'000); // too little for 2022 alone
    // 2023 already has a file and 2030 has none, so taking the move back means restoring the one
    // and removing the other.
    for (const int year : {2023, 2030}) {
        Bill moved = sample_bill();
        moved.date = {year, 1, 1};
        EXPECT_THROW(modify_bill(store, records({2022, 6, 15}, {10}), moved), Error);
        EXPECT_EQ(files_below(DATA_Y_DIR), files);
        EXPECT_EQ(store.current_df, shown);
        EXPECT_EQ(store.load_data(), shown);
    }
}

TEST_F(Store, AnIdThatHasComeToMeanAnotherBillIsLeftAlone)
{
    store.load_data();
    const auto files = files_below(DATA_Y_DIR);
    // 2022 has no file, while 2023 has a bill 4 with other contents; a matching ID alone must not
    // be enough.
    for (const int year : {2022, 2023}) {
        Bill seen = sample_bill(999);
        seen.date = {year, 6, 15};
        EXPECT_THROW(modify_bill(store, seen.with_id(4), sample_bill()), Error);
        EXPECT_THROW(delete_bills(store, seen.with_id(4)), Error);
    }
    EXPECT_EQ(files_below(DATA_Y_DIR), files);
}

TEST_F(Store, AMoveThatWasCutOffCanBeRepeated)
{
    Bill moved = sample_bill();
    moved.date = {2022, 2, 2};
    // This is the state a cut-off move leaves: the new year has bill 4 and the old one still has
    // it. The repeat must not add it twice.
    write_feather(year_path(2022), moved.with_id(4));
    ASSERT_TRUE(modify_bill(store, records({2023, 6, 15}, {4}), moved));
    EXPECT_THAT(stored_ids(2022), ElementsAre(4));
    EXPECT_THAT(stored_ids(2023), ElementsAre(1));
}
