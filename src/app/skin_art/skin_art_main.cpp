// Draws the five built-in window skins at build time, so that no picture is kept in the
// repository: for each skin N a folder "N" with the metrics line "N.txt" and the frame pictures
// "N1.bmp" .. "N9.bmp", "Na.bmp", "Nb.bmp". Usage: qkbook_skin_art OUTDIR
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// One layout for all five: a 30-pixel title bar, 6-pixel borders, three 20 x 20 buttons in an
// 84-pixel block at the right.
constexpr int kTitle = 30;
// Thickness of the side and bottom borders; border() counts its rings 0 to 5 from the outside.
constexpr int kBorder = 6;
// Pictures 1, 2 and 6 together form one title bar strip: the block starts at 150 + 240 = 390, so
// texture coordinates run on across the joins.
constexpr int kStartWidth = 150; // picture 1
constexpr int kBarWidth = 240;   // picture 2, stretched
constexpr int kBlockWidth = 84;  // picture 6
constexpr int kButton = 20;
constexpr int kButtonTop = 5;
// Buttons span 8-27, 33-52 and 58-77 in the 84-pixel block, and rows 5-24 of the 30-pixel bar.
constexpr int kButtonLefts[3] = {8, 33, 58};
// Written only to the metrics line; nothing here draws a title.
constexpr int kTitleTop = 8;

// The order matters: lights() picks its face colour by the glyph's index 0, 1 or 2.
enum class Glyph { minimise, maximise, close };
enum class Emblem { book, hearts };

// The skins are built with brace initialization, so the field order here is the order of the
// colour arguments in skins().
struct Skin {
    int number;
    QColor top, bottom;           // title bar gradient
    QColor border;                // side and bottom borders
    QColor outline, light, shade; // frame edges
    QColor title;                 // title text
    Emblem emblem = Emblem::book;
    QColor emblemColor;
    // Surface texture: a lightness offset for pixel (along, across) of a bar.
    std::function<double(int along, int across)> texture = [](int, int) { return 0.0; };
    // Draws a button face into a 20 x 20 square.
    std::function<void(QPainter&, Glyph)> button = [](QPainter&, Glyph) {};
};

// A fixed integer mix: the same x, y and seed always give the same value, so every build draws
// identical pictures; the unsigned arithmetic wraps rather than overflowing.
std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double noise(int x, int y, std::uint32_t seed) {
    // The low 16 bits scaled into -0.5 to 0.5: 0 gives -0.5 and 65535 gives 0.5.
    return (hash(x, y, seed) & 0xFFFF) / 65535.0 - 0.5;
}

// Adds amount times 255 to each channel and clamps: red 250 with amount 0.045 becomes 261.475,
// rounded 261, clamped 255.
QColor shifted(const QColor& c, double amount) {
    auto ch = [amount](int v) {
        return std::clamp(static_cast<int>(std::lround(v + amount * 255.0)), 0, 255);
    };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The title bar strip from x0 for `width` pixels, as one piece of a strip that runs across
// pictures 1, 2 and 6; outlines at the outer edges given.
QImage titleStrip(const Skin& s, int x0, int width, bool leftEdge, bool rightEdge) {
    QImage img(width, kTitle, QImage::Format_RGB32);
    for (int y = 0; y < kTitle; ++y) {
        // Row 0 takes the top colour and row 29 the bottom colour exactly, since y is divided by
        // 29.
        const QColor base = mix(s.top, s.bottom, y / double(kTitle - 1));
        for (int x = 0; x < width; ++x)
            img.setPixelColor(x, y, shifted(base, s.texture(x0 + x, y)));
    }
    QPainter p(&img);
    p.setPen(s.light);
    p.drawLine(0, 1, width - 1, 1);
    p.setPen(s.shade);
    p.drawLine(0, kTitle - 1, width - 1, kTitle - 1);
    if (leftEdge) {
        p.setPen(s.light);
        p.drawLine(1, 1, 1, kTitle - 1);
        p.setPen(s.outline);
        p.drawLine(0, 0, 0, kTitle - 1);
    }
    if (rightEdge) {
        p.setPen(s.shade);
        p.drawLine(width - 2, 1, width - 2, kTitle - 1);
        p.setPen(s.outline);
        p.drawLine(width - 1, 0, width - 1, kTitle - 1);
    }
    // The top outline goes in last so row 0 is outline over its whole width.
    p.setPen(s.outline);
    p.drawLine(0, 0, width - 1, 0);
    return img;
}

// A border of kBorder pixels across: outline outside, a light line, the body and a shade
// line next to the content. `across(i)` is the pixel i pixels in from the outside.
QImage border(const Skin& s, int width, int height, bool vertical, bool outsideAtStart) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int along = vertical ? y : x;
            int in = vertical ? x : y;
            // Flipped so that in 0 is always the outer edge: with outsideAtStart false, column 5
            // of a vertical border or row 5 of a horizontal one becomes the outline.
            if (!outsideAtStart) in = kBorder - 1 - in;
            // Vertical borders read the texture 7 pixels further along, and all borders take it at
            // 0.8 of the title bar's strength.
            QColor c = shifted(s.border, s.texture(vertical ? y + 7 : x, in) * 0.8);
            // Ring 0 is the outline, ring 1 the border blended 60 percent toward light, ring 5 the
            // shade; rings 2 to 4 keep the textured body.
            if (in == 0)
                c = s.outline;
            else if (in == 1)
                c = mix(c, s.light, 0.6);
            else if (in == kBorder - 1)
                c = s.shade;
            (void)along;
            img.setPixelColor(x, y, c);
        }
    return img;
}

// The bottom corners: the bottom border with the side border's outer edge.
QImage corner(const Skin& s, bool left) {
    // Starts as a 6 x 6 piece of bottom border with the outline on row 5, then adds the side
    // border's light and outline on the outer columns: x 1 and 0 on the left, x 4 and 5 on the
    // right.
    QImage img = border(s, kBorder, kBorder, false, false);
    QPainter p(&img);
    const int outer = left ? 0 : kBorder - 1;
    const int lightX = left ? 1 : kBorder - 2;
    p.setPen(mix(s.border, s.light, 0.6));
    // The light line stops at row 4 so it does not cover the bottom outline.
    p.drawLine(lightX, 0, lightX, kBorder - 2);
    p.setPen(s.outline);
    p.drawLine(outer, 0, outer, kBorder - 1);
    p.drawLine(0, kBorder - 1, kBorder - 1, kBorder - 1);
    return img;
}

void drawGlyph(QPainter& p, Glyph g, const QColor& color, double width, const QRectF& box) {
    // save and restore keep the pen, brush and antialiasing of the button's painter as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Shapes are laid out from the box centre and half-width: box (6, 6, 8, 8) gives centre (10,
    // 10) and r 4, so the minimise line runs at y 12.2 from x 6 to 14.
    const QPointF c = box.center();
    const double r = box.width() / 2;
    switch (g) {
    case Glyph::minimise:
        p.drawLine(QPointF(c.x() - r, c.y() + r * 0.55), QPointF(c.x() + r, c.y() + r * 0.55));
        break;
    case Glyph::maximise:
        p.drawRect(QRectF(c.x() - r, c.y() - r * 0.8, 2 * r, 1.7 * r));
        p.drawLine(QPointF(c.x() - r, c.y() - r * 0.5), QPointF(c.x() + r, c.y() - r * 0.5));
        break;
    case Glyph::close:
        p.drawLine(QPointF(c.x() - r * 0.8, c.y() - r * 0.8),
                   QPointF(c.x() + r * 0.8, c.y() + r * 0.8));
        p.drawLine(QPointF(c.x() + r * 0.8, c.y() - r * 0.8),
                   QPointF(c.x() - r * 0.8, c.y() + r * 0.8));
        break;
    }
    p.restore();
}

void heart(QPainter& p, QPointF c, double size, const QColor& fill) {
    QPainterPath path;
    // Two mirrored cubic curves from the bottom tip at 0.45 size below the centre up to the notch
    // at 0.3 size above it.
    path.moveTo(c.x(), c.y() + size * 0.45);
    path.cubicTo(c.x() - size * 0.9, c.y() - size * 0.1, c.x() - size * 0.4, c.y() - size * 0.75,
                 c.x(), c.y() - size * 0.3);
    path.cubicTo(c.x() + size * 0.4, c.y() - size * 0.75, c.x() + size * 0.9, c.y() - size * 0.1,
                 c.x(), c.y() + size * 0.45);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

// An open book, the program's own mark, at the start of the title bar.
void bookEmblem(QPainter& p, const QColor& color, const QColor& page) {
    // Fixed coordinates in picture 1: two pages from x 9 to 31 meeting at a spine at x 20, within
    // rows 7 to 22 of the 30-pixel bar.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.2));
    p.setBrush(page);
    QPainterPath left, right;
    left.moveTo(20, 9);
    left.quadTo(14, 7, 9, 9);
    left.lineTo(9, 22);
    left.quadTo(14, 20, 20, 22);
    left.closeSubpath();
    right.moveTo(20, 9);
    right.quadTo(26, 7, 31, 9);
    right.lineTo(31, 22);
    right.quadTo(26, 20, 20, 22);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(color, 0.8));
    // Three text lines on each page, at y 12.5, 15.5 and 18.5.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(11.5, 12.5 + 3 * i), QPointF(17.5, 12.5 + 3 * i));
        p.drawLine(QPointF(22.5, 12.5 + 3 * i), QPointF(28.5, 12.5 + 3 * i));
    }
    p.restore();
}

void mmEmblem(QPainter& p, const QColor& color) {
    // A white heart of size 20 under a coloured one of size 15 leaves a white rim.
    heart(p, QPointF(18, 16), 20, QColor(255, 255, 255));
    heart(p, QPointF(18, 16), 15, color);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int m = 0; m < 2; ++m) {
        // Two letters 12 pixels wide, at x 36 and 50, drawn as one polyline each.
        const double x = 36 + m * 14;
        QPolygonF letter;
        letter << QPointF(x, 21) << QPointF(x + 2, 10) << QPointF(x + 6, 17) << QPointF(x + 10, 10)
               << QPointF(x + 12, 21);
        p.drawPolyline(letter);
    }
    p.restore();
    heart(p, QPointF(72, 11), 7, QColor(255, 255, 255, 200));
    heart(p, QPointF(82, 19), 5, QColor(255, 255, 255, 150));
    heart(p, QPointF(90, 10), 4, QColor(255, 255, 255, 110));
}

bool save(const QImage& img, const fs::path& file) {
    // Qt picks the BMP writer from the format string; a failure is reported and returns false.
    if (img.save(QString::fromStdString(file.string()), "BMP")) return true;
    std::fprintf(stderr, "qkbook_skin_art: cannot write %s\n", file.c_str());
    return false;
}

bool writeSkin(const Skin& s, const fs::path& root) {
    const std::string n = std::to_string(s.number);
    const fs::path dir = root / n;
    std::error_code ec;
    // A directory that cannot be made shows up as a failed save below.
    fs::create_directories(dir, ec);
    const int blockX = kStartWidth + kBarWidth;

    QImage start = titleStrip(s, 0, kStartWidth, true, false);
    {
        // This painter lives in its own block so that it has ended before start is saved.
        QPainter p(&start);
        if (s.emblem == Emblem::book)
            bookEmblem(p, s.emblemColor, mix(s.top, QColor(255, 255, 255), 0.75));
        else
            mmEmblem(p, s.emblemColor);
    }
    const QImage bar = titleStrip(s, kStartWidth, kBarWidth, false, false);
    const QImage block = titleStrip(s, blockX, kBlockWidth, false, true);
    QImage buttons[3];
    const Glyph glyphs[3] = {Glyph::minimise, Glyph::maximise, Glyph::close};
    for (int i = 0; i < 3; ++i) {
        // Each face is drawn on a copy of the block pixels it will sit on, for example the second
        // button on x 33 to 52 and y 5 to 24, so the bar shows through the face's corners.
        buttons[i] = block.copy(kButtonLefts[i], kButtonTop, kButton, kButton);
        QPainter p(&buttons[i]);
        s.button(p, glyphs[i]);
    }
    // The && chain stops at the first picture that fails; pictures 3, 4 and 5 are 64-pixel border
    // pieces, a and b the bottom corners.
    bool ok = save(start, dir / (n + "1.bmp")) && save(bar, dir / (n + "2.bmp")) &&
              save(border(s, kBorder, 64, true, true), dir / (n + "3.bmp")) &&
              save(border(s, kBorder, 64, true, false), dir / (n + "4.bmp")) &&
              save(border(s, 64, kBorder, false, false), dir / (n + "5.bmp")) &&
              save(block, dir / (n + "6.bmp")) && save(buttons[0], dir / (n + "7.bmp")) &&
              save(buttons[1], dir / (n + "8.bmp")) && save(buttons[2], dir / (n + "9.bmp")) &&
              save(corner(s, true), dir / (n + "a.bmp")) &&
              save(corner(s, false), dir / (n + "b.bmp"));
    // Tops of the buttons, their lefts, the title's top and colour; the final comma makes the
    // last number count.
    std::ofstream metrics(dir / (n + ".txt"), std::ios::binary | std::ios::trunc);
    // For the wood skin the line reads 5,5,5,8,33,58,8,255,236,196, followed by CR LF.
    metrics << kButtonTop << ',' << kButtonTop << ',' << kButtonTop << ',' << kButtonLefts[0] << ','
            << kButtonLefts[1] << ',' << kButtonLefts[2] << ',' << kTitleTop << ',' << s.title.red()
            << ',' << s.title.green() << ',' << s.title.blue() << ",\r\n";
    // ok is false after a failed picture, yet the metrics line is still written.
    return ok && metrics.good();
}

// Button faces.
auto roundKnob(QColor light, QColor dark, QColor glyph) {
    // Captures the colours by value, since the returned lambda outlives this call inside
    // Skin::button.
    return [=](QPainter& p, Glyph g) {
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient centre sits up and left of the 15-pixel knob's centre at (10, 10), giving a
        // highlight.
        QRadialGradient grad(QPointF(8, 7), 11);
        grad.setColorAt(0, light);
        grad.setColorAt(1, dark);
        p.setPen(QPen(dark.darker(140), 1));
        p.setBrush(grad);
        p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
        drawGlyph(p, g, glyph, 1.6, QRectF(6.5, 6.5, 7, 7));
    };
}

auto plate(QColor face, QColor glyph) {
    return [=](QPainter& p, Glyph g) {
        p.setRenderHint(QPainter::Antialiasing);
        // Lighter at the top, darker at the bottom, with a faint white line at y 3 as a highlight.
        QLinearGradient grad(0, 1, 0, 19);
        grad.setColorAt(0, face.lighter(135));
        grad.setColorAt(0.5, face);
        grad.setColorAt(1, face.darker(135));
        p.setPen(QPen(face.darker(200), 1));
        p.setBrush(grad);
        p.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 3, 3);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.drawLine(QPointF(4, 3), QPointF(16, 3));
        drawGlyph(p, g, glyph, 1.8, QRectF(6, 6, 8, 8));
    };
}

auto gloss(QColor face, QColor closeFace, QColor glyph) {
    return [=](QPainter& p, Glyph g) {
        // Only the close button takes its own face colour.
        const QColor f = g == Glyph::close ? closeFace : face;
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient grad(0, 1, 0, 19);
        // The stops at 0.48 and 0.52 give a sharp change halfway down, the glossy split.
        grad.setColorAt(0, f.lighter(150));
        grad.setColorAt(0.48, f.lighter(112));
        grad.setColorAt(0.52, f);
        grad.setColorAt(1, f.darker(118));
        p.setPen(QPen(f.darker(170), 1));
        p.setBrush(grad);
        p.drawRoundedRect(QRectF(1.5, 2.5, 17, 15), 4, 4);
        drawGlyph(p, g, glyph, 1.8, QRectF(6, 6.5, 8, 8));
    };
}

auto lights() {
    return [](QPainter& p, Glyph g) {
        const QColor faces[3] = {QColor(254, 188, 46), QColor(40, 200, 64), QColor(255, 95, 87)};
        // Indexed by the Glyph order: minimise, maximise, close.
        const QColor f = faces[static_cast<int>(g)];
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient grad(QPointF(9, 8), 9);
        grad.setColorAt(0, f.lighter(125));
        grad.setColorAt(1, f);
        p.setPen(QPen(f.darker(135), 1));
        p.setBrush(grad);
        p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
        drawGlyph(p, g, f.darker(260), 1.3, QRectF(7.5, 7.5, 5, 5));
    };
}

// The skin numbers, 1 to 5, name the output folders and files.
std::vector<Skin> skins() {
    std::vector<Skin> all;
    // 1 wood: walnut with running grain and brass knobs.
    Skin wood{1,
              QColor(139, 90, 52),
              QColor(96, 58, 30),
              QColor(120, 76, 42),
              QColor(52, 30, 14),
              QColor(176, 126, 80),
              QColor(70, 42, 20),
              QColor(255, 236, 196),
              Emblem::book,
              QColor(74, 44, 20)};
    // Sine grain across the bar bent by slow waves along it, plus fine noise; noise at along / 9
    // changes only every 9 pixels.
    wood.texture = [](int along, int across) {
        const double wave =
            std::sin(along * 0.018 + across * 0.11) * 2.6 + std::sin(along * 0.0041) * 5.0;
        const double grain = std::sin((across + wave) * 1.3 + noise(along / 9, across, 11) * 0.9);
        return grain * 0.045 + noise(along, across, 3) * 0.03;
    };
    wood.button = roundKnob(QColor(250, 222, 150), QColor(160, 110, 40), QColor(70, 40, 12));
    all.push_back(wood);

    // 2 apple-like light: brushed light aluminium, three lights.
    Skin apple{2,
               QColor(250, 250, 250),
               QColor(212, 212, 214),
               QColor(226, 226, 228),
               QColor(150, 150, 154),
               QColor(255, 255, 255),
               QColor(188, 188, 192),
               QColor(56, 56, 60),
               Emblem::book,
               QColor(110, 110, 118)};
    // Only faint noise, at most 0.006 either way.
    apple.texture = [](int along, int across) { return noise(along, across, 5) * 0.012; };
    apple.button = lights();
    all.push_back(apple);

    // 3 metal: brushed gunmetal with steel plates.
    Skin metal{3,
               QColor(112, 118, 128),
               QColor(54, 58, 66),
               QColor(84, 90, 100),
               QColor(24, 26, 30),
               QColor(160, 168, 180),
               QColor(38, 40, 46),
               QColor(240, 244, 250),
               Emblem::book,
               QColor(30, 32, 36)};
    // noise(across, 0, 7) is the same along a whole row, so each row gets its own streak, the
    // brushed look, with finer noise every 3 pixels on top.
    metal.texture = [](int along, int across) {
        return noise(across, 0, 7) * 0.05 + noise(along / 3, across, 9) * 0.035;
    };
    // Wraps plate so the close button gets a red face and the others a steel one.
    metal.button = [](QPainter& p, Glyph g) {
        plate(g == Glyph::close ? QColor(170, 52, 46) : QColor(150, 156, 166),
              QColor(250, 250, 252))(p, g);
    };
    all.push_back(metal);

    // 4 light blue: soft sky gradient with glossy buttons.
    Skin blue{4,
              QColor(230, 243, 255),
              QColor(160, 204, 242),
              QColor(178, 214, 246),
              QColor(84, 132, 186),
              QColor(246, 251, 255),
              QColor(126, 172, 220),
              QColor(18, 52, 96),
              Emblem::book,
              QColor(40, 96, 160)};
    // No texture, so the default flat one applies and only the gradient shows.
    blue.button = gloss(QColor(96, 156, 222), QColor(226, 84, 72), QColor(255, 255, 255));
    all.push_back(blue);

    // 5 "MM": pink with hearts.
    Skin mm{5,
            QColor(255, 196, 220),
            QColor(236, 112, 164),
            QColor(244, 150, 190),
            QColor(170, 50, 100),
            QColor(255, 226, 238),
            QColor(210, 88, 140),
            QColor(255, 255, 255),
            Emblem::hearts,
            QColor(222, 40, 110)};
    // Emblem::hearts makes writeSkin draw mmEmblem instead of the book.
    mm.button = gloss(QColor(255, 150, 192), QColor(222, 40, 110), QColor(255, 255, 255));
    all.push_back(mm);
    return all;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qkbook_skin_art OUTDIR\n");
        return 2;
    }
    // Stops at the first skin that fails, with exit code 1.
    for (const Skin& s : skins())
        if (!writeSkin(s, argv[1])) return 1;
    return 0;
}
