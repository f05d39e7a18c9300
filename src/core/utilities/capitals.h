#pragma once

#include <QString>

// Chinese capital numerals, as bank forms want them. In capitals "⊗" takes the place of "¥".

// What z_je and z_date give instead of a result. Any other bad input is an Error.
inline const QString NEGATIVE_AMOUNT = "金额必须为非负数！";
inline const QString MALFORMED_AMOUNT = "金额格式不正确，只能包含数字、逗号和小数点！";
inline const QString INVALID_DATE = "无效日期";

/// An amount in yuan, of up to 24 digits: "1,000.50" gives 壹仟元零伍角整.
QString z_je(const QString& num_str);

/// A year, a month or a day: "2024" gives 贰零贰肆, "10" gives 零壹拾.
QString z_date(const QString& date);

/// A whole number below 10^16, with its place units: "105" gives 壹佰零伍.
QString z_cn(const QString& num_str);

/// The one character of a digit box.
QString z_1_cn(const QString& num_str);

/// The digits that do not fit into `max_cols` digit boxes: "¥12" above 6 boxes gives ⊗壹拾贰万.
QString z_money_overflow(const QString& val_str, int max_cols);

/// The text without "¥", "," and ".".
QString without_amount_marks(QString text);
