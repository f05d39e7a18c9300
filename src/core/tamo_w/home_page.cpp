#include "core/tamo_w/tamo_w.h"

#include "core/config.h"
#include "core/store/b_r.h"
#include "core/store/replacement.h"
#include "core/widgets/message_boxes.h"
#include "platform/files.h"

#include <QFileDialog>

void MyTamo::dj_t0_sjlr()
{
    if (!t1_data_manager || t1_data_manager->current_df.empty())
        preload_t1_data();
    open_page(tab1, "数据录入");
    t1_bgk_load();
    t1_zhk_load();
    dj_t1_xz();
}

void MyTamo::dj_t0_yhxx()
{
    open_page(tab2, "银行信息");
    t2_bgk_load();
}

void MyTamo::dj_t0_rysj()
{
    open_page(tab3, "冗余数据");
    t3_bgk_load();
}

void MyTamo::dj_t0_zfzb()
{
    open_page(tab4, "字符坐标");
    t4_bgk_load();
}

void MyTamo::dj_t0_czjc()
{
    t5_kk->setHtml(HTML_TUTORIAL);
    open_page(tab5, "操作教程");
}

void MyTamo::dj_t0_wf()
{
    for (QPushButton* button : {t0_an_bf, t0_an_hf})
        button->setVisible(button->isHidden());
}

void MyTamo::dj_t0_bf()
{
    const QString proposal =
        platform::backup_folder() + "备份数据" + QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
    const QString path = QFileDialog::getSaveFileName(this, "备份文件", proposal);
    if (path.isEmpty())
        return notice(this, "数据未备份！");

    guarded(this, "备份失败：", [&] {
        BackupRestore::backup(BACKUP_ITEMS, path);
        notice(this, "数据备份至 " + path + "！");
    });
}

void MyTamo::dj_t0_hf()
{
    const QString path = QFileDialog::getOpenFileName(this, "选择恢复文件", {},
                                                      platform::file_dialog_filter("Zip Files (*.zip *.*)"));
    if (path.isEmpty())
        return notice(this, "未选择恢复文件！");
    if (!confirm(this, QMessageBox::Question, "确认恢复",
                 "确定要从以下文件恢复数据吗？\n\n" + path
                     + "\n\n注意：恢复操作将覆盖当前数据，此操作不可撤销！"))
        return notice(this, "已取消恢复操作！");

    const bool restored = guarded(this, "恢复失败：", [&] { return BackupRestore::restore(path); });
    if (Replacement::is_interrupted(ROOT_DIR)) {
        // Whatever was entered from now on would go when the next start puts the old data back.
        report_failure(this, "原有数据未能放回原处，程序将退出。再次启动时会将其放回。");
        close();
        return;
    }
    // The IDs of records that the restore took away will be given out again, to other bills.
    if (restored)
        t1_current_editing_row_data.clear();
    if (t1_data_manager)
        guarded(this, {}, [&] { t1_data_manager->reload_all(); });
    if (restored)
        notice(this, "数据已恢复！");
}
