#pragma once

#include "platform/fonts.h"

#include <QPageSize>
#include <QPrinterInfo>

#include <optional>
#include <vector>

class QPagedPaintDevice;

/// Printing, in GDI's terms: lengths are device dots, and the origin is the top-left corner of the printable
/// area. Failures are std::runtime_error with a UTF-8 text.
namespace platform {

/// The system's printers. Off Windows the last is "PDF", which writes each document as a new file into
/// printed/ in the working directory.
QStringList printer_names();
std::optional<QString> default_printer_name();

enum class Orientation { Portrait, Landscape };

class Printer {
public:
    /// Fails if there is no printer of that name.
    explicit Printer(const QString& name);

    /// Dots per inch.
    int resolution() const { return _resolution; }

    /// Stays set for this printer, and holds for the documents started from now on.
    void set_orientation(Orientation orientation);
    Orientation orientation() const;

private:
    friend class PrintDocument;

    QString _name;
    QPrinterInfo _info; ///< null for "PDF"
    int _resolution = 0;
};

/// One print job. Nothing reaches the printer before end(), so a document that is dropped prints nothing.
class PrintDocument {
public:
    PrintDocument(Printer printer, QString title);

    /// `height` is that of the character cell; 0 gives a default size.
    CellFont create_font(const QString& face, int height) const;
    static int text_width(const CellFont& font, const QString& text);

    void start_page();
    /// Draws one line with the top-left corner of its cell at (x, y).
    void text_out(const CellFont& font, int x, int y, const QString& text);

    /// Hands the job over. Fails if the printer's queue does not take it.
    void end();

private:
    struct Text {
        QFont font;
        QPointF baseline_start;
        QString text;
    };

    void paint(QPagedPaintDevice& device, const QTransform& placement) const;
    QByteArray to_pdf(const QPageSize& paper, Orientation orientation, const QTransform& placement) const;
    void write_pdf_file() const;
    void send_to_queue() const;

    Printer _printer;
    Orientation _orientation;
    QString _title;
    std::vector<std::vector<Text>> _pages;
};

} // namespace platform
