#pragma once

#include "support/table.h"

#include <QHash>

/// The selected bills of one type, expanded into the fields that their template prints.
struct PrintData {
    /// Texts: a row per bill, and a column per field. A field with several coordinate groups has a column for
    /// each, named "金额_1", "金额_2" and so on.
    Table final_data;
    /// The coordinate group of each of these columns. Under 票据名称 it has the bill type's name instead.
    QHash<QString, QString> final_zb;
    QString pj_name;  ///< the bill type
    int max_cols = 0; ///< the number of digit boxes
    qint64 zbj = 0;   ///< left margin, in hundredths of an inch
    qint64 sbj = 0;   ///< top margin
};

/// `bills` holds the records as the table displays them.
PrintData make_print_data(const Table& bills, const Record& bill_template);

/// A displayed amount spread over the digit columns, from 分 up. "¥" stands before the highest digit, and
/// the column above the `max_cols` boxes takes whatever does not fit them.
QStringList process_money(const QString& amount_str, int max_cols);
