/*
 * Drives the coordinate picker as a user would. The fixture opens it from the main window with a
 * sample picture loaded, and each test then clicks points, types into fields and saves inside a
 * callback. Results are checked in the message boxes that a click returns, in the main window's
 * template table and in the files on disk. The last test needs no main window and checks how the
 * picture label maps clicks.
 */
#include "core/qzb/qzb.h"
#include "harness/size_limit.h"
#include "harness/window_test_base.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class Picker : public InWindow {
protected:
    Picker() { draw_sample_form(300).save("进账单.v2.jpg"); }

    void work_in_picker(const std::function<void(Qzb&)>& work)
    {
        user.in_picker([&](Qzb& picker) {
                EXPECT_THAT(user.choosing("进账单.v2.jpg").click(picker.open_btn), IsEmpty());
                work(picker);
            })
            .click(w.t4_an_qzb);
    }

    /// Sizes the picture so that a click on it is exact, clicks, and chooses the field.
    void pick(Qzb& picker, QPoint position, const QString& name)
    {
        // The stored picture is 700 by 340, so a label of 700 by 400 shows it unscaled with 30
        // empty rows above it. The click adds those 30: position 116,90 is clicked at 116,120 and
        // comes back as 116,90.
        picker.image_label->setFixedSize(700, 400);
        user.choosing(name).click(picker.image_label, position + QPoint(0, 30));
    }
};

} // namespace

TEST_F(Picker, ANewUserGetsFromAScanToATemplate)
{
    EXPECT_THAT(open(w.t0_an_zfzb), ElementsAre(warning_box("文件不存在或未选择有效选项")));
    QStringList boxes;
    work_in_picker([&](Qzb& picker) {
        EXPECT_THAT(user.click(picker.save_btn), ElementsAre(warning_box("无数据可保存!", "警告")));
        pick(picker, {116, 90}, "付款单位");
        pick(picker, {116, 292}, "备注");
        // A second pick for the same field adds a group, giving 116,292|300,292, and does not
        // replace the first.
        pick(picker, {300, 292}, "备注");
        // 分 and 亿 lie ten columns and 200 pixels apart, so saving fills the others in steps of 20:
        // 角 at 646 and, one beyond 亿, 拾亿 at 446. With 11 boxes the filling ends there, and 佰亿
        // stays empty.
        pick(picker, {666, 217}, "分");
        pick(picker, {466, 217}, "亿");
        boxes = user.click(picker.save_btn);
        EXPECT_FALSE(picker.isVisible());
    });

    const QString copy = QDir(ROOT_DIR).entryInfoList({"坐标数据_*.xlsx"}).value(0).filePath();
    EXPECT_THAT(boxes, ElementsAre(info_box("坐标数据另存至\n\"" + copy + "\"以便修改再导入。")));
    EXPECT_EQ(QImage("res/tpl_imgs/进账单.v2.jpg").size(), QSize(700, 340));
    const QStringList some = {"票据名称", "金额栏数", "整体边距", "付款单位", "用途",
                              "备注",     "角",       "拾亿",     "佰亿"};
    EXPECT_THAT(lines(w.t4_model->table().select(some)),
                ElementsAre("进账单.v2|11|0,0|116,90||116,292|300,292|646,217|446,217|"));

    // The edit changes 整体边距 in the first data row of the exported sheet. The import must then
    // replace the stored template of that name, since a single 5,6 is expected.
    run_python("import openpyxl, sys; book = openpyxl.load_workbook(sys.argv[1])\n"
               "book.active['C2'] = '5,6'; book.save(sys.argv[1])",
               {copy});
    EXPECT_THAT(user.choosing(copy).click(w.t4_an_dr), ElementsAre(success_box("成功导入 1 条数据！")));
    EXPECT_THAT(read_feather(ZF_ZB_FILE).texts("整体边距"), ElementsAre("5,6"));
}

TEST_F(Picker, ChecksAndAsksBeforeItStores)
{
    store_template(template_table("进账单.v2"));
    store_template(template_table("其他"));
    const QByteArray before = read_file(ZF_ZB_FILE);
    open(w.t0_an_zfzb);
    work_in_picker([&](Qzb& picker) {
        // Two boxes need 分, 角 and 元. 分 is left out, and the line through 10 and 50 puts it at 10 -
        // 40 = -30, which is no valid coordinate, so the save is refused.
        user.type(picker.input_widgets["金额栏数"], "2");
        user.type(picker.input_widgets["角"], "10，1");
        user.type(picker.input_widgets["元"], "50,1");
        EXPECT_THAT(
            user.click(picker.save_btn),
            ElementsAre(error_box("【分】坐标格式错误，当前值:-30,1\n🔺数据未保存！", "数据验证失败")));
        EXPECT_EQ(picker.status_bar->currentMessage(), "已自动计算 1 个坐标");

        user.type(picker.input_widgets["分"], "5,1");
        {
            const FileSizeLimit limit(100);
            EXPECT_THAT(user.click(picker.save_btn),
                        ElementsAre(testing::_, Begins(error_box("坐标数据保存时出错: "))));
        }
        EXPECT_THAT(user.answering(QMessageBox::No).click(picker.save_btn),
                    ElementsAre(question_box("票据名称 \"进账单.v2\" 已存在，是否更新？", "确认更新")));
        EXPECT_EQ(read_file(ZF_ZB_FILE), before);
        user.click(picker.save_btn);
    });
    EXPECT_THAT(shown(w.t4_bgk, {0, 1}), ElementsAre("其他|11", "进账单.v2|2"));
}

TEST_F(Picker, KeepsItsWorkUntilItIsClearedOrAnotherPictureLoads)
{
    write_file("坏.png", "no picture");
    open(w.t0_an_zfzb);
    work_in_picker([&](Qzb& picker) {
        user.type(picker.input_widgets["金额栏数"], "8");
        pick(picker, {10, 20}, "用途");
        // Return ends the entry in a field, and opens nothing.
        QStringList dialogs;
        // In a Qt dialog, Return in a line edit can press a default button, so any dialog that
        // opens is recorded.
        user.on_dialog = [&](QDialog& dialog) { dialogs += dialog.windowTitle(); };
        for (QLineEdit* input : {picker.input_widgets["金额栏数"], picker.input_widgets["用途"]}) {
            user.click(input);
            user.perform([&] { QTest::keyClick(input, Qt::Key_Return); });
        }
        user.on_dialog = {};
        EXPECT_THAT(dialogs, IsEmpty());
        EXPECT_TRUE(picker.isVisible());
        user.click(picker.image_label); // and cancels the choice
        EXPECT_THAT(user.choosing("坏.png").click(picker.open_btn),
                    ElementsAre(Begins(error_box("处理图片失败: 调整图片DPI和大小失败: "))));
        EXPECT_EQ(picker.zb_data, (QHash<QString, QString>{{"金额栏数", "8"}, {"用途", "10,20"}}));
        EXPECT_EQ(picker.image_label->cords.size(), 2U);

        // 金额栏数 is a count and not a point, so clearing keeps the 8; loading another picture sets
        // it to 11.
        EXPECT_THAT(user.click(picker.clear_btn), ElementsAre(info_box("已清除所有坐标点")));
        EXPECT_EQ(picker.zb_data, (QHash<QString, QString>{{"金额栏数", "8"}}));
        EXPECT_THAT(picker.image_label->cords, IsEmpty());
        user.choosing("进账单.v2.jpg").click(picker.open_btn);
        EXPECT_EQ(picker.zb_data["金额栏数"], "11");

        // A bill type's name, and its picture's, has no blank at either end; one of blanks only is none.
        draw_sample_form(100).save(" 进账单 .png");
        user.choosing(" 进账单 .png").click(picker.open_btn);
        EXPECT_EQ(picker.img_name, "进账单");
        EXPECT_THAT(QDir(PICTURE_FOLDER).entryList({"*.png"}), ElementsAre("进账单.png"));
        draw_sample_form(100).save("　.png");
        user.choosing("　.png").click(picker.open_btn);
        user.type(picker.input_widgets["用途"], "1,1");
        EXPECT_THAT(user.click(picker.save_btn), ElementsAre(warning_box("无数据可保存!", "警告")));
    });
}

TEST(PictureLabel, MapsClicksOnTheScaledPictureBack)
{
    ImageLabel label;
    // The 800 by 400 picture is shown at half size, 400 by 200, with (301 - 200) / 2 = 50 rows
    // above it. Only rows 50 to 249 count: 399,249 maps to 798,398, while rows 49 and 250 and the
    // right button give nothing.
    label.setFixedSize(400, 301);
    QPixmap picture(800, 400);
    picture.fill(Qt::white);
    label.setPixmap(picture);
    const QSignalSpy clicks(&label, &ImageLabel::clicked);
    for (const QPoint position : {QPoint(1, 49), QPoint(0, 50), QPoint(399, 249), QPoint(1, 250)})
        QTest::mouseClick(&label, Qt::LeftButton, {}, position);
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_THAT(clicks, ElementsAre(QVariantList{0, 0}, QVariantList{798, 398}));

    // Picture position 400,200 is drawn at 200,150 in the label; the pixel tested lies two further
    // each way, still inside the mark.
    label.add_coord("a", 400, 200);
    EXPECT_EQ(label.grab().toImage().pixelColor(202, 152), Qt::red);
    label.remove_cords_by_field("a");
    EXPECT_EQ(label.grab().toImage().pixelColor(202, 152), Qt::white);
}
