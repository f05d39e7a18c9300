#pragma once

#include "support/table.h"

#include <QRegularExpression>

#include <optional>

/// Fixes the folders and files below for the whole run, and creates the two data folders.
void initialise_settings(const QString& program_directory);

extern const QString& ROOT_DIR;   ///< the program directory
extern const QString& DATA_DIR;   ///< lists, templates and print defaults
extern const QString& DATA_Y_DIR; ///< the year files and the ID counter
extern const QString& FK_DW_FILE; ///< payers
extern const QString& SK_DW_FILE; ///< payees
extern const QString& CP_DW_FILE; ///< drawers
extern const QString& ZF_ZB_FILE; ///< coordinate templates
extern const QString& FONT_FILE;  ///< print fonts
extern const QString& MR_SZ_FILE; ///< print defaults

/// The folder of the bill pictures, below the program directory.
inline const QString PICTURE_FOLDER = "res/tpl_imgs";

/// A bill record.
inline const Schema DATA_BT_SCHEMA = {
    {"ID", ColumnType::Integer},    {"票据名称", ColumnType::Text}, {"出票单位", ColumnType::Text},
    {"日期", ColumnType::Date},     {"金额", ColumnType::Integer},  {"付款单位", ColumnType::Text},
    {"收款单位", ColumnType::Text}, {"用途", ColumnType::Text},     {"备注", ColumnType::Text},
};
inline const QStringList DATA_BT = names_of(DATA_BT_SCHEMA);
/// A record without its ID: the header of an import, and what makes two records duplicates.
inline const QStringList BILL_FIELDS = DATA_BT.mid(1);

/// A row of the payer or the payee list.
inline const QStringList YH_XX_BT = {"单位名称", "银行账号", "开户银行", "银行行号"};
inline const Schema YH_XX_BT_SCHEMA = text_schema(YH_XX_BT);

/// The printable fields other than the amount's digit boxes.
inline const QStringList PJ_BT_NON_MONEY = {
    "出票单位", "日期",     "年",       "月",       "日",       "付款单位", "付款账号", "付款银行",
    "付款行号", "收款单位", "收款账号", "收款银行", "收款行号", "用途",     "备注",     "金额"};
/// The amount's digit boxes, lowest first.
inline const QStringList PJ_BT_MONEY = {"分",   "角",   "元",   "拾",   "佰",   "仟",   "万",
                                        "拾万", "佰万", "仟万", "亿",   "拾亿", "佰亿", "仟亿",
                                        "兆",   "拾兆", "佰兆", "仟兆", "京",   "十京"};
inline const QStringList TEMPLATE_COLUMNS =
    QStringList{"票据名称", "金额栏数", "整体边距"} + PJ_BT_NON_MONEY + PJ_BT_MONEY;

/// A coordinate string: groups of "left,top[,characters per line[,capitals[,unused]]]" joined by "|".
extern const QRegularExpression RE_ZB_FORMAT;

/// The earliest date that the records page can enter, query and import.
inline const QDate EARLIEST_DATE(1000, 1, 1);

extern const QString BUT_STYLE;     ///< the style sheet of every button
extern const QString HTML_TUTORIAL; ///< the tutorial page
extern const QString BBH;           ///< the version
/// Shown by the Help button.
inline const QString CONTACT_NUMBER = "000-0000-0000";

QString year_file(const QString& folder, int year);

/// The years that have a file, ascending.
std::vector<int> get_all_years();

/// Those of them in a range. Only a start means that year alone, and neither bound means all.
std::vector<int> years_in_range(std::optional<int> start_year, std::optional<int> end_year);
QStringList get_data_y_files(std::optional<int> start_year = {}, std::optional<int> end_year = {});

/// Makes a year file without records, unless the year has a file.
void add_data_file(int year);
