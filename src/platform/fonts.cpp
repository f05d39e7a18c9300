#include "platform/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

namespace platform {
namespace {

constexpr char SERIF[] = "Noto Serif CJK SC";
constexpr char SANS[] = "Noto Sans CJK SC";
constexpr char KAI[] = "AR PL UKai CN";
constexpr char LATIN[] = "Liberation Sans";

/// The stand-ins draw their ideographs in an em square that reaches this far above the baseline.
constexpr double IDEOGRAPHIC_ASCENT = 0.88;

/// Asked for a name that is not installed, Qt answers with the name of whatever it took instead.
bool is_installed(const QString& face)
{
    return QFontDatabase().hasFamily(face) || QFontInfo(QFont(face)).family() == face;
}

} // namespace

void prepare_display()
{
#ifndef Q_OS_WIN
    // Not AA_Use96Dpi, which widgets ignore. QT_SCALE_FACTOR still enlarges text and sizes together.
    qputenv("QT_FONT_DPI", "96");
#endif
}

void set_up_fonts()
{
    const std::pair<QString, QStringList> stand_ins[] = {
        {"宋体", {SERIF}},           {"仿宋", {SERIF}},        {"楷体", {KAI, SERIF}}, {"黑体", {SANS}},
        {"Microsoft YaHei", {SANS}}, {"Arial", {LATIN, SANS}}, {LATIN, {SANS}},
    };
    for (const auto& [face, others] : stand_ins)
        QFont::insertSubstitutions(face, others);
#ifndef Q_OS_WIN
    QApplication::setFont(QFont(LATIN, 9));
#endif
}

CellFont font_with_cell_height(const QString& face, int height)
{
    constexpr int MEASURING_SIZE = 2048;
    // For a face that is not there GDI takes 宋体; Qt would take a Latin one.
    QFont font(is_installed(face) || !QFont::substitutes(face).isEmpty() ? face : "宋体");
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setPixelSize(MEASURING_SIZE);

    // In the Windows faces the cell is the em square. The stand-ins ask for much more room between lines.
    const QFontMetricsF metrics(font);
    const bool stands_in = QStringList{SERIF, SANS, KAI}.contains(QFontInfo(font).family());
    const double cell = stands_in ? MEASURING_SIZE : metrics.ascent() + metrics.descent();
    const double ascent = stands_in ? IDEOGRAPHIC_ASCENT : metrics.ascent() / cell;
    font.setPixelSize(std::max(1, qRound(height * MEASURING_SIZE / cell)));
    return {font, height * ascent};
}

} // namespace platform
