#pragma once

#include "support/workbook.h"

/// Trimmed; null if that leaves nothing or "none".
Value clean_str(const Value& cell);

/// Reads a date separated by "-", "/", "\", "." or 年月日, and ignores what follows a blank. Null if the cell
/// holds no date.
Value clean_date(const Value& cell);

/// Reads yuan into fen when the whole cell is one amount, written plainly or with an exponent. Null if it
/// holds anything else, or an amount that is negative or too large. Digits and points that make no number
/// are an Error.
Value clean_amount(const Value& cell);

struct CleanedBills {
    Table valid;        ///< in the columns of BILL_FIELDS
    QStringList faults; ///< one line for each other row
};
/// The columns of BILL_FIELDS that clean_bills() reads as text.
QStringList bill_text_fields();
/// Whether the sheet has the columns of BILL_FIELDS in their order, whatever others stand between them.
bool has_bill_columns(const Sheet& sheet);
/// A row is valid with a known kind of bill, a date and an amount, and with no field whose formula is yet to
/// be calculated; a fault names the first field that fails, as "第3行：备注无效".
CleanedBills clean_bills(Sheet sheet, const QStringList& bill_types);

struct CleanedBankRows {
    Table rows;
    int unnamed;        ///< rows left out for having no 单位名称
    int with_separator; ///< rows left out for a "|" in a part, which would split it on the records page
    /// Every copy of each row that the workbook holds more than once, as its cells joined by "|".
    QStringList repeated;
};
/// The first field of a bank list entry whose part holds a "|". That joins the parts of a payer or payee, so
/// such a part would split into two on the records page.
std::optional<QString> field_with_separator(const Row& entry);
/// Keeps one copy of each row. If any was repeated the rows come out sorted.
CleanedBankRows clean_bank_rows(const Table& imported);
