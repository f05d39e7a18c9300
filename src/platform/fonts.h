#pragma once

#include <QFont>

namespace platform {

/// Call before the application object exists. The forms' fixed sizes were made for 96 dpi.
void prepare_display();

/// Call once it exists. Lets installed faces stand in for the Windows faces that are missing, and makes the
/// default font the 9 points that it is on Windows.
void set_up_fonts();

/// A font asked for with the height 0 gets a cell of this many to the inch: 12 points.
constexpr int DEFAULT_CELLS_PER_INCH = 6;

/// A font sized as GDI sizes it: by the height of its character cell.
struct CellFont {
    QFont font;
    double baseline; ///< below the top of the cell
};
CellFont font_with_cell_height(const QString& face, int height);

} // namespace platform
