#include "support/picture.h"

#include "support/atomic_file.h"
#include "support/error.h"

#include <QFileInfo>

#include <Magick++.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <optional>

namespace {

constexpr qint64 MAX_PIXELS = 150'000'000; // an A4 sheet at 1200 dpi
constexpr int JPEG_QUALITY = 95;
constexpr double CM_PER_INCH = 2.54;

void start_library()
{
    [[maybe_unused]] static const bool started = [] {
        MagickLib::ExceptionInfo failure;
        MagickLib::GetExceptionInfo(&failure);
        MagickLib::InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &failure);
        MagickLib::DestroyExceptionInfo(&failure);
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, MAX_PIXELS);
        return true;
    }();
}

/// Left to choose, the library would also run coders that read other files or call other programs.
std::string coder_for_content(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "JPEG";
    if (bytes.startsWith("\x89PNG"))
        return "PNG";
    if (bytes.startsWith("BM"))
        return "BMP";
    throw Error("不是 JPEG、PNG 或 BMP 图片");
}

std::string coder_for_name(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toUpper();
    if (extension == "JPG" || extension == "JPEG")
        return "JPEG";
    if (extension == "PNG" || extension == "BMP")
        return extension.toStdString();
    throw Error("图片的扩展名须为 .jpg、.jpeg、.png 或 .bmp");
}

Magick::Image read_picture(const QByteArray& bytes)
{
    Magick::Image image;
    image.fileName(coder_for_content(bytes) + ':');
    try {
        image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    } catch (const Magick::Warning& warning) {
        // Scanners leave all kinds of harmless flaws, but half a form is of no use.
        if (!image.isValid() || error_text(warning).contains("premature end", Qt::CaseInsensitive))
            throw;
    }
    return image;
}

/// Dots per metre cannot say 300 dpi exactly, and 299.9994 would cost the copy a row of pixels.
double from_metric(double dots_per_cm)
{
    const double dpi = dots_per_cm * CM_PER_INCH;
    return std::abs(dpi - std::round(dpi)) < 0.026 ? std::round(dpi) : dpi;
}

/// Some scanners record their resolution only among the camera tags.
std::optional<Resolution> exif_resolution(Magick::Image& image)
{
    const auto tag = [&](const char* name) {
        const QString fraction = QString::fromStdString(image.attribute(std::string("EXIF:") + name));
        return fraction.section('/', 0, 0).toDouble() / std::max(1.0, fraction.section('/', 1, 1).toDouble());
    };
    constexpr double NO_UNIT = 1, CENTIMETRES = 3;
    const Resolution found = {tag("XResolution"), tag("YResolution")};
    const double unit = tag("ResolutionUnit");
    if (found.x <= 0 || unit == NO_UNIT)
        return std::nullopt;
    return unit == CENTIMETRES ? Resolution{from_metric(found.x), from_metric(found.y)} : found;
}

std::optional<Resolution> recorded_resolution(Magick::Image& image)
{
    const Resolution stored = {image.xResolution(), image.yResolution()};
    // A BMP always has the field, and leaves it 0 to say nothing.
    if (image.resolutionUnits() == Magick::UndefinedResolution || (image.magick() == "BMP" && stored.x == 0))
        return exif_resolution(image);
    if (image.resolutionUnits() == Magick::PixelsPerInchResolution)
        return stored;
    return Resolution{from_metric(stored.x), from_metric(stored.y)};
}

void resample(Magick::Image& image, double recorded_dpi, double wanted_dpi)
{
    if (!(recorded_dpi > 0))
        throw Error("图片记录的分辨率为 0");
    const double width = std::trunc(image.columns() * wanted_dpi / recorded_dpi);
    const double height = std::trunc(image.rows() * wanted_dpi / recorded_dpi);
    if (width < 1 || height < 1 || width * height > MAX_PIXELS)
        throw Error(QString("图片记录的分辨率（%1 DPI）不合理").arg(recorded_dpi));

    Magick::Geometry size{unsigned(width), unsigned(height)};
    size.aspect(true); // exactly this size
    image.resize(size, Magick::LanczosFilter);
}

} // namespace

void rescale_picture(const QString& source, const QString& target, Resolution resolution)
{
    start_library();
    Magick::Image image = read_picture(read_file(source));
    const std::string coder = coder_for_name(target);
    const Resolution recorded = recorded_resolution(image).value_or(resolution);

    // Full colour first: a black-and-white scan must be free to take greys, or its thin lines vanish.
    image.quiet(true);
    image.type(image.matte() && coder != "JPEG" ? Magick::TrueColorMatteType : Magick::TrueColorType);
    image.depth(8);
    if (recorded != resolution)
        resample(image, recorded.x, resolution.x);

    image.strip(); // the tags would still claim the old resolution
    image.resolutionUnits(Magick::PixelsPerInchResolution);
    image.density(Magick::Geometry(unsigned(resolution.x), unsigned(resolution.y)));
    if (coder == "JPEG")
        image.quality(JPEG_QUALITY);
    Magick::Blob encoded;
    image.write(&encoded, coder);
    write_atomically(
        target, QByteArray::fromRawData(static_cast<const char*>(encoded.data()), int(encoded.length())));
}

QImage decode_picture(const QString& path)
{
    QByteArray bytes = read_file(path);
    cv::Mat pixels;
    if (!bytes.isEmpty())
        pixels = cv::imdecode(cv::Mat(1, bytes.size(), CV_8U, bytes.data()), cv::IMREAD_UNCHANGED);
    if (pixels.empty())
        throw Error("无法加载图片");

    if (pixels.depth() == CV_16U)
        pixels.convertTo(pixels, CV_8U, 1.0 / 257);
    const int channels = pixels.channels();
    cv::cvtColor(pixels, pixels,
                 channels == 3   ? cv::COLOR_BGR2RGB
                 : channels == 1 ? cv::COLOR_GRAY2RGB
                                 : cv::COLOR_BGRA2RGBA);
    const auto format = pixels.channels() == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888;
    return QImage(pixels.data, pixels.cols, pixels.rows, int(pixels.step), format).copy();
}
