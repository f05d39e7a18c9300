#pragma once

#include <QStringList>

#include <optional>
#include <vector>

// Positions on a form, in hundredths of an inch from its top-left corner.

/// Whether the whole text is one or more coordinate groups.
bool is_coordinate_string(const QString& text);

/// Whether the fourth item of a coordinate group asks for capitals. It is read as the numbers before it are.
bool asks_for_capitals(const QString& flag);

/// The number of digit boxes in a text of nothing but digits. Counts beyond any template come out the same.
std::optional<int> parse_box_count(const QString& text);

/// The digit columns that a form with this many boxes needs: its boxes, and one above them for the "¥" and
/// any digits that do not fit.
QStringList digit_columns(int box_count);

/// One number of a coordinate group; nothing if it is no whole number. One that passes the format but lies
/// miles off any paper is an Error.
std::optional<qint64> parse_coordinate(const QString& text);

/// Where one digit box is.
struct AmountPoint {
    QString column; ///< one of PJ_BT_MONEY
    qint64 left;
    qint64 top;
    qint64 flag; ///< 1 prints the digit as a capital

    bool operator==(const AmountPoint&) const = default;
};
using AmountPoints = std::vector<AmountPoint>;

/// Gives each of the lowest `total_count` digit columns a point: its own if it has one, else its place on
/// the line through the lowest and the highest that have. With fewer than two such columns nothing changes.
AmountPoints interpolate_cords_for_group(const AmountPoints& group, int total_count);

/// Takes the texts of all digit columns and returns them with the boxes that were not picked filled in,
/// for the plain points and for the capitals apart.
QStringList complete_digit_boxes(const QStringList& texts, int box_count);
