/*
 * Checks that IDs for a folder keep counting through an eight-byte counter file that each new
 * generator picks up. The tests lengthen and damage that file, let it fall behind the stored years
 * and push it to its last value.
 */
#include "core/store/id_generator.h"
#include "harness/checks.h"

using Ids = InDirectory;

TEST_F(Ids, CountUpAcrossInstances)
{
    const QString folder = ROOT_DIR + "/new/folder";
    EXPECT_EQ(IDGenerator(folder).generate(), 1);
    EXPECT_THAT(IDGenerator(folder).generate(2), ElementsAre(2, 3));
    IDGenerator generator(folder);
    generator.update_max(1000);
    generator.update_max(5);
    const QByteArray counter = read_file(generator.meta_file);
    EXPECT_EQ(counter.size(), 8);
    // The first four bytes hold the maximum, highest byte first: 1000 is 0x3e8. The later
    // update_max(5) has not lowered it.
    EXPECT_EQ(counter.left(4).toHex(), "000003e8");

    write_file(generator.meta_file, counter + "more");
    EXPECT_EQ(IDGenerator(folder).get_current_max(), 1000);
}

TEST_F(Ids, ADamagedCounterIsRecountedFromTheReadableYears)
{
    store_year(2023, {41, 7});
    store_year(2024, {});
    write_file(year_path(2025), "not a table");
    for (const QByteArray& counter : {QByteArray(), QByteArray("1234567"), QByteArray("12345678")}) {
        write_file(DATA_Y_DIR + "/.id", counter);
        // The highest readable ID is 41, and the unreadable 2025 is passed over.
        EXPECT_EQ(IDGenerator(DATA_Y_DIR).generate(), 42);
    }
}

TEST_F(Ids, AStaleCounterStepsOverStoredIds)
{
    IDGenerator one_by_one(DATA_Y_DIR), at_once(DATA_Y_DIR);
    EXPECT_EQ(one_by_one.generate(), 1);
    store_year(2024, {3, 9});
    EXPECT_EQ(one_by_one.generate(), 2);
    // 3 is stored, so the count jumps past the highest stored ID, 9.
    EXPECT_EQ(one_by_one.generate(), 10);
    EXPECT_THAT(at_once.generate(4), ElementsAre(1, 2, 10, 11));
}

TEST_F(Ids, EndWhereTheCounterFileEnds)
{
    IDGenerator generator(DATA_Y_DIR);
    generator.update_max(4'294'967'294);
    EXPECT_EQ(generator.generate(), 4'294'967'295);
    EXPECT_THROW(generator.generate(), Error);
    EXPECT_EQ(IDGenerator(DATA_Y_DIR).get_current_max(), 4'294'967'295);
}
