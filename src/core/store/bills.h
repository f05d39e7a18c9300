#pragma once

#include "core/store/data_manager.h"

// Saving, modifying, deleting and importing bill records. Each rewrites a year as its file holds it now,
// and leaves the files, the cache and the shown records in agreement.

/// What the user enters for one bill. An empty text is stored as null.
struct Bill {
    QString type;   ///< 票据名称
    QString drawer; ///< 出票单位
    QDate date;
    qint64 fen = 0;
    QString payer; ///< name, account, bank and bank code, joined by "|"
    QString payee;
    QString purpose;
    QString remark;

    static Bill from_record(const Record& record);
    /// In the order of BILL_FIELDS.
    Row fields() const;
    /// Whether the record holds exactly this bill.
    bool is_stored_as(const Record& record) const;
    Table with_id(qint64 id) const;
};

/// Whether a record of the table, other than `exclude_id`, agrees with the bill in every field.
bool _t1_check_duplicate(const Table& records, const Bill& bill, std::optional<qint64> exclude_id = {});

/// Stores the bill under a new ID. False, and nothing done, if it duplicates a stored record.
bool save_bill(DataManager& store, const Bill& bill);

/// Rewrites the one record of `original`, and moves it if its year changes. False, and nothing done, if it
/// stays in its year and would duplicate another record there.
bool modify_bill(DataManager& store, const Table& original, const Bill& bill);

/// Deletes the records from the files as they are now, and gives how many of them were still stored there.
/// Nothing if the store refuses or fails. Here and in modify_bill it is an Error if a record's ID has come to
/// stand for another bill since it was shown, or if the bill has moved to a year that is not shown.
std::optional<int> delete_bills(DataManager& store, const Table& records);

/// Fails with an Error unless the files hold each of the records as it is here, in a year that is shown: the
/// bills are about to be printed, and another running copy may have changed, deleted or moved one of them.
void require_stored_as_shown(DataManager& store, const Table& records);

/// Stores the rows (of BILL_FIELDS) that their year does not hold yet, and returns how many these were.
int import_bills(DataManager& store, const Table& rows);

/// Adds the bill's drawer, payer and payee to the lookup lists.
void remember_parties(const Bill& bill);
