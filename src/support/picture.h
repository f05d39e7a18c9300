#pragma once

#include <QImage>
#include <QString>

struct Resolution {
    double x; ///< dots per inch
    double y;

    bool operator==(const Resolution&) const = default;
};

/// Writes a copy of a JPEG, PNG or BMP picture that has and records the given resolution, in the format that
/// the target's extension names. A picture that records no resolution keeps its size. The target is replaced
/// atomically, and may be the source itself.
void rescale_picture(const QString& source, const QString& target, Resolution resolution);

/// Decodes a picture file to 8-bit RGB or RGBA.
QImage decode_picture(const QString& path);
