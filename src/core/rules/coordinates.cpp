#include "core/rules/coordinates.h"

#include "core/config.h"
#include "support/error.h"
#include "support/text.h"

#include <cmath>
#include <map>

namespace {

constexpr qint64 MAX_COORDINATE = 100'000'000; // 25 km
constexpr qint64 CAPITALS = 1;

bool is_far_off(const QString& number)
{
    return std::abs(parse_integer(number).value_or(0)) > MAX_COORDINATE;
}

/// Such a text is not computed with, and stays as it was typed.
bool has_far_off_number(QString text)
{
    return std::ranges::any_of(text.replace('|', ',').split(','), is_far_off);
}

/// Groups whose numbers do not read are passed over.
AmountPoints points_in(const QString& column, const QString& text)
{
    AmountPoints points;
    for (const QString& group : text.split('|')) {
        const QStringList parts = group.split(',');
        const auto left = parse_coordinate(parts[0]);
        const auto top = parse_coordinate(parts.value(1));
        const auto flag = parse_integer(parts.value(3, "0"));
        if (left && top && flag)
            points.push_back({column, *left, *top, *flag});
    }
    return points;
}

/// The plain points and then the capitals, each from the lowest on the form upwards.
QString normal_form(AmountPoints points)
{
    std::erase_if(points, [](const AmountPoint& point) { return point.flag != 0 && point.flag != CAPITALS; });
    std::ranges::stable_sort(points, {},
                             [](const AmountPoint& point) { return std::pair(point.flag, -point.top); });
    QStringList groups;
    for (const AmountPoint& point : points)
        groups += QString(point.flag == CAPITALS ? "%1,%2,,1" : "%1,%2").arg(point.left).arg(point.top);
    return groups.join('|');
}

} // namespace

bool is_coordinate_string(const QString& text)
{
    return RE_ZB_FORMAT.match(text).hasMatch();
}

bool asks_for_capitals(const QString& flag)
{
    return parse_integer(flag) == CAPITALS;
}

std::optional<int> parse_box_count(const QString& text)
{
    constexpr qint64 BEYOND_ANY_TEMPLATE = 1000;
    if (!is_ascii_digits(with_ascii_digits(text)))
        return std::nullopt;
    return int(std::min(parse_integer(text).value_or(0), BEYOND_ANY_TEMPLATE));
}

QStringList digit_columns(int box_count)
{
    return PJ_BT_MONEY.mid(0, box_count + 1);
}

std::optional<qint64> parse_coordinate(const QString& text)
{
    if (is_far_off(text))
        throw Error("坐标值 " + text.trimmed() + " 超出范围");
    return parse_integer(text);
}

AmountPoints interpolate_cords_for_group(const AmountPoints& group, int total_count)
{
    const int count = std::min(total_count, PJ_BT_MONEY.size());
    std::map<int, AmountPoint> anchors;
    for (const AmountPoint& point : group) {
        if (const int index = PJ_BT_MONEY.indexOf(point.column); index < count)
            anchors.insert_or_assign(index, point);
    }
    if (anchors.size() < 2)
        return group;

    const auto& [first_index, first] = *anchors.begin();
    const auto& [last_index, last] = *anchors.rbegin();
    const double dx = double(last.left - first.left) / (last_index - first_index);
    const double dy = double(last.top - first.top) / (last_index - first_index);
    AmountPoints boxes;
    for (int i = 0; i < count; ++i) {
        // llrint takes an exact half to the even neighbour.
        AmountPoint box = {PJ_BT_MONEY[i], std::llrint(double(first.left) + dx * (i - first_index)),
                           std::llrint(double(first.top) + dy * (i - first_index)), 0};
        if (const auto picked = anchors.find(i); picked != anchors.end())
            box = picked->second;
        box.flag = group.front().flag;
        boxes.push_back(box);
    }
    return boxes;
}

QStringList complete_digit_boxes(const QStringList& texts, int box_count)
{
    AmountPoints plain, capitals;
    for (int i = 0; i < PJ_BT_MONEY.size(); ++i) {
        if (has_far_off_number(texts[i]))
            continue;
        for (const AmountPoint& point : points_in(PJ_BT_MONEY[i], texts[i]))
            (point.flag == CAPITALS ? capitals : plain).push_back(point);
    }

    std::map<int, AmountPoints> rewritten;
    for (const AmountPoints& group : {plain, capitals}) {
        if (group.size() < 2)
            continue;
        for (const AmountPoint& point : interpolate_cords_for_group(group, box_count + 1)) {
            const int i = PJ_BT_MONEY.indexOf(point.column);
            if (has_far_off_number(texts[i]))
                continue;
            AmountPoints& points = rewritten.try_emplace(i, points_in(point.column, texts[i])).first->second;
            if (std::ranges::find(points, point) == points.end())
                points.push_back(point);
        }
    }

    QStringList result = texts;
    for (const auto& [i, points] : rewritten)
        result[i] = normal_form(points);
    return result;
}
