/*
 * Checks the rescaling of pictures against files that Pillow writes, so that the input does not
 * come from the code under test. The tests cover the size and resolution that result, the survival
 * of thin lines, and failures, which must leave the target file as it was. Each runs in a program
 * directory of its own, so the bare file names do not clash.
 */
#include "harness/checks.h"
#include "harness/size_limit.h"
#include "support/picture.h"

namespace {

using Picture = InDirectory;
constexpr Resolution WANTED = {100, 100};

} // namespace

TEST_F(Picture, IsRescaledByTheResolutionThatItRecords)
{
    struct Case {
        QString name, mode, options;
        QSize size;
    };
    // Every source is 1200 by 600 and is brought to 100 dots per inch: at 300 the width becomes
    // 1200 * 100 / 300 = 400. With 200 across and 100 down, the 200 scales both sides, giving 600
    // by 300. A resolution that is absent or zero leaves the size alone.
    const Case cases[] = {
        {"彩色.jpg", "RGB", "dpi=(300, 300)", {400, 200}},
        {"灰度.JPEG", "L", "dpi=(600, 600)", {200, 100}},
        {"印刷.jpg", "CMYK", "dpi=(200, 100)", {600, 300}},
        {"比例.jpg", "RGB", "", {1200, 600}},
        {"标签.jpg", "RGB", "exif=exif", {400, 200}},
        {"透明.png", "RGBA", "dpi=(150, 150)", {800, 400}},
        {"灰透.png", "LA", "dpi=(96, 96)", {1250, 625}},
        {"未记.png", "P", "", {1200, 600}},
        {"深度.png", "I;16", "dpi=(100, 100)", {1200, 600}},
        {"位图.bmp", "RGB", "dpi=(300, 300)", {400, 200}},
        {"黑白.bmp", "1", "dpi=(0, 0)", {1200, 600}},
        {"透明.bmp", "RGBA", "dpi=(200, 200)", {600, 300}},
    };
    QString script =
        "from PIL import Image\nexif = Image.Exif(); exif.update({282: 300, 283: 300, 296: 2})\n";
    QStringList names;
    for (const Case& test : cases) {
        // Pillow reaches `I;16` by way of grey, hence the step in between.
        script +=
            QString("Image.new('RGB', (1200, 600), (250, 10, 10)).convert('L' if '%2' == 'I;16' else 'RGB')"
                    ".convert('%2').save('%1', %3)\n")
                .arg(test.name, test.mode, test.options);
        names += test.name;
    }
    run_python(script);

    for (const Case& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        // Source and target are the same file, so the picture must be read before it is replaced.
        rescale_picture(test.name, test.name, WANTED);
        const QImage stored = decode_picture(test.name);
        EXPECT_EQ(stored.size(), test.size);
        const QColor colour = stored.pixelColor(10, 10);
        EXPECT_EQ(colour.alpha(), 255);
        // Grey and black-and-white modes have lost the red. The bounds leave room around 250, 10,
        // 10 for JPEG loss and the way through CMYK.
        if (test.mode.startsWith("RGB") || test.mode == "CMYK") {
            EXPECT_TRUE(colour.red() > 230 && colour.blue() < 30) << colour.name().toStdString();
        }
    }
    // The set prints as a lone 100 only if every file records that in both directions. Rounding is
    // needed where a format stores whole dots per metre: 3937 is 99.9998 per inch.
    EXPECT_EQ(
        run_python("import sys; from PIL import Image\n"
                   "print(*{round(dpi) for name in sys.argv[1:] for dpi in Image.open(name).info['dpi']})",
                   names),
        "100");
}

TEST_F(Picture, HairlinesOfABlackAndWhiteScanSurvive)
{
    // Lines one pixel wide stand 49 apart and the picture shrinks six times. As 49 is one more
    // than a multiple of six, they fall on every position within a group of six, so merely
    // skipping columns would lose most of them.
    run_python(R"(
from PIL import Image, ImageDraw
scan = Image.new("1", (3000, 60), 1)
for line in range(60): ImageDraw.Draw(scan).line([(25 + 49 * line, 0), (25 + 49 * line, 60)], 0)
scan.save("scan.png", dpi=(600, 600)))");
    rescale_picture("scan.png", "small.png", WANTED);
    const QImage small = decode_picture("small.png");
    // A black pixel averaged with five white ones gives about 212, well under 240.
    const auto is_dark = [&](int x) { return qGray(small.pixel(x, 5)) < 240; };
    int found = 0;
    // Counts steps from light to dark, so a line spread over two neighbouring pixels counts once.
    for (int x = 1; x < small.width(); ++x)
        found += is_dark(x) && !is_dark(x - 1) ? 1 : 0;
    EXPECT_EQ(found, 60);
}

TEST_F(Picture, AnUnusableOneLeavesTheStoredPicture)
{
    // Unusable are a file cut in half, one with four header bytes zeroed, plain text, and a
    // picture that would grow to 3000 * 100 / 2 = 150000 pixels a side.
    run_python(R"(
from PIL import Image
Image.effect_noise((400, 400), 50).save("good.jpg", dpi=(300, 300))
data = open("good.jpg", "rb").read()
open("half.jpg", "wb").write(data[:len(data) // 2])
open("zero.jpg", "wb").write(data[:14] + bytes(4) + data[18:])
open("script.jpg", "w").write("push graphic-context")
Image.new("L", (3000, 3000)).save("huge.png", dpi=(2, 2)))");
    write_file("stored.jpg", "old");
    for (const QString name : {"half.jpg", "zero.jpg", "script.jpg", "huge.png", "missing.jpg"})
        EXPECT_ANY_THROW(rescale_picture(name, "stored.jpg", WANTED)) << name.toStdString();
    {
        // The source is sound here, so the failure comes from writing. The block ends the limit
        // before the checks that follow.
        const FileSizeLimit limit(100);
        EXPECT_THROW(rescale_picture("good.jpg", "stored.jpg", WANTED), Error);
    }
    // Holds after all the failures above, so the target may be replaced only once the new picture
    // is complete.
    EXPECT_EQ(read_file("stored.jpg"), "old");
    EXPECT_EQ(failure_of([] { decode_picture("script.jpg"); }), "无法加载图片");
}
