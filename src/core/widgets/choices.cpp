/*
 * Supplies the entries of selection boxes: bill types from the template store, the others from a
 * lookup-list file.
 */
#include "core/widgets/choices.h"

#include "core/config.h"
#include "core/store/list_file.h"
#include "core/store/templates.h"
#include "core/widgets/message_boxes.h"

#include <QComboBox>
#include <QFileInfo>

QStringList get_pj_name()
{
    if (!QFileInfo::exists(ZF_ZB_FILE))
        notice(nullptr, "无基础数据，请先设置字符坐标信息！");
    return bill_type_names();
}

void zhk_load(QComboBox* tab_kk, const QStringList& header, const QString& pathfile)
{
    // Without this, addItems would append to the old entries.
    tab_kk->clear();
    tab_kk->addItems(lookup_items(header, pathfile));
}
