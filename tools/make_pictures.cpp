// Draws every picture the program ships: the program icon, the Dashboard's
// embedded red LED, the seven Legend LEDs and the two LED files that the
// conversion loads from the working directory.
//
//   make_pictures <outdir>
//
// The output is committed in assets/; a test checks that it still matches.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb &a, const Rgb &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(const Rgb &a, double f)
{
    return {a.r * f, a.g * f, a.b * f};
}

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

struct LedStyle {
    QColor centre;
    QColor background;
    int width;
    int height;
    bool lit;
};

// Colour of the LED at (u, v), in units of the body's radius from its
// centre (u to the right, v downwards). Only called inside the body.
Rgb ledColour(const LedStyle &style, double u, double v)
{
    const Rgb c{double(style.centre.red()), double(style.centre.green()), double(style.centre.blue())};
    const Rgb white{255, 255, 255};
    const Rgb light = mix(c, white, 0.55);
    const double rho = std::sqrt(u * u + v * v);

    // The dome: the main colour in the middle, darker towards the rim. A lit
    // LED keeps its colour further out, as its light fills the lens.
    const double edgeShade = style.lit ? 0.72 : 0.50;
    Rgb colour = scaled(c, 1.0 - (1.0 - edgeShade) * smoothstep(0.22, 0.84, rho));

    // Light caught inside the lens: a soft ring, strongest at the lower right
    // where it leaves the plastic opposite the highlight.
    const double towardsLowerRight = std::max(0.0, (u + v) / (std::sqrt(2.0) * std::max(rho, 1e-9)));
    const double ring = std::exp(-std::pow(rho - 0.62, 2) / (2 * 0.14 * 0.14));
    const double glow = style.lit ? ring * (0.38 + 0.42 * towardsLowerRight) : ring * 0.30 * towardsLowerRight;
    colour = mix(colour, light, glow);

    // The bezel: a dark rim round the dome.
    const Rgb rim = scaled(c, style.lit ? 0.42 : 0.32);
    colour = mix(colour, rim, smoothstep(0.80, 0.95, rho));

    // Specular highlight at the upper left: an ellipse lying along the dome.
    const double hu = u + 0.34, hv = v + 0.38;
    const double along = (hu - hv) / std::sqrt(2.0), across = (hu + hv) / std::sqrt(2.0);
    const double h = (along * along) / (0.30 * 0.30) + (across * across) / (0.17 * 0.17);
    const double highlight = (1.0 - smoothstep(0.25, 1.0, h)) * (style.lit ? 0.92 : 0.75);
    colour = mix(colour, white, highlight);
    return colour;
}

QImage drawLed(const LedStyle &style)
{
    // Body centred on the picture's centre pixel, one pixel clear of the
    // shorter side's edges so the corners stay background.
    const double cx = style.width / 2 + 0.5;
    const double cy = style.height / 2 + 0.5;
    const double radius = std::min(style.width, style.height) / 2.0 - 1.0;
    constexpr int samples = 8;

    QImage image(style.width, style.height, QImage::Format_RGB888);
    for (int y = 0; y < style.height; ++y) {
        for (int x = 0; x < style.width; ++x) {
            // The edge is hard: the background is keyed out when the picture
            // is drawn, and a pixel blended with it would leave a pale fringe
            // on the dark window behind. Inside, the shading is supersampled.
            Rgb sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double u = (x + (sx + 0.5) / samples - cx) / radius;
                    const double v = (y + (sy + 0.5) / samples - cy) / radius;
                    if (u * u + v * v <= 1.0) {
                        const Rgb s = ledColour(style, u, v);
                        sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
                        ++covered;
                    }
                }
            }
            if (5 * covered < 3 * samples * samples) {
                image.setPixel(x, y, style.background.rgb());
                continue;
            }
            int r = int(std::lround(std::clamp(sum.r / covered, 0.0, 255.0)));
            int g = int(std::lround(std::clamp(sum.g / covered, 0.0, 255.0)));
            int b = int(std::lround(std::clamp(sum.b / covered, 0.0, 255.0)));
            // A pixel of the LED that came out exactly the background colour
            // would show as a hole.
            if (QColor(r, g, b) == style.background)
                b += b > 127 ? -1 : 1;
            image.setPixel(x, y, qRgb(r, g, b));
        }
    }
    return image;
}

// 256 colours without dithering: colours are grouped by their leading bits,
// as few bits dropped as it takes to get 256 groups or fewer, and each group
// is drawn in its mean colour. Flat areas stay flat, soft edges stay soft.
QImage toIndexed(const QImage &rgb)
{
    for (int dropped = 0; dropped < 8; ++dropped) {
        const auto key = [dropped](QRgb c) {
            return (qRed(c) >> dropped) << 16 | (qGreen(c) >> dropped) << 8 | (qBlue(c) >> dropped);
        };
        std::map<int, std::array<long, 4>> groups; // key -> sums of r, g, b and the count
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb c = rgb.pixel(x, y);
                auto &g = groups[key(c)];
                g[0] += qRed(c);
                g[1] += qGreen(c);
                g[2] += qBlue(c);
                ++g[3];
            }
        }
        if (groups.size() > 256)
            continue;
        QList<QRgb> table;
        std::map<int, int> indexOf;
        for (const auto &[k, g] : groups) {
            indexOf[k] = int(table.size());
            table.append(
                qRgb(int((g[0] + g[3] / 2) / g[3]), int((g[1] + g[3] / 2) / g[3]), int((g[2] + g[3] / 2) / g[3])));
        }
        QImage indexed(rgb.size(), QImage::Format_Indexed8);
        indexed.setColorTable(table);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                indexed.setPixel(x, y, uint(indexOf[key(rgb.pixel(x, y))]));
        return indexed;
    }
    return rgb.convertToFormat(QImage::Format_Indexed8);
}

// A stroked letter path, so the icon's letters need no installed font.
QPainterPath letterR(double x, double y, double w, double h)
{
    QPainterPath p;
    p.moveTo(x, y + h);
    p.lineTo(x, y);
    p.lineTo(x + w * 0.55, y);
    p.cubicTo(x + w * 1.05, y, x + w * 1.05, y + h * 0.52, x + w * 0.55, y + h * 0.52);
    p.lineTo(x, y + h * 0.52);
    p.moveTo(x + w * 0.45, y + h * 0.52);
    p.lineTo(x + w, y + h);
    return p;
}

QPainterPath letterS(double x, double y, double w, double h)
{
    QPainterPath p;
    p.moveTo(x + w, y + h * 0.16);
    p.cubicTo(x + w * 0.80, y - h * 0.04, x, y - h * 0.04, x + w * 0.02, y + h * 0.26);
    p.cubicTo(x + w * 0.05, y + h * 0.50, x + w * 0.95, y + h * 0.44, x + w, y + h * 0.72);
    p.cubicTo(x + w * 1.02, y + h * 1.04, x + w * 0.15, y + h * 1.04, x, y + h * 0.84);
    return p;
}

QImage drawIcon()
{
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);

    // Morse across the top: R (dot dash dot) over S (dot dot dot).
    const QColor blue(40, 130, 255);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawEllipse(QPointF(6.5, 6.5), 2.6, 2.6);
    p.drawRoundedRect(QRectF(12.0, 4.0, 13.0, 5.0), 2.0, 2.0);
    p.drawEllipse(QPointF(30.5, 6.5), 2.6, 2.6);
    p.drawEllipse(QPointF(6.5, 15.5), 2.6, 2.6);
    p.drawEllipse(QPointF(14.5, 15.5), 2.6, 2.6);
    p.drawEllipse(QPointF(22.5, 15.5), 2.6, 2.6);

    // The antenna rises from the body's top corner to the upper right.
    const QColor antenna(255, 230, 90);
    p.setPen(QPen(antenna, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(35.0, 27.0), QPointF(57.0, 6.0));
    p.setPen(Qt::NoPen);
    p.setBrush(antenna);
    p.drawEllipse(QPointF(57.5, 5.5), 2.4, 2.4);

    // The body: a box seen at a slant, three faces in three shades of yellow.
    const QPointF a(8, 32), b(25, 25), c(40, 30), d(23, 37); // top face
    const QPointF dropped(0, 17);
    const QColor top(255, 244, 130), front(240, 200, 0), side(175, 135, 0);
    p.setPen(QPen(QColor(90, 70, 0), 0.8));
    p.setBrush(top);
    p.drawPolygon(QPolygonF{a, b, c, d});
    p.setBrush(front);
    p.drawPolygon(QPolygonF{a, d, d + dropped, a + dropped});
    p.setBrush(side);
    p.drawPolygon(QPolygonF{d, c, c + dropped, d + dropped});
    // Panel lines on the front face, so it reads as a spacecraft.
    p.setPen(QPen(QColor(150, 115, 0), 1.0));
    p.drawLine(a + QPointF(0, 8.5), d + QPointF(0, 8.5));
    p.drawLine((a + d) / 2, (a + d) / 2 + dropped);

    // "RS" in red in the lower right corner.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(235, 30, 30), 2.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(letterR(41.0, 47.0, 9.0, 14.0));
    p.setPen(QPen(QColor(235, 30, 30), 2.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(letterS(52.0, 47.0, 9.0, 14.0));
    p.end();

    return toIndexed(canvas.convertToFormat(QImage::Format_RGB32));
}

bool save(const QImage &image, const QDir &dir, const char *name, const char *format)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!image.save(path, format)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <outdir>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_pictures: cannot create %s\n", argv[1]);
        return 1;
    }

    const QColor white(255, 255, 255), black(0, 0, 0);
    const QImage green = drawLed({QColor(75, 255, 33), white, 26, 25, true});
    const QImage red = drawLed({QColor(255, 48, 33), white, 25, 25, false});

    bool ok = save(drawIcon(), dir, "quenlar.png", "PNG");
    ok &= save(red, dir, "led_red.bmp", "BMP");
    ok &= save(green, dir, "legend_green.bmp", "BMP");
    ok &= save(red, dir, "legend_red.bmp", "BMP");
    ok &= save(drawLed({QColor(226, 255, 33), white, 26, 25, true}), dir, "legend_yellow.bmp", "BMP");
    ok &= save(drawLed({QColor(33, 127, 255), white, 24, 25, true}), dir, "legend_blue.bmp", "BMP");
    ok &= save(drawLed({QColor(255, 155, 33), white, 24, 25, true}), dir, "legend_orange.bmp", "BMP");
    ok &= save(drawLed({QColor(243, 33, 255), white, 26, 26, true}), dir, "legend_purple.bmp", "BMP");
    ok &= save(drawLed({QColor(104, 104, 104), black, 25, 25, false}), dir, "legend_grey.bmp", "BMP");
    ok &= save(green, dir, "GreenLedRound.bmp", "BMP");
    ok &= save(red, dir, "RedLedRound.bmp", "BMP");
    return ok ? 0 : 1;
}
