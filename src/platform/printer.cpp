/*
 * Collects positioned text page by page and turns it into a print job or a PDF file. A Printer
 * settles the resolution that coordinates and font heights are counted in, and orientations are
 * remembered by printer name for the whole process. A PrintDocument takes start_page before the
 * first text_out and draws nothing until end, which picks the output by whether the printer is an
 * installed one. Both ways go through paint, and failures are thrown as std::runtime_error.
 */
#include "platform/printer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <stdexcept>

#ifndef Q_OS_WIN
#include <cups/cups.h>
#endif

namespace platform {
namespace {

#ifdef Q_OS_WIN
constexpr bool HAS_PDF_PRINTER = false;
#else
constexpr bool HAS_PDF_PRINTER = true;
#endif

constexpr char PDF_PRINTER[] = "PDF";
constexpr char PDF_FOLDER[] = "printed";
constexpr int PDF_RESOLUTION = 600;
constexpr int MAX_COORDINATE = 1 << 27; // as far as GDI reaches

[[noreturn]] void fail(const QString& reason)
{
    throw std::runtime_error(reason.toStdString());
}

QHash<QString, Orientation>& orientations()
{
    static QHash<QString, Orientation> by_printer;
    return by_printer;
}

QPageLayout::Orientation page_orientation(Orientation orientation)
{
    return orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

/// Qt would start a new line, or drop the character and join two words.
QString on_one_line(QString text)
{
    // \R takes a carriage return and line feed as one break, so the pair becomes a single space.
    // Measuring and drawing both come through here, which keeps text_width true to what is
    // printed.
    static const QRegularExpression breaks(R"(\R|\t)");
    return text.replace(breaks, " ");
}

} // namespace

QStringList printer_names()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    if (HAS_PDF_PRINTER && !names.contains(PDF_PRINTER))
        names += PDF_PRINTER;
    return names;
}

std::optional<QString> default_printer_name()
{
    if (const QString name = QPrinterInfo::defaultPrinterName(); !name.isEmpty())
        return name;
    return HAS_PDF_PRINTER ? std::optional<QString>(PDF_PRINTER) : std::nullopt;
}

Printer::Printer(const QString& name) : _name(name)
{
    if (QPrinterInfo::availablePrinterNames().contains(name))
        _info = QPrinterInfo::printerInfo(name);
    // An installed printer comes first, even one that is itself called "PDF". For the built-in one
    // _info stays null, which is how end knows to write a file.
    if (!_info.isNull())
        _resolution = QPrinter(_info, QPrinter::HighResolution).resolution();
    else if (HAS_PDF_PRINTER && name == PDF_PRINTER)
        _resolution = PDF_RESOLUTION;
    else
        fail("找不到打印机“" + name + "”");
}

void Printer::set_orientation(Orientation orientation)
{
    orientations()[_name] = orientation;
}

Orientation Printer::orientation() const
{
    return orientations().value(_name, Orientation::Portrait);
}

// The orientation is fixed here, so a later set_orientation affects only documents made after it.
// It is read from the member because the parameter has been moved from.
PrintDocument::PrintDocument(Printer printer, QString title)
    : _printer(std::move(printer)), _orientation(_printer.orientation()), _title(std::move(title))
{
}

CellFont PrintDocument::create_font(const QString& face, int height) const
{
    // At 600 dots to the inch, a height of 0 or less becomes 600 / 6 = 100 dots.
    return font_with_cell_height(face, height > 0 ? height : _printer.resolution() / DEFAULT_CELLS_PER_INCH);
}

int PrintDocument::text_width(const CellFont& font, const QString& text)
{
    return qRound(QFontMetricsF(font.font).horizontalAdvance(on_one_line(text)));
}

void PrintDocument::start_page()
{
    _pages.emplace_back();
}

void PrintDocument::text_out(const CellFont& font, int x, int y, const QString& text)
{
    // Widened first, because the absolute value of the smallest int does not fit in an int.
    if (std::abs(qint64(x)) > MAX_COORDINATE || std::abs(qint64(y)) > MAX_COORDINATE)
        fail(QString("位置 (%1, %2) 超出打印机的范围").arg(x).arg(y));
    // Callers give the top of the character cell, but QPainter wants the baseline: y = 100 with a
    // baseline of 88 is drawn at 188.
    _pages.at(_pages.size() - 1).push_back({font.font, {double(x), y + font.baseline}, on_one_line(text)});
}

void PrintDocument::end()
{
    if (_printer._info.isNull())
        write_pdf_file();
    else
        send_to_queue();
}

void PrintDocument::paint(QPagedPaintDevice& device, const QTransform& placement) const
{
    QPainter painter;
    if (!painter.begin(&device))
        fail("无法开始打印文档");
    painter.setTransform(placement);
    for (const auto& page : _pages) {
        // The device already stands on its first page when painting begins, so a new one is asked
        // for only before the later pages.
        if (&page != &_pages.front() && !device.newPage()) {
            if (auto* printer = dynamic_cast<QPrinter*>(&device))
                printer->abort();
            fail("无法开始新的一页");
        }
        for (const Text& item : page) {
            painter.setFont(item.font);
            painter.drawText(item.baseline_start, item.text);
        }
    }
    if (!painter.end())
        fail("无法结束打印文档");
}

QByteArray PrintDocument::to_pdf(const QPageSize& paper, Orientation orientation,
                                 const QTransform& placement) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(_title);
    writer.setResolution(_printer.resolution());
    // Without margins the origin is the corner of the sheet, and any offset has to come from the
    // placement.
    writer.setPageLayout(QPageLayout(paper, page_orientation(orientation), QMarginsF()));
    paint(writer, placement);
    return buffer.data();
}

void PrintDocument::write_pdf_file() const
{
    // Drawn in memory first, so that a failure in painting leaves no file behind.
    const QByteArray pdf = to_pdf(QPageSize(QPageSize::A4), _orientation, {});
    QDir().mkpath(PDF_FOLDER);
    const QString stem =
        QDir(PDF_FOLDER).filePath(_title + QDateTime::currentDateTime().toString("_yyyyMMdd_HHmmss"));
    QFile file(stem + ".pdf");
    // Tries x.pdf, then x_2.pdf, x_3.pdf and so on.
    for (int copy = 2; file.exists(); ++copy)
        file.setFileName(stem + '_' + QString::number(copy) + ".pdf");

    // NewOnly makes the open fail if the name was taken since the check. Unbuffered lets write
    // itself report a full disk.
    const bool created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!created || file.write(pdf) != pdf.size()) {
        // The reason is fetched before remove can replace it. Only a file created here is removed,
        // not one that was already there.
        const QString reason = file.errorString();
        if (created)
            file.remove();
        fail("无法写入 " + file.fileName() + "：" + reason);
    }
}

#ifdef Q_OS_WIN

void PrintDocument::send_to_queue() const
{
    QPrinter device(_printer._info, QPrinter::HighResolution);
    device.setDocName(_title);
    device.setPageOrientation(page_orientation(_orientation));
    device.setPageMargins(device.pageLayout().minimumMargins(), device.pageLayout().units());
    paint(device, {});
    if (device.printerState() == QPrinter::Error || device.printerState() == QPrinter::Aborted)
        fail("打印机“" + _printer._name + "”未接受打印任务");
}

#else

// Qt never looks at what CUPS answers, so the job is drawn by Qt but handed over here.
void PrintDocument::send_to_queue() const
{
    const QPrinter device(_printer._info, QPrinter::HighResolution);
    QPageLayout layout = device.pageLayout();
    layout.setUnits(QPageLayout::Inch);
    const QPageSize paper = layout.pageSize();
    // Inches times dots per inch: a margin of 0.25 at 600 becomes 150 dots.
    const QMarginsF margins = layout.minimumMargins() * _printer.resolution();

    // Drivers differ in which way they turn a landscape page, and with that in where its printable area
    // starts. Turned here, a quarter counter-clockwise, it lies the same on all of them.
    QTransform placement;
    // Sends (x, y) to (left + y, height - bottom - x), so that lines run up the sheet. With
    // margins of 150 and a height of 6600, (100, 200) lands on (350, 6350).
    if (_orientation == Orientation::Landscape)
        placement
            .translate(margins.left(), paper.sizePixels(_printer.resolution()).height() - margins.bottom())
            .rotate(-90);
    else
        placement.translate(margins.left(), margins.top());
    // Portrait even for a landscape document, since the placement has already turned the contents.
    const QByteArray pdf = to_pdf(paper, Orientation::Portrait, placement);

    const QByteArray queue = _printer._name.section('/', 0, 0).toUtf8(); // without the name of an instance
    const QByteArray title = _title.toUtf8();
    int count = 0;
    cups_option_t* options = nullptr;
    count = cupsAddOption("media", qUtf8Printable(paper.key()), count, &options);
    // The placement already allows for the margins, and scaling to fit would shift and shrink the
    // text.
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("sides", "one-sided", count, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, title, count, options);
    cupsFreeOptions(count, options);

    // Stops at the first step that fails, so the last CUPS error belongs to that step. The final
    // comparison accepts the IPP success codes up to the conflicting one.
    const bool taken =
        job != 0
        && cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, title, CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE
        && cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf, size_t(pdf.size())) == HTTP_STATUS_CONTINUE
        && cupsFinishDocument(CUPS_HTTP_DEFAULT, queue) <= IPP_STATUS_OK_CONFLICTING;
    if (!taken) {
        // Copied before cancelling, which sets the last error anew. A job that was created but not
        // completed is cancelled so that it does not linger in the queue.
        const QString reason = cupsLastErrorString();
        if (job != 0)
            cupsCancelJob(queue, job);
        fail("打印机“" + _printer._name + "”未接受打印任务：" + reason);
    }
}

#endif

} // namespace platform
