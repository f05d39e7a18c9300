/*
 * Checks which names in the data folder count as year files, how bounds choose among them, and
 * that adding a year leaves its stored records alone.
 */
#include "harness/checks.h"

using Settings = InDirectory;

TEST_F(Settings, ListsOnlyYearFiles)
{
    EXPECT_THAT(get_data_y_files(), IsEmpty());
    add_data_file(2025);
    // Only the first name counts, leading zero included.
    for (const QString name : {"data_02023.feather", "DATA_2024.FEATHER", "data_2024.xlsx",
                               "data_2024 - 副本.feather", "data_99999999999999999999.feather", ".id"})
        write_file(DATA_Y_DIR + '/' + name, {});

    EXPECT_THAT(get_all_years(), ElementsAre(2023, 2025));
    EXPECT_THAT(get_data_y_files(2023), ElementsAre(year_path(2023)));
    EXPECT_THAT(get_data_y_files({}, 2024), ElementsAre(year_path(2023)));
    // Bounds work in either order: 2030 to 2020 still finds 2023 and 2025.
    EXPECT_THAT(get_data_y_files(2030, 2020), ElementsAre(year_path(2023), year_path(2025)));
    EXPECT_THAT(get_data_y_files(2024), IsEmpty());
    EXPECT_THAT(get_data_y_files(1990, 2000), IsEmpty());
}

TEST_F(Settings, AddingAYearKeepsItsRecords)
{
    store_year(2024, {1});
    add_data_file(2024);
    EXPECT_THAT(stored_ids(2024), ElementsAre(1));
}
