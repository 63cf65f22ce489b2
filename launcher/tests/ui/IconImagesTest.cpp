// Icon images as QImages, the system's icon extraction and the header icon control.

#include "IconImages.h"

#include "../support/IconFixtures.h"
#include "../support/RunTool.h"
#include "MyPickIconImage.h"
#include "support/MyIcons.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace lumora;
using namespace lumora::test;

namespace {

// Wraps raw bytes as an icon-kind image, copying them into the byte vector the image type takes.
TMyIconImage Image(const std::string& bitmap) {
    return TMyIconImage(TIconKind::Icon, std::vector<std::uint8_t>(bitmap.begin(), bitmap.end()));
}

// Recomputes from PixelSeed the pixel that MakeBitmap encodes at (x, y), so no reference images
// are stored. Depths up to 8 use a palette entry chosen by seed mod 2^bits, so 4 bits takes seed %
// 16; deeper images derive each channel from the seed. With alpha, 32 bits uses (seed | 1) & 0xFF,
// which is odd and so never fully transparent. Only images without that alpha let the mask turn
// pixels into transparent black.
QRgb ExpectedPixel(int x, int y, int bits, bool withMask, bool withAlpha) {
    const unsigned seed = PixelSeed(x, y);
    QRgb colour = 0;
    int alpha = 255;
    if (bits <= 8) {
        colour = PaletteColour(seed % (1u << bits));
    } else {
        // qRgb fills the alpha byte; masking it off lets the alpha chosen here take its place.
        colour = qRgb((seed * 3) & 0xFF, (seed * 2) & 0xFF, seed & 0xFF) & 0xFFFFFF;
        if (bits == 32 && withAlpha)
            alpha = static_cast<int>((seed | 1) & 0xFF);
    }
    if (!(bits == 32 && withAlpha) && withMask && MaskBit(x, y))
        return qRgba(0, 0, 0, 0);
    return (colour & 0xFFFFFF) | (static_cast<QRgb>(alpha) << 24);
}

void WriteBytes(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One file holding a 16-pixel 4-bit, a 32-pixel 8-bit and a 48-pixel 32-bit image. Later tests
// expect a request for 32 to pick the 8-bit image and 16 the 4-bit one.
std::string ThreeSizes() {
    return MakeIcoFile({IconEntry(16, 4), IconEntry(32, 8), IconEntry(48, 32)});
}

// Icon images that differ in their pixels compare by alpha, and by colour where visible.
bool SameVisiblePixels(const QImage& a, const QImage& b, QString* where) {
    // Alpha must always agree, but colour is compared only where alpha is non-zero, since a fully
    // transparent pixel's colour cannot be seen. The first difference is written to where, with
    // pixels as eight hex digits.
    if (a.size() != b.size()) {
        *where = QStringLiteral("size %1x%2 against %3x%4")
                     .arg(a.width())
                     .arg(a.height())
                     .arg(b.width())
                     .arg(b.height());
        return false;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAlpha(p) != qAlpha(q) || (qAlpha(p) != 0 && (p & 0xFFFFFF) != (q & 0xFFFFFF))) {
                *where = QStringLiteral("pixel %1,%2: %3 against %4")
                             .arg(x)
                             .arg(y)
                             .arg(p, 8, 16)
                             .arg(q, 8, 16);
                return false;
            }
        }
    return true;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills a table whose rows run the
// slot of the same name, which reads them back with QFETCH.
class IconImagesTest : public QObject {
    Q_OBJECT

  private slots:
    // Five depths with and without a mask give ten rows; the alpha row exists only for 32 bits.
    void convertsBitmaps_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("withMask");
        QTest::addColumn<bool>("withAlpha");
        for (int bits : {1, 4, 8, 24, 32}) {
            QTest::addRow("%d bits with mask", bits) << bits << true << false;
            QTest::addRow("%d bits without mask", bits) << bits << false << false;
        }
        QTest::addRow("32 bits with alpha") << 32 << true << true;
    }

    void convertsBitmaps() {
        QFETCH(int, bits);
        QFETCH(bool, withMask);
        QFETCH(bool, withAlpha);
        const int width = 19; // rows of odd length exercise the row padding
        const int height = 13;
        // Every pixel is compared, so a row-padding slip anywhere in the image shows up.
        const QImage image =
            IconImageToQImage(Image(MakeBitmap(width, height, bits, withMask, withAlpha)));
        QCOMPARE(image.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(image.pixel(x, y), ExpectedPixel(x, y, bits, withMask, withAlpha));
    }

    // Each row starts from a valid 16 x 16 8-bit bitmap and overwrites one 32-bit field. The
    // fields are header size at offset 0, width at 4, height at 8, the depth word at 12 (7 bits
    // per pixel in its upper half) and compression at 16. 0xFFFFFFF0 reads as -16 when taken as
    // signed.
    void refusesUnusableBitmaps_data() {
        QTest::addColumn<QByteArray>("bitmap");
        std::string bitmap = MakeBitmap(16, 16, 8);
        auto variant = [&](std::size_t at, std::uint32_t value) {
            std::string changed = bitmap;
            Patch32(changed, at, value);
            return QByteArray(changed.data(), static_cast<qsizetype>(changed.size()));
        };
        QTest::addRow("huge width") << variant(4, 100000);
        QTest::addRow("negative width") << variant(4, 0xFFFFFFF0u);
        QTest::addRow("zero height") << variant(8, 0);
        QTest::addRow("compressed") << variant(16, 1);
        QTest::addRow("header size beyond the data") << variant(0, 100000);
        QTest::addRow("unknown depth") << variant(12, 1 | (7u << 16));
        // Keeps the 40-byte header and the 1024-byte palette of 256 four-byte entries, but only
        // 100 bytes of the pixel rows.
        const std::string cut = bitmap.substr(0, 40 + 1024 + 100);
        QTest::addRow("colour bits cut off")
            << QByteArray(cut.data(), static_cast<qsizetype>(cut.size()));
        const std::string png = MakePngHead(16, 16, 8, 6); // no image data
        QTest::addRow("broken PNG") << QByteArray(png.data(), static_cast<qsizetype>(png.size()));
        // A header alone that claims 30000 x 30000 pixels must also give a null image.
        const std::string bigPng = MakePngHead(30000, 30000, 8, 6);
        QTest::addRow("huge PNG") << QByteArray(bigPng.data(),
                                                static_cast<qsizetype>(bigPng.size()));
    }

    void refusesUnusableBitmaps() {
        QFETCH(QByteArray, bitmap);
        const TMyIconImage image =
            Image(std::string(bitmap.constData(), static_cast<std::size_t>(bitmap.size())));
        QVERIFY(IconImageToQImage(image).isNull());
    }

    void convertsPngImages() {
        // A half-transparent fill with one opaque red pixel checks that colour and alpha both
        // survive the PNG round trip exactly.
        QImage source(24, 24, QImage::Format_ARGB32);
        source.fill(qRgba(10, 200, 30, 128));
        source.setPixel(3, 4, qRgba(255, 0, 0, 255));
        QByteArray png;
        {
            // The inner scope ends the buffer before the bytes in png are read.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(source.save(&buffer, "PNG"));
        }
        const TMyIconImage image = Image(std::string(png.constData(), png.size()));
        QVERIFY(image.IsPng());
        QCOMPARE(image.BitsPerPixel(), 32);
        const QImage converted = IconImageToQImage(image);
        QCOMPARE(converted.size(), QSize(24, 24));
        QCOMPARE(converted.pixel(3, 4), qRgba(255, 0, 0, 255));
        QCOMPARE(converted.pixel(0, 0), qRgba(10, 200, 30, 128));
    }

    // Every image of the icon files of nsis-common, against icotool's extraction.
    void agreesWithIcotoolOnRealIcons() {
        const std::filesystem::path icons = "/usr/share/nsis/Contrib/Graphics/Icons";
        // Missing tools fail the test instead of skipping it.
        QVERIFY2(std::filesystem::is_directory(icons) &&
                     RunTool({"icotool", "--version"}).Status == 0,
                 "icoutils and nsis-common must be installed (scripts/install-deps.sh)");
        QTemporaryDir dir;
        int compared = 0;
        for (const auto& entry : std::filesystem::directory_iterator(icons)) {
            if (entry.path().extension() != ".ico")
                continue;
            TMyIcon icon;
            icon.LoadIconFile(entry.path().string(), 0);
            for (std::size_t i = 0; i < icon.ImageCount(); ++i) {
                // Each image alone in an icon file: icotool loses its way in some of these
                // files after a PNG image (nsis3-install-alt.ico).
                const TMyIconImage& image = *icon.Image(i);
                const QString single = dir.filePath(QStringLiteral("single.ico"));
                // Width and height are masked to their low byte for the directory entry, so a
                // 256-pixel image is written as 0.
                WriteBytes(
                    single,
                    MakeIcoFile({{std::string(reinterpret_cast<const char*>(image.ImageBytes()),
                                              image.ImageSize()),
                                  static_cast<unsigned>(image.Width() & 0xFF),
                                  static_cast<unsigned>(image.Height() & 0xFF), 0, 1,
                                  image.Header().BitCount}}));
                const QString out = dir.filePath(QStringLiteral("x.png"));
                // With the old output removed, a failed icotool run leaves no file. The null check
                // below then fails instead of comparing against the previous image.
                QFile::remove(out);
                RunTool({"icotool", "-x", "-o", out.toStdString(), single.toStdString()});
                // Converted to ARGB32 so both images are read in one pixel format.
                const QImage expected = QImage(out).convertToFormat(QImage::Format_ARGB32);
                QVERIFY2(!expected.isNull(), entry.path().c_str());
                const QImage ours = IconImageToQImage(*icon.Image(i));
                QString where;
                QVERIFY2(SameVisiblePixels(ours, expected, &where),
                         qPrintable(QStringLiteral("%1 image %2: %3")
                                        .arg(QString::fromStdString(entry.path().string()))
                                        .arg(i + 1)
                                        .arg(where)));
                ++compared;
            }
        }
        // Guards against the loop passing by checking nothing, as when the directory holds no .ico
        // files.
        QVERIFY(compared > 100);
    }

    void sizedCopies() {
        const QImage image = IconImageToQImage(Image(MakeBitmap(32, 32, 8)));
        // A matching size returns the same image, shown by the shared cacheKey. Other sizes are
        // scaled to exactly the requested size, so 48 x 20 ignores the aspect ratio.
        QCOMPARE(SizedIconImage(image, 32, 32).cacheKey(), image.cacheKey());
        QCOMPARE(SizedIconImage(image, 16, 16).size(), QSize(16, 16));
        QCOMPARE(SizedIconImage(image, 48, 20).size(), QSize(48, 20));
        QVERIFY(SizedIconImage(QImage(), 16, 16).isNull());

        std::istringstream in(ThreeSizes());
        TMyIcon icon;
        icon.LoadFromStream(in);
        // After loading, the icon converts at 32 x 32, using the 32-pixel image of ThreeSizes.
        QCOMPARE(IconToQImage(icon).size(), QSize(32, 32));
        icon.SetWidth(20);
        icon.SetHeight(20);
        QCOMPARE(IconToQImage(icon).size(), QSize(20, 20)); // from the 16 or 24-pixel image
        QCOMPARE(IconToQImage(TMyIcon()).isNull(), true);

        QImage canvas(64, 64, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            DrawIcon(painter, icon, QRect(8, 8, 48, 48));
            DrawIcon(painter, TMyIcon(), QRect(0, 0, 8, 8));
        }
        // (4, 4) lies outside the 8..56 rectangle but inside the empty icon's 0..8 one, so its
        // staying clear shows the empty icon draws nothing.
        QCOMPARE(qAlpha(canvas.pixel(4, 4)), 0);
        QVERIFY(qAlpha(canvas.pixel(9, 8)) > 0); // painted, scaled to the rectangle
    }

    void shellLibraryAndImageFiles() {
        QVERIFY(!ShellLibraryIcon(11).isNull());
        // Both a positive and a negative index give an image.
        QVERIFY(!ShellLibraryIcon(-154).isNull());
        QImage large, small;
        QVERIFY(SystemExtractIcon("shell32.dll", 11, &large, &small, 32, 16));
        QCOMPARE(large.size(), QSize(32, 32));
        QCOMPARE(small.size(), QSize(16, 16));
        // The library name matches whatever its case, and the small image may be skipped by
        // passing nullptr.
        QVERIFY(SystemExtractIcon("SHELL32.DLL", 3, &large, nullptr, 32, 16));

        QTemporaryDir dir;
        QImage logo(64, 48, QImage::Format_ARGB32);
        logo.fill(Qt::blue);
        const QString png = dir.filePath(QStringLiteral("logo.PNG"));
        QVERIFY(logo.save(png, "PNG"));
        // 64 x 48 fitted to 32 wide gives 32 x 24, and to 16 wide gives 16 x 12; the upper-case
        // .PNG extension is still recognised.
        QVERIFY(SystemExtractIcon(png.toStdString(), 5, &large, &small, 32, 16));
        QCOMPARE(large.size(), QSize(32, 24)); // fitted, aspect kept
        QCOMPARE(small.size(), QSize(16, 12));

        // Icon files and programs are left to the icon reader.
        const QString ico = dir.filePath(QStringLiteral("disc.ico"));
        WriteBytes(ico, ThreeSizes());
        // The system extractor declines the icon file, while ExtractIconImages reads it and
        // returns the stored 32- and 16-pixel images unscaled.
        QVERIFY(!SystemExtractIcon(ico.toStdString(), 0, &large, &small, 32, 16));
        QVERIFY(ExtractIconImages(ico.toStdString(), 0, &large, &small, 32, 16));
        QCOMPARE(large, IconImageToQImage(Image(MakeBitmap(32, 32, 8))));
        QCOMPARE(small, IconImageToQImage(Image(MakeBitmap(16, 16, 4))));
        // At 24 pixels: the 32-pixel image scaled down.
        QVERIFY(ExtractIconImages(ico.toStdString(), 0, &large, nullptr, 24, 16));
        QCOMPARE(large.size(), QSize(24, 24));

        const QString broken = dir.filePath(QStringLiteral("broken.png"));
        WriteBytes(broken, "not a picture");
        QVERIFY(!ExtractIconImages(broken.toStdString(), 0, &large, &small, 32, 16));
        // large and small held images from earlier calls, so this shows a failed read clears both
        // outputs.
        QVERIFY(large.isNull() && small.isNull());
        QVERIFY(!ExtractIconImages("", 0, &large, &small, 32, 16));
    }

    void pickIconImage() {
        QTemporaryDir dir;
        const QString ico = dir.filePath(QStringLiteral("DISC.ICO"));
        WriteBytes(ico, ThreeSizes());

        TMyPickIconImage control;
        // A fresh control is 32 x 32 at index 0 with no picture, yet it still exposes an
        // accessible name.
        QCOMPARE(control.size(), QSize(32, 32));
        QCOMPARE(control.IconIndex(), 0);
        QVERIFY(!control.SmallIcon());
        QVERIFY(!control.HasPicture());
        QVERIFY(!control.accessibleName().isEmpty());

        control.SetIcon(ico.toStdString(), 0);
        QVERIFY(control.HasPicture());
        QCOMPARE(control.Picture(), IconImageToQImage(Image(MakeBitmap(32, 32, 8))));
        QCOMPARE(control.size(), QSize(32, 32));
        QVERIFY(!control.pixmap().isNull());

        control.SetSmallIcon(true);
        // Switching to small picks the 16-pixel image and resizes the control to match.
        QCOMPARE(control.Picture(), IconImageToQImage(Image(MakeBitmap(16, 16, 4))));
        QCOMPARE(control.size(), QSize(16, 16));

        // A file that cannot be read clears both the picture and the shown pixmap.
        control.SetIconFileName(dir.filePath(QStringLiteral("missing.ico")).toStdString());
        QVERIFY(!control.HasPicture());
        QVERIFY(control.pixmap().isNull());

        // While loading, nothing reloads; the end reloads once.
        control.BeginLoad();
        control.SetIconFileName("shell32.dll");
        control.SetIconIndex(11);
        control.SetSmallIcon(false);
        // Changes made after BeginLoad leave the control empty. EndLoad then loads shell32 icon 11
        // at the large size.
        QVERIFY(!control.HasPicture());
        control.EndLoad();
        QVERIFY(control.HasPicture());
        QCOMPARE(control.Picture().size(), QSize(32, 32));

        control.SetIconFileName("");
        QVERIFY(!control.HasPicture());

        // With no handler set, a.ico index 0 is accepted. Once OnValidateSelection is set, its
        // result decides, so only index 1 passes.
        QVERIFY(control.ValidateSelection("a.ico", 0));
        control.OnValidateSelection = [](TMyPickIconImage&, const std::string& file,
                                         std::int64_t index) {
            return file == "a.ico" && index == 1;
        };
        QVERIFY(control.ValidateSelection("a.ico", 1));
        QVERIFY(!control.ValidateSelection("a.ico", 0));
    }
};

// QTEST_MAIN supplies main. The generated moc file must be included because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(IconImagesTest)
#include "IconImagesTest.moc"
