/*
 * Checks the functions behind the unit lists, templates and bill pictures against real files: how
 * rows become sorted items, when a row counts as new, and which names find a picture.
 */
#include "core/store/list_file.h"
#include "core/store/templates.h"
#include "harness/checks.h"

using Lists = InDirectory;

TEST_F(Lists, OfferTheirRowsInPinyinOrder)
{
    EXPECT_THAT(lookup_items(YH_XX_BT, SK_DW_FILE), IsEmpty());
    EXPECT_EQ(read_feather(SK_DW_FILE), Table(YH_XX_BT_SCHEMA));

    write_feather(SK_DW_FILE, text_table(YH_XX_BT.mid(0, 3), {"中国|1|B", "重庆|∅|∅", "长沙|∅|B", "A||"}));
    // Empty cells at the end drop out of an item, while one in the middle keeps its bar. 重庆 sorts
    // as chongqing, hence before 中国.
    EXPECT_THAT(lookup_items(YH_XX_BT, SK_DW_FILE), ElementsAre("A", "长沙||B", "重庆", "中国|1|B"));
}

TEST_F(Lists, TakeEachRowOnce)
{
    EXPECT_TRUE(add_new_zf({"单位名称"}, {"a"}, CP_DW_FILE));
    EXPECT_FALSE(add_new_zf({"单位名称"}, {"a"}, CP_DW_FILE));
    EXPECT_TRUE(add_new_zf({"单位名称"}, {"A"}, CP_DW_FILE));
    EXPECT_EQ(failure_of([] {
                  add_new_zf({"a", "b"}, {"x"}, CP_DW_FILE);
              }),
              "长度不匹配: header(2) vs text(1)");
    EXPECT_THROW(add_new_zf({"其他"}, {"x"}, CP_DW_FILE), Error);
    EXPECT_EQ(read_feather(CP_DW_FILE), text_table({"单位名称"}, {"a", "A"}));
}

TEST_F(Lists, BillTypesSortSyllableBySyllableWithTones)
{
    const QStringList sorted = {"工行", "工行进账单", "建行", "妈", "马", "西安", "先", "中行"};
    // Stored backwards, so that the order can't come from storing.
    for (auto name = sorted.rbegin(); name != sorted.rend(); ++name)
        store_template(template_table(*name));
    // 西安 is xi and an, so it precedes 先, xian.
    EXPECT_EQ(bill_type_names(), sorted);
}

TEST_F(Lists, ABillPictureIsOnlyEverTakenFromItsFolder)
{
    make_folder(PICTURE_FOLDER);
    write_file("res/secret.jpg", {});
    write_file(PICTURE_FOLDER + "/a.b.PNG", {});
    EXPECT_EQ(find_bill_picture("a.b"), ROOT_DIR + "/res/tpl_imgs/a.b.PNG");
    // A name must match whole, without wildcards or a way out of the folder.
    for (const QString name : {"../secret", "a", "*", ""})
        EXPECT_EQ(find_bill_picture(name), std::nullopt) << name.toStdString();
}
