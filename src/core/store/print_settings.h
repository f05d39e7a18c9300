#pragma once

#include <QStringList>

#include <optional>

struct PrintDefaults {
    QString printer;
    QString font = "宋体";
    qint64 font_size = 16; ///< character height in hundredths of an inch
    QString orientation = "横向";
};

/// Nothing if none are stored.
std::optional<PrintDefaults> read_print_defaults();
void write_print_defaults(const PrintDefaults& defaults);

/// The print font list. A list that is missing or empty is seeded with the four usual faces.
QStringList print_fonts();
/// Says whether the name was new.
bool add_print_font(const QString& face);
