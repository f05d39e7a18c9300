#pragma once

#include <QString>

#include <optional>
#include <vector>

/// A number format that changes the digits that a user reads: one that groups thousands, as #,##0.00 does, or
/// pads with zeros, as 00000 does. A code of any other kind, or one that this cannot show as the office
/// program would, makes no DigitFormat.
class DigitFormat {
public:
    static std::optional<DigitFormat> of(const QString& code);
    /// Of the formats that every workbook knows by their number alone.
    static std::optional<DigitFormat> built_in(int id);

    /// What the format shows for a plain decimal text, such as "-1234.5". May be empty.
    QString shown(const QString& decimal) const;

private:
    struct Section {
        QString before; ///< such as a currency sign
        QString after;
        bool has_digits = false;
        bool is_grouped = false;
        bool has_point = false;
        int least_integer_digits = 0;
        int least_decimals = 0;
        int most_decimals = 0;
    };

    static std::optional<Section> section_of(QStringView code);
    static QString shown(const Section& section, const QString& magnitude);

    /// For positive numbers, negative ones and zero; a code of one section has it for all.
    std::vector<Section> _sections;
};
