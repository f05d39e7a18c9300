#pragma once

#include <QStringList>

class QComboBox;

/// The bill types in pinyin order. While there is no template store, every call tells the user so.
QStringList get_pj_name();

/// Fills a combo box from a lookup list, creating the list if it is missing.
void zhk_load(QComboBox* tab_kk, const QStringList& header, const QString& pathfile);
