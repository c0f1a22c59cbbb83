// The shipped pictures: sizes, colour depth, keyed-out backgrounds without
// holes, shading, the icon, and that the generator still makes what is
// committed.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

// QUENLAR_SOURCE_DIR must be a string literal, since it is joined to "/assets" at compile time.
// The tests therefore read the pictures in the source tree, whatever directory they are run from.
const QDir assets(QStringLiteral(QUENLAR_SOURCE_DIR "/assets"));

// Reads the depth from the file's own header, because QImage unpacks a 24-bit BMP into 32-bit
// pixels and its depth() would not tell. The two bytes are little-endian: 24 and 0 give 24 | 0 <<
// 8 = 24. Gives -1 for a file that cannot be opened, is too short or is no BMP.
int bmpBitsPerPixel(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(30);
    // The length is tested first so that header[28] and header[29] exist below.
    if (header.size() < 30 || !header.startsWith("BM"))
        return -1;
    // The casts keep a byte of 0x80 or more from turning negative where char is signed.
    return quint8(header[28]) | quint8(header[29]) << 8;
}

// The tolerance holds for each channel separately and includes its limit; alpha is not compared.
bool close(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Background pixels reachable from the bottom-left corner are drawn
// transparent; a background-coloured pixel that is not reachable is a hole.
int holes(const QImage &image)
{
    // The key is whatever colour the corner has, so a caller that expects a certain background has
    // to check that pixel itself.
    const QRgb key = image.pixel(0, image.height() - 1);
    QList<bool> seen(image.width() * image.height(), false);
    const auto at = [&image](QPoint p) { return p.y() * image.width() + p.x(); };
    // An explicit stack takes the place of recursion; it starts from the corner that supplied the
    // key.
    QList<QPoint> todo{QPoint(0, image.height() - 1)};
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        // The bounds test has to come first: in a picture 26 wide, the outside point (26, 3) gets
        // index 104, which belongs to (0, 4). A point pushed by several neighbours is dropped here
        // once it has been seen.
        if (!image.rect().contains(p) || seen[at(p)] || image.pixel(p) != key)
            continue;
        seen[at(p)] = true;
        // Only the four direct neighbours are followed, so background joined to the rest by a
        // corner alone counts as a hole.
        todo << p + QPoint(1, 0) << p - QPoint(1, 0) << p + QPoint(0, 1) << p - QPoint(0, 1);
    }
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == key && !seen[at(QPoint(x, y))];
    return count;
}

// A weighted grey value from 0 to 255 in which green counts most: (255, 48, 33) gives 116.
int luminance(QRgb c)
{
    return qGray(c);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void led_data();
    void led();
    void samePictureUnderTwoNames_data();
    void samePictureUnderTwoNames();
    void icon();
    void generatorMakesTheCommittedFiles();
};

// The values in a row must follow the order and types of the columns, and led() fetches them by
// these column names.
void TestPictures::led_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QColor>("background");
    const QColor white(255, 255, 255), black(0, 0, 0);
    QTest::newRow("green ON") << "legend_green.bmp" << QSize(26, 25) << QColor(75, 255, 33) << white;
    QTest::newRow("red OFF") << "legend_red.bmp" << QSize(25, 25) << QColor(255, 48, 33) << white;
    QTest::newRow("yellow HIGH") << "legend_yellow.bmp" << QSize(26, 25) << QColor(226, 255, 33) << white;
    QTest::newRow("blue LOW") << "legend_blue.bmp" << QSize(24, 25) << QColor(33, 127, 255) << white;
    QTest::newRow("orange YES") << "legend_orange.bmp" << QSize(24, 25) << QColor(255, 155, 33) << white;
    QTest::newRow("purple NO") << "legend_purple.bmp" << QSize(26, 26) << QColor(243, 33, 255) << white;
    QTest::newRow("grey LED OFF") << "legend_grey.bmp" << QSize(25, 25) << QColor(104, 104, 104) << black;
    QTest::newRow("Dashboard's embedded") << "led_red.bmp" << QSize(25, 25) << QColor(255, 48, 33) << white;
    QTest::newRow("lit file") << "GreenLedRound.bmp" << QSize(26, 25) << QColor(75, 255, 33) << white;
    QTest::newRow("unlit file") << "RedLedRound.bmp" << QSize(25, 25) << QColor(255, 48, 33) << white;
}

void TestPictures::led()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QColor, centre);
    QFETCH(QColor, background);
    const QString path = assets.filePath(name);
    // Checked on the file itself, before the load hides the stored depth.
    QCOMPARE(bmpBitsPerPixel(path), 24);
    const QImage image(path, "BMP");
    QVERIFY(!image.isNull());
    // Every coordinate below is worked out from the expected size, so a picture of another size
    // must stop the test here.
    QCOMPARE(image.size(), size);

    // This pixel is also the key that holes() uses, so the hole count means something only after
    // the colour is confirmed.
    QCOMPARE(QColor(image.pixel(0, size.height() - 1)), background);
    QCOMPARE(holes(image), 0);

    // Integer division: a 26 by 25 picture is sampled at (13, 12).
    const QPoint mid(size.width() / 2, size.height() / 2);
    QVERIFY2(close(image.pixel(mid), centre, 3), qPrintable(QColor(image.pixel(mid)).name()));

    // Shaded like a dome, not a flat disc: a highlight at the upper left, a
    // darker rim, and many tones in between.
    int highlight = 0;
    for (int y = 0; y < mid.y(); ++y)
        for (int x = 0; x < mid.x(); ++x)
            highlight = qMax(highlight, luminance(image.pixel(x, y)));
    // In the middle column, two rows above the bottom one: row 22 of 25. With a centre luminance
    // of 116 the rim may be 95 at most.
    const QRgb rim = image.pixel(mid.x(), size.height() - 3);
    QVERIFY(highlight > luminance(image.pixel(mid)) + 30);
    QVERIFY(luminance(rim) < luminance(image.pixel(mid)) - 20);
    // Counts distinct colours over the whole picture, background included; at least 41 are needed.
    QSet<QRgb> tones;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            tones.insert(image.pixel(x, y));
    QVERIFY(tones.size() > 40);
}

void TestPictures::samePictureUnderTwoNames_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("Dashboard starts with the OFF LED") << "led_red.bmp"
                                                       << "legend_red.bmp";
    QTest::newRow("lit file is the ON LED") << "GreenLedRound.bmp"
                                            << "legend_green.bmp";
    QTest::newRow("unlit file is the OFF LED") << "RedLedRound.bmp"
                                               << "legend_red.bmp";
}

// Compares the decoded pictures, not the bytes of the files.
void TestPictures::samePictureUnderTwoNames()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(QImage(assets.filePath(a)), QImage(assets.filePath(b)));
}

void TestPictures::icon()
{
    const QImage icon(assets.filePath(QStringLiteral("quenlar.png")), "PNG");
    // The areas counted below reach as far as pixel (63, 63), so the size has to be right before
    // they are read.
    QCOMPARE(icon.size(), QSize(64, 64));
    QCOMPARE(icon.format(), QImage::Format_Indexed8);
    QVERIFY(icon.colorCount() <= 256);

    // QRect's right() and bottom() are the last column and row inside it, hence the <=. QRect(44,
    // 4, 16, 16) covers x 44 to 59 and y 4 to 19.
    const auto count = [&icon](QRect area, auto isWanted) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += isWanted(QColor(icon.pixel(x, y)));
        return n;
    };
    // The four colour tests exclude one another: yellow needs green above 170 while red needs it
    // below 80, so no pixel counts for two colours.
    const auto black = [](QColor c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; };
    const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 100; };
    const auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 170 && c.blue() < 140; };
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    // 64 * 64 / 3 is 1365 in integers, so at least 1366 pixels must be black.
    QVERIFY(count(QRect(0, 0, 64, 64), black) > 64 * 64 / 3);
    QVERIFY(count(QRect(0, 0, 40, 20), blue) > 60);     // Morse across the top
    QVERIFY(count(QRect(5, 22, 38, 30), yellow) > 300); // the body
    QVERIFY(count(QRect(44, 4, 16, 16), yellow) > 10);  // antenna, upper right
    QVERIFY(count(QRect(38, 44, 26, 20), red) > 80);    // "RS"
}

void TestPictures::generatorMakesTheCommittedFiles()
{
    // The generator writes into a folder that is deleted at the end of the test, so the committed
    // pictures stay untouched.
    QTemporaryDir out;
    QProcess generator;
    generator.start(QStringLiteral(QUENLAR_MAKE_PICTURES), {out.path()});
    // False if the program could not be started or is still running after 60 seconds.
    QVERIFY(generator.waitForFinished(60000));
    QCOMPARE(generator.exitCode(), 0);

    const QStringList made = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QVERIFY(made.contains(QStringLiteral("quenlar.png")));
    // The ten file names in led_data() and the icon add up to 11; a picture added to the generator
    // needs this number raised.
    QCOMPARE(made.size(), 11);
    for (const QString &name : made) {
        const QImage fresh(QDir(out.path()).filePath(name));
        const QImage committed(assets.filePath(name));
        QVERIFY2(!committed.isNull(), qPrintable(name));
        // A new file that cannot be decoded has an invalid format and fails here, before the
        // pixels are compared.
        QCOMPARE(committed.format(), fresh.format());
        QVERIFY2(committed == fresh, qPrintable(name + QStringLiteral(" differs: run make_pictures assets")));
    }
}

// Images need no window system, so the tests run with a plain QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
