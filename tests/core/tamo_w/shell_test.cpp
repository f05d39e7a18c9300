/*
 * Drives the window by clicks and key presses and checks the tabs, the panels, the focus order,
 * and backup with restore. The fixture stores one template before each test body runs, so a page
 * and a combo box that list templates have an entry. Further data is written to the files before
 * the page that shows it is opened. A click returns the message boxes it raised, which the tests
 * compare with the expected list.
 */
#include "harness/window_test_base.h"

#include <QTest>

namespace {

class Shell : public InWindow {
protected:
    Shell() { store_template(template_table(SAMPLE_TYPE)); }

    QStringList tab_titles() const
    {
        QStringList titles;
        for (int i = 0; i < w.zt->count(); ++i)
            titles += w.zt->tabText(i);
        return titles;
    }

    /// The object names of the widgets that the key moves the focus to, one after the other.
    QString focus_path(QWidget* start, Qt::Key key, int steps)
    {
        // A widget takes the keyboard focus only while its window is active, so this has to come
        // before setFocus().
        QApplication::setActiveWindow(&w);
        start->setFocus();
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            // The key goes to whichever widget has the focus now, so each step starts where the
            // last one ended.
            QTest::keyClick(w.focusWidget(), key);
            names += w.focusWidget()->objectName();
        }
        return names.join(' ');
    }
};

} // namespace

TEST_F(Shell, TilesOpenEachPageOnceAsTheLastTab)
{
    EXPECT_TRUE(w.zt->tabBar()->isHidden());
    user.click(w.t0_an_wh);
    EXPECT_TRUE(w.t0_an_bf->isVisible());

    // The first tile comes again at the end. Its page must not open twice: six clicks give five
    // pages beside the home tab, and the reopened page moves from first place to last.
    for (QPushButton* tile :
         {w.t0_an_zfzb, w.t0_an_sjlr, w.t0_an_yhxx, w.t0_an_rysj, w.t0_an_czjc, w.t0_an_zfzb})
        EXPECT_THAT(open(tile), IsEmpty());
    EXPECT_THAT(tab_titles(),
                ElementsAre("主页", "数据录入", "银行信息", "冗余数据", "操作教程", "字符坐标"));
    EXPECT_EQ(w.zt->currentWidget(), w.tab4);
    EXPECT_EQ(w.ztl->text(), " 共 1 条记录");
    EXPECT_TRUE(w.ztl->isVisible() && !w.yc_rq->isVisible());

    // The home tab has no close button, so closing works on index 1, where the next tab moves up.
    // The loop ends only if the clicks really remove the tabs.
    EXPECT_EQ(w.zt->tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
    while (w.zt->count() > 1)
        user.click(w.zt->tabBar()->tabButton(1, QTabBar::RightSide));
    EXPECT_TRUE(w.zt->tabBar()->isHidden());
    EXPECT_TRUE(w.yc_rq->isVisible() && !w.ztl->isVisible() && !w.t0_an_bf->isVisible());
}

TEST_F(Shell, LeavingAPageClosesItsPanel)
{
    open(w.t0_an_sjlr);
    user.click(w.t1_an_yckj);
    EXPECT_EQ(w.t1_an_yckj->text(), "<");
    open(w.t0_an_zfzb);
    user.click(w.t4_an_xg);
    EXPECT_TRUE(w.t4_yc_rq->isVisible());
    open(w.t0_an_sjlr);
    // isVisible() is also false for an open panel on a page that is not in front, so only
    // isHidden() proves that the panels were closed.
    EXPECT_TRUE(w.t1_yc_rq->isHidden() && w.t4_yc_rq->isHidden());
    EXPECT_EQ(w.t1_an_yckj->text(), ">");
}

TEST_F(Shell, HelpShowsAndHidesTheContactNumber)
{
    user.click(w.help);
    EXPECT_EQ(w.tel_bbh->text(), "★velmar:" + CONTACT_NUMBER + "☆version:" + BBH + "★");
    user.click(w.help);
    EXPECT_EQ(w.tel_bbh->text(), "★velmar☆version:" + BBH + "★");
}

TEST_F(Shell, ReturnAndTabFollowTheOrderOfEntry)
{
    // Seven widgets form the ring, so the eighth step repeats the first.
    EXPECT_EQ(focus_path(w.t0_an_sjlr, Qt::Key_Tab, 8),
              "t0_an_yhxx t0_an_rysj t0_an_zfzb t0_an_wh t0_an_czjc help t0_an_sjlr t0_an_yhxx");
    open(w.t0_an_sjlr);
    EXPECT_EQ(
        focus_path(w.t1_an_xz, Qt::Key_Return, 17),
        "t1_kk_pjmc t1_kk_cpdw t1_kk_rq t1_kk_fkdw t1_kk_skdw t1_kk_je t1_kk_yt t1_kk_bz t1_bgk t1_an_bc "
        "t1_an_xg t1_an_dr t1_an_sc t1_an_dy t1_an_cx t1_an_yckj t1_an_dc");
    EXPECT_EQ(focus_path(w.t1_kk_cpdw, Qt::Key_Backtab, 4),
              "t1_kk_pjmc t1_an_xz qt_tabwidget_tabbar t1_an_dc");
    // The opened panel puts rq1 right after t1_kk_rq and je1 right after t1_kk_je. Key_Enter is
    // the keypad key and has to act like Return.
    user.click(w.t1_an_yckj);
    EXPECT_EQ(focus_path(w.t1_kk_rq, Qt::Key_Enter, 6), "rq1 t1_kk_fkdw t1_kk_skdw t1_kk_je je1 t1_kk_yt");
    open(w.t0_an_yhxx);
    EXPECT_EQ(focus_path(w.t2_an_xz, Qt::Key_Return, 6),
              "t2_kk_dwmc t2_kk_yhzh t2_kk_khyh t2_kk_yhhh t2_an_bc t2_an_xg");
}

TEST_F(Shell, ATableWithRowsIsOneStopOfTheTabChain)
{
    store_year(QDate::currentDate().year(), {1, 2});
    for (const QString& list : {SK_DW_FILE, FK_DW_FILE})
        write_feather(list, text_table(YH_XX_BT, {"甲|1|行|2", "乙|3|行|4"}));
    write_feather(CP_DW_FILE, text_table({"单位名称"}, {"甲", "乙"}));
    const std::tuple<QPushButton*, QTableView*, QString, QString> pages[] = {
        {w.t0_an_sjlr, w.t1_bgk, "t1_an_bc t1_an_xg", "t1_kk_bz t1_kk_yt"},
        {w.t0_an_yhxx, w.t2_bgk, "qt_tabwidget_tabbar t2_an_xz", "t2_an_dc t2_dx_2"},
        {w.t0_an_rysj, w.t3_bgk, "qt_tabwidget_tabbar t3_kk_lb", "t3_an_sc t3_an_cx"},
        {w.t0_an_zfzb, w.t4_bgk, "qt_tabwidget_tabbar t4_an_dr", "t4_an_dc t4_an_qzb"},
    };
    for (const auto& [tile, table, forward, backward] : pages) {
        open(tile);
        // Tab in a QTableView moves from cell to cell by default, which a table without rows could
        // not reveal.
        ASSERT_GT(table->model()->rowCount(), 0) << table->objectName().toStdString();
        EXPECT_EQ(focus_path(table, Qt::Key_Tab, 2), forward);
        EXPECT_EQ(focus_path(table, Qt::Key_Backtab, 2), backward);
    }
}

TEST_F(Shell, ReturnLeavesAComboBoxAsItReads)
{
    store_template(template_table("支票"));
    open(w.t0_an_sjlr);
    user.type(w.t1_kk_pjmc->lineEdit(), "示");
    EXPECT_EQ(focus_path(w.t1_kk_pjmc, Qt::Key_Return, 1), "t1_kk_cpdw");
    EXPECT_EQ(w.t1_kk_pjmc->currentText(), SAMPLE_TYPE);

    w.t1_kk_pjmc->setEditText("支票"); // as a click on a record does
    // The first Return enters the combo box, the second leaves it. The full name has to stay and
    // not fall back to the SAMPLE_TYPE chosen before.
    EXPECT_EQ(focus_path(w.t1_an_xz, Qt::Key_Return, 2), "t1_kk_pjmc t1_kk_cpdw");
    EXPECT_EQ(w.t1_kk_pjmc->currentText(), "支票");
}

TEST_F(Shell, BackupAndRestoreAskAndTell)
{
    const int year = QDate::currentDate().year();
    const QString archive = ROOT_DIR + "/备份";
    const QString question = question_box("确定要从以下文件恢复数据吗？\n\n" + archive
                                              + "\n\n注意：恢复操作将覆盖当前数据，此操作不可撤销！",
                                          "确认恢复");
    store_year(year, {1, 2});
    user.click(w.t0_an_wh);
    EXPECT_THAT(user.click(w.t0_an_bf), ElementsAre(info_box("数据未备份！")));
    EXPECT_THAT(user.choosing(archive).click(w.t0_an_bf),
                ElementsAre(info_box("数据备份至 " + archive + "！")));
    // /proc takes no new files, so this backup has to fail.
    EXPECT_THAT(user.choosing("/proc/备份").click(w.t0_an_bf), ElementsAre(Begins(error_box("备份失败："))));

    // Bill 3 is saved after the backup, so its presence tells whether a restore has taken place.
    // The click leaves a record selected, which the restore has to drop.
    open(w.t0_an_sjlr);
    enter_bill(user, w, sample_bill(3));
    user.click(w.t1_an_bc);
    user.click_cell(w.t1_bgk, 0);
    open(w.t0_an_wh);
    EXPECT_THAT(user.click(w.t0_an_hf), ElementsAre(info_box("未选择恢复文件！")));
    EXPECT_THAT(user.choosing(archive).click(w.t0_an_hf),
                ElementsAre(question, info_box("已取消恢复操作！")));
    // A single data file is not a backup. The wildcard takes the question, because the text in
    // `question` names the archive path.
    EXPECT_THAT(user.choosing(ZF_ZB_FILE).answering(QMessageBox::Yes).click(w.t0_an_hf),
                ElementsAre(testing::_, Begins(error_box("恢复失败："))));
    EXPECT_THAT(stored_ids(year), ElementsAre(1, 2, 3));
    EXPECT_THAT(user.choosing(archive).answering(QMessageBox::Yes).click(w.t0_an_hf),
                ElementsAre(question, info_box("数据已恢复！")));

    // The page still shows the rows from before, but nothing of them may get back into the files.
    w.zt->setCurrentWidget(w.tab1);
    EXPECT_THAT(shown(w.t1_bgk), ElementsAre("3", "2", "1"));
    EXPECT_THAT(user.click(w.t1_an_xg), ElementsAre(info_box("请先单击选择要修改的行！")));
    // Row 2 holds bill 1. Deleting it from the restored bills 1 and 2 leaves 2; if the page wrote
    // back the rows it shows, 3 would return.
    user.click_cell(w.t1_bgk, 2);
    user.answering(QMessageBox::Yes).click(w.t1_an_sc);
    EXPECT_THAT(stored_ids(year), ElementsAre(2));
    EXPECT_THAT(shown(w.t1_bgk), ElementsAre("2"));
}
