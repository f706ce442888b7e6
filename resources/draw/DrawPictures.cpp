// Draws the program's pictures (the icon, the banner above the form and the face of the start button)
// and writes them as PNG files, each also at twice the size for 200 % screens, and the icon in every size
// of the desktop's icon theme, from which the build makes the Windows program icon.
// Usage: draw_pictures <resources folder>   (writes <folder>/pictures/*.png and <folder>/icons/*.png)
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qreal Pi = 3.14159265358979323846;

// A small hash so that "random" details (stars, branches) come out the same on every run.
qreal Noise(unsigned salt) {
    salt ^= salt >> 16;
    salt *= 0x7feb352dU;
    salt ^= salt >> 15;
    salt *= 0x846ca68bU;
    salt ^= salt >> 16;
    return static_cast<qreal>(salt & 0xffffffU) / static_cast<qreal>(0xffffffU);
}

// A canvas of the given logical size, drawn at `scale` device pixels per logical pixel.
QImage NewCanvas(QSize logicalSize, qreal scale) {
    QImage image(logicalSize * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void BeginPainting(QPainter& painter, qreal scale) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.scale(scale, scale);
}

// The bold CJK face for the words on the pictures. Without it the pictures would silently change,
// so a missing font stops the program.
QFont WordsFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    font.setWeight(QFont::Bold);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontInfo info(font);
    if (info.family() != QStringLiteral("Noto Sans CJK SC") || info.weight() != QFont::Bold) {
        std::fprintf(stderr, "draw_pictures: Noto Sans CJK SC Bold is missing (got %s, weight %d)\n",
                     qPrintable(info.family()), info.weight());
        std::exit(EXIT_FAILURE);
    }
    return font;
}

// The outline of `text`, centred on `centre`; vertically the ink is centred, which is what the eye
// measures for Chinese characters.
QPainterPath WordsPath(const QString& text, const QFont& font, QPointF centre, qreal letterSpacing = 0) {
    const QFontMetricsF metrics(font);
    QPainterPath path;
    qreal x = 0;
    for (const QChar character : text) {
        path.addText(x, 0, font, QString(character));
        x += metrics.horizontalAdvance(character) + letterSpacing;
    }
    return path.translated(centre - path.boundingRect().center());
}

// Yellow words with a dark outline and a soft drop shadow, so they read on gold as well as on dark ground.
void DrawWords(QPainter& painter, const QPainterPath& words, qreal outlineWidth, const QColor& outline) {
    const QRectF ink = words.boundingRect();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QColor shadow = outline;
    shadow.setAlphaF(0.55);
    painter.setPen(QPen(shadow, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(words.translated(0.6, 0.9));
    painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(words);
    QLinearGradient yellow(ink.topLeft(), ink.bottomLeft());
    yellow.setColorAt(0.0, QColor(0xff, 0xfb, 0xc8));
    yellow.setColorAt(0.35, QColor(0xff, 0xe6, 0x3a));
    yellow.setColorAt(0.7, QColor(0xff, 0xc8, 0x10));
    yellow.setColorAt(1.0, QColor(0xf0, 0x9c, 0x00));
    painter.setPen(Qt::NoPen);
    painter.setBrush(yellow);
    painter.drawPath(words);
    painter.restore();
}

// ---------------------------------------------------------------------------------------------------------
// The icon: a dusk sky over a shore, mirrored in still water. Drawn in a 160 x 160 frame and scaled;
// below 48 device pixels the finer things are left out or thickened so that the picture still reads.

constexpr qreal IconFrame = 160;
constexpr qreal WaterLine = 108;  // where the shore meets the water, in frame units

struct IconDetail {
    qreal scale;     // device pixels per frame unit
    bool small;      // 16..24 px: the simplest composition
    bool medium;     // 32 px
    qreal hairline;  // the thinnest stroke that still shows, in frame units
};

QColor Silhouette() {
    return QColor(0x1c, 0x10, 0x30);
}

void DrawSky(QPainter& painter, const IconDetail& detail) {
    QLinearGradient sky(0, 0, 0, WaterLine);
    sky.setColorAt(0.0, QColor(0x1e, 0x12, 0x45));
    sky.setColorAt(0.3, QColor(0x46, 0x24, 0x7a));
    sky.setColorAt(0.58, QColor(0x8e, 0x43, 0x9c));
    sky.setColorAt(0.8, QColor(0xdb, 0x72, 0xaa));
    sky.setColorAt(1.0, QColor(0xfb, 0xb4, 0xa6));
    painter.fillRect(QRectF(0, 0, IconFrame, WaterLine), sky);

    if (detail.small) return;
    // Faint stars in the darker upper sky.
    const int count = detail.medium ? 10 : 34;
    for (int index = 0; index < count; ++index) {
        const qreal x = 4 + Noise(index * 3 + 1) * (IconFrame - 8);
        const qreal y = 3 + std::pow(Noise(index * 3 + 2), 1.6) * 62;
        const qreal brightness = 0.35 + 0.65 * Noise(index * 3 + 3) * (1 - y / 80);
        const qreal radius = std::max(detail.hairline * 0.5, 0.45 + 0.5 * Noise(index * 7 + 5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 244, 250, static_cast<int>(255 * brightness)));
        painter.drawEllipse(QPointF(x, y), radius, radius);
    }
}

void DrawMoon(QPainter& painter, const IconDetail& detail) {
    const QPointF centre = detail.small ? QPointF(114, 38) : QPointF(118, 34);
    const qreal radius = detail.small ? 27 : detail.medium ? 18 : 15;
    QRadialGradient glow(centre, radius * 2.6);
    glow.setColorAt(0.0, QColor(255, 236, 214, 120));
    glow.setColorAt(0.45, QColor(255, 220, 230, 40));
    glow.setColorAt(1.0, QColor(255, 220, 230, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius * 2.6, radius * 2.6);

    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    QPainterPath shadow;
    shadow.addEllipse(centre + QPointF(-radius * 0.52, -radius * 0.3), radius * 0.9, radius * 0.9);
    const QPainterPath crescent = disc.subtracted(shadow);
    QLinearGradient light(centre + QPointF(-radius, -radius), centre + QPointF(radius, radius));
    light.setColorAt(0.0, QColor(0xff, 0xfb, 0xe8));
    light.setColorAt(1.0, QColor(0xff, 0xe2, 0xa0));
    painter.setBrush(light);
    painter.drawPath(crescent);
}

// A four-pointed sparkle with a soft halo.
void DrawSparkle(QPainter& painter, QPointF centre, qreal arm, qreal waist, const QColor& colour,
                 qreal halo) {
    if (halo > 0) {
        QRadialGradient glow(centre, halo);
        QColor inner = colour;
        inner.setAlpha(150);
        QColor outer = colour;
        outer.setAlpha(0);
        glow.setColorAt(0.0, inner);
        glow.setColorAt(1.0, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, halo, halo);
    }
    QPainterPath star;
    star.moveTo(centre + QPointF(0, -arm));
    star.quadTo(centre + QPointF(waist, -waist), centre + QPointF(arm, 0));
    star.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, arm));
    star.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-arm, 0));
    star.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -arm));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(star);
}

void DrawBrightStar(QPainter& painter, const IconDetail& detail) {
    if (detail.small) {
        DrawSparkle(painter, QPointF(48, 34), 21, 5, QColor(0xff, 0xfa, 0xf0), 0);
        return;
    }
    const QPointF centre(74, 25);
    DrawSparkle(painter, centre, 12, 1.5, QColor(0xff, 0xfa, 0xf2), 14);
    // A shorter diagonal cross makes it twinkle.
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(45);
    turn.translate(-centre.x(), -centre.y());
    painter.save();
    painter.setTransform(turn, true);
    DrawSparkle(painter, centre, 5.5, 1.0, QColor(0xff, 0xf4, 0xfa, 220), 0);
    painter.restore();
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 1.6, 1.6);
}

// One branch and, recursively, its twigs. Angles are in degrees, 0 pointing up.
void DrawBranch(QPainter& painter, QPointF start, qreal angle, qreal length, qreal width, int depth,
                unsigned salt, const IconDetail& detail) {
    const qreal bend = (Noise(salt) - 0.5) * 16;
    const qreal radians = (angle + bend) * Pi / 180;
    const QPointF end = start + QPointF(std::sin(radians), -std::cos(radians)) * length;
    const QPointF middle =
        (start + end) / 2 + QPointF(std::cos(radians), std::sin(radians)) * (bend * 0.04 * length / 4);
    QPainterPath limb;
    limb.moveTo(start);
    limb.quadTo(middle, end);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(Silhouette(), std::max(width, detail.hairline), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(limb);
    if (depth == 0) return;
    const int twigs = 2 + (Noise(salt * 5 + 1) > 0.6 ? 1 : 0);
    for (int index = 0; index < twigs; ++index) {
        const unsigned twigSalt = salt * 31 + static_cast<unsigned>(index) * 7 + 3;
        const qreal spread =
            (index - (twigs - 1) / 2.0) * (twigs == 3 ? 30 : 44) + (Noise(twigSalt) - 0.5) * 16;
        const qreal shrink = 0.62 + Noise(twigSalt + 1) * 0.2;
        DrawBranch(painter, end, angle + spread * 0.9, length * shrink, width * 0.64, depth - 1, twigSalt,
                   detail);
    }
}

void DrawTree(QPainter& painter, QPointF root, qreal height, qreal trunkWidth, qreal lean, unsigned salt,
              const IconDetail& detail) {
    // Fewer twigs when the tree is only a few pixels tall, or they run together into a blot.
    const qreal pixelsTall = height * detail.scale;
    const int depth = pixelsTall > 60   ? 5
                      : pixelsTall > 30 ? 4
                      : pixelsTall > 14 ? 3
                      : pixelsTall > 8  ? 2
                                        : 1;
    // The trunk splits low, as windswept shore trees do.
    const qreal trunkLength = height * 0.42;
    const qreal radians = lean * Pi / 180;
    const QPointF fork = root + QPointF(std::sin(radians), -std::cos(radians)) * trunkLength;
    QPainterPath trunk;
    trunk.moveTo(root + QPointF(-trunkWidth * 0.9, 0.5));
    trunk.quadTo(root + QPointF(-trunkWidth * 0.45, -trunkLength * 0.2),
                 fork + QPointF(-trunkWidth * 0.35, 0));
    trunk.lineTo(fork + QPointF(trunkWidth * 0.35, 0));
    trunk.quadTo(root + QPointF(trunkWidth * 0.45, -trunkLength * 0.2),
                 root + QPointF(trunkWidth * 0.9, 0.5));
    trunk.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Silhouette());
    painter.drawPath(trunk);
    const qreal limb = height * 0.58 * 0.62;
    DrawBranch(painter, fork, lean - 24, limb, trunkWidth * 0.62, depth - 1, salt + 11, detail);
    DrawBranch(painter, fork, lean + 18, limb * 1.05, trunkWidth * 0.66, depth - 1, salt + 23, detail);
    if (!detail.small)
        DrawBranch(painter, fork, lean - 2, limb * 0.95, trunkWidth * 0.5, depth - 1, salt + 37, detail);
}

// The shore: a low bank rising into a knoll on the left.
QPainterPath ShorePath() {
    QPainterPath shore;
    shore.moveTo(-1, WaterLine + 1);
    shore.lineTo(-1, 92);
    shore.cubicTo(12, 90, 26, 93, 40, 98);
    shore.cubicTo(52, 102, 66, 101.5, 84, 101.5);
    shore.cubicTo(110, 101.5, 124, 104.5, 140, 106);
    shore.cubicTo(150, 106.8, 156, 107, IconFrame + 1, 107);
    shore.lineTo(IconFrame + 1, WaterLine + 1);
    shore.closeSubpath();
    return shore;
}

// A girl sitting with her arms round her knees, facing the moon; a cat sits beside her.
void DrawFigureAndCat(QPainter& painter, const IconDetail& detail) {
    const QColor ink = Silhouette();
    painter.setBrush(Qt::NoBrush);
    auto limb = [&](QPointF from, QPointF to, qreal width) {
        painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from, to);
    };
    if (detail.small) {
        // At a few pixels only the outline of someone sitting remains: a head over a rounded back.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        QPainterPath seated;
        seated.moveTo(74, 102);
        seated.cubicTo(73, 92, 76, 86, 84, 85);
        seated.cubicTo(92, 86, 97, 94, 99, 102);
        seated.closeSubpath();
        painter.drawPath(seated);
        painter.drawEllipse(QPointF(83.5, 78), 6.5, 6.5);
        return;
    }
    // Back and hips.
    QPainterPath body;
    body.moveTo(77.5, 101.8);
    body.cubicTo(76.6, 96, 77.4, 90, 80.2, 85.6);
    body.lineTo(85.6, 85.2);
    body.cubicTo(86.6, 89, 86.4, 94, 85.2, 98);
    body.lineTo(84, 101.8);
    body.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(body);
    // Thigh up to the knee, shin down to the foot.
    limb(QPointF(81.5, 99.2), QPointF(92.6, 89.4), 5.4);
    limb(QPointF(92.6, 89.4), QPointF(96.6, 100.6), 4.2);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(94.4, 99, 6.4, 2.8));
    // Arm round the knees.
    limb(QPointF(84.2, 87.2), QPointF(90.8, 93.6), 2.6);
    limb(QPointF(90.8, 93.6), QPointF(94, 91.4), 2.2);
    // Head, tipped up towards the moon, with a bun of hair.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(83.4, 80.4), 4.4, 4.6);
    painter.drawEllipse(QPointF(79.2, 78.6), 2.4, 2.4);
    limb(QPointF(83.0, 83.2), QPointF(83.2, 86.6), 3.2);

    // The cat, seen from behind and a little to the side, tail curled along the ground.
    QPainterPath cat;
    cat.moveTo(104.2, 102);
    cat.cubicTo(101.2, 101.8, 100.8, 96.5, 102.2, 93.6);
    cat.cubicTo(102.8, 92.2, 103.2, 91.2, 103.0, 89.8);
    // Left ear.
    cat.lineTo(102.6, 85.4);
    cat.lineTo(104.6, 87.4);
    cat.lineTo(106.6, 87.4);
    // Right ear.
    cat.lineTo(108.4, 85.4);
    cat.lineTo(108.2, 89.8);
    cat.cubicTo(108.2, 91.2, 108.6, 92.2, 109.0, 93.6);
    cat.cubicTo(110.6, 96.5, 110.2, 101.8, 107.0, 102);
    cat.closeSubpath();
    painter.drawPath(cat);
    QPainterPath tail;
    tail.moveTo(108.4, 101.2);
    tail.cubicTo(112.2, 101.8, 115.6, 101.2, 116.4, 98.4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, std::max<qreal>(1.5, detail.hairline), Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(tail);
}

void DrawLand(QPainter& painter, const IconDetail& detail) {
    if (detail.small) {
        DrawTree(painter, QPointF(30, 96), 78, 12, -4, 101, detail);
    } else {
        DrawTree(painter, QPointF(22, 92.5), 62, 4.4, -4, 101, detail);
        DrawTree(painter, QPointF(141, 106.2), 30, 2.4, 6, 211, detail);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Silhouette());
    painter.drawPath(ShorePath());
    if (detail.small) painter.drawRect(QRectF(-1, 101, IconFrame + 2, WaterLine - 100));
    DrawFigureAndCat(painter, detail);
}

// The water mirrors everything above the shore line, with a slight ripple and a darker, cooler tint.
void DrawWater(QImage& image, const IconDetail& detail) {
    const int width = image.width();
    const int line = static_cast<int>(std::lround(WaterLine * detail.scale));
    const QImage above = image.copy(0, 0, width, line);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int y = line; y < image.height(); ++y) {
        const int source = 2 * line - 1 - y;
        if (source < 0) break;
        const qreal depth = (y - line) / detail.scale;  // in frame units below the shore line
        const qreal ripple =
            detail.small ? 0 : std::sin(depth * 1.7) * std::min(1.0, depth / 10) * 0.6 * detail.scale;
        // The plain row first, so that a shifted row leaves no see-through gap at the edge.
        painter.drawImage(QRectF(0, y, width, 1), above, QRectF(0, source, width, 1));
        painter.drawImage(QRectF(ripple, y, width, 1), above, QRectF(0, source, width, 1));
    }
    painter.scale(detail.scale, detail.scale);
    QLinearGradient tint(0, WaterLine, 0, IconFrame);
    tint.setColorAt(0.0, QColor(0x2a, 0x18, 0x5a, 90));
    tint.setColorAt(1.0, QColor(0x14, 0x0a, 0x36, 190));
    painter.fillRect(QRectF(0, WaterLine, IconFrame, IconFrame - WaterLine), tint);

    // Moonlight on the water: a broken path of light under the moon that widens towards the viewer,
    // and a few pale ripples elsewhere.
    const qreal moonX = detail.small ? 114 : 118;
    const int streaks = detail.small ? 2 : detail.medium ? 4 : 8;
    for (int index = 0; index < streaks; ++index) {
        const qreal step = static_cast<qreal>(index) / streaks;
        const qreal y =
            detail.small ? WaterLine + 14 + index * 18 : WaterLine + 5 + 44 * std::pow(step, 1.25);
        const qreal halfWidth =
            (detail.small ? 16 : 3 + 9 * step) + (detail.small ? 0 : Noise(index + 40) * 3);
        const qreal x = moonX + (Noise(index + 60) - 0.5) * 5;
        QColor light(0xff, 0xea, 0xd4, static_cast<int>(210 - 120 * step));
        painter.setPen(QPen(light, std::max<qreal>(detail.small ? 5 : 1.1 + 0.6 * step, detail.hairline),
                            Qt::SolidLine, Qt::RoundCap));
        if (index % 3 == 1 && !detail.small) {
            // Broken by a ripple.
            const qreal gap = 1.2 + Noise(index + 70) * 2;
            painter.drawLine(QPointF(x - halfWidth, y), QPointF(x - gap, y));
            painter.drawLine(QPointF(x + gap + 1.5, y), QPointF(x + halfWidth, y));
        } else {
            painter.drawLine(QPointF(x - halfWidth, y), QPointF(x + halfWidth, y));
        }
    }
    if (!detail.small) {
        for (int index = 0; index < 7; ++index) {
            const qreal y = WaterLine + 9 + index * 7 + Noise(index + 80) * 3;
            const qreal x = 10 + Noise(index + 90) * 80;
            const qreal length = 8 + Noise(index + 100) * 14;
            painter.setPen(QPen(QColor(0xf0, 0xb8, 0xe0, 70), std::max<qreal>(0.8, detail.hairline),
                                Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(x, y), QPointF(x + length, y));
        }
    }
}

QImage DrawIcon(int pixels) {
    IconDetail detail{};
    detail.scale = pixels / IconFrame;
    detail.small = pixels <= 24;
    detail.medium = pixels > 24 && pixels < 48;
    detail.hairline = 0.85 / detail.scale;

    QImage scene = NewCanvas(QSize(pixels, pixels), 1);
    {
        QPainter painter(&scene);
        BeginPainting(painter, detail.scale);
        DrawSky(painter, detail);
        DrawMoon(painter, detail);
        DrawBrightStar(painter, detail);
        DrawLand(painter, detail);
    }
    DrawWater(scene, detail);

    // Round the corners and give the tile a thin rim so that it stands off any background.
    QImage icon = NewCanvas(QSize(pixels, pixels), 1);
    QPainter painter(&icon);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const qreal inset = pixels <= 32 ? 0 : pixels / 64.0;
    const qreal radius = pixels * 0.18;
    const QRectF tile(inset, inset, pixels - 2 * inset, pixels - 2 * inset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scene);
    painter.drawRoundedRect(tile, radius, radius);
    const qreal rim = std::max<qreal>(1, pixels / 128.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x12, 0x08, 0x24, pixels <= 32 ? 110 : 160), rim));
    painter.drawRoundedRect(tile.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2), radius - rim / 2,
                            radius - rim / 2);
    return icon;
}

// ---------------------------------------------------------------------------------------------------------
// The banner: a golden scroll on grey, with the title on two dark panels. The window shows only its
// first 217 columns, so everything stays left of that.

constexpr QSize BannerSize(220, 29);
constexpr qreal BannerShown = 217;

QLinearGradient GoldAcross(qreal top, qreal bottom) {
    QLinearGradient gold(0, top, 0, bottom);
    gold.setColorAt(0.0, QColor(0xff, 0xf4, 0xb4));
    gold.setColorAt(0.18, QColor(0xf6, 0xd2, 0x5a));
    gold.setColorAt(0.5, QColor(0xd9, 0xa2, 0x26));
    gold.setColorAt(0.82, QColor(0xb0, 0x74, 0x12));
    gold.setColorAt(1.0, QColor(0xe0, 0xac, 0x3a));
    return gold;
}

// A rolled end of the scroll: a short cylinder standing on end, lit from the left.
void DrawScrollRoll(QPainter& painter, qreal left, qreal width, qreal top, qreal bottom) {
    QLinearGradient round(left, 0, left + width, 0);
    round.setColorAt(0.0, QColor(0x8a, 0x55, 0x0c));
    round.setColorAt(0.3, QColor(0xff, 0xee, 0x9c));
    round.setColorAt(0.55, QColor(0xe6, 0xb0, 0x36));
    round.setColorAt(1.0, QColor(0x7a, 0x48, 0x08));
    painter.setPen(QPen(QColor(0x5a, 0x34, 0x04), 0.8));
    painter.setBrush(round);
    painter.drawRoundedRect(QRectF(left, top, width, bottom - top), width / 2.4, 2.2);
    // The rod's knobs.
    QLinearGradient knob(left, 0, left + width, 0);
    knob.setColorAt(0.0, QColor(0x5c, 0x2a, 0x10));
    knob.setColorAt(0.4, QColor(0xc0, 0x6a, 0x3a));
    knob.setColorAt(1.0, QColor(0x4a, 0x1e, 0x08));
    painter.setBrush(knob);
    painter.setPen(QPen(QColor(0x3a, 0x18, 0x04), 0.6));
    const qreal knobWidth = width * 0.6;
    const qreal knobLeft = left + (width - knobWidth) / 2;
    painter.drawRoundedRect(QRectF(knobLeft, top - 1.6, knobWidth, 2.2), 0.9, 0.9);
    painter.drawRoundedRect(QRectF(knobLeft, bottom - 0.6, knobWidth, 2.2), 0.9, 0.9);
}

void DrawPanel(QPainter& painter, const QRectF& panel) {
    // A thin dark groove, then the panel itself.
    painter.setPen(QPen(QColor(0x7a, 0x4c, 0x08), 1));
    QLinearGradient dark(panel.topLeft(), panel.bottomLeft());
    dark.setColorAt(0.0, QColor(0x55, 0x1a, 0x2a));
    dark.setColorAt(0.5, QColor(0x3a, 0x0c, 0x1c));
    dark.setColorAt(1.0, QColor(0x24, 0x05, 0x10));
    painter.setBrush(dark);
    painter.drawRoundedRect(panel, 2.5, 2.5);
    painter.setPen(QPen(QColor(255, 240, 200, 70), 0.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(panel.left() + 2, panel.bottom() + 0.8),
                     QPointF(panel.right() - 2, panel.bottom() + 0.8));
}

QImage DrawBanner(qreal scale) {
    QImage image = NewCanvas(BannerSize, scale);
    QPainter painter(&image);
    BeginPainting(painter, scale);
    painter.fillRect(QRectF(0, 0, BannerSize.width(), BannerSize.height()), QColor(0x9f, 0x9f, 0x9f));

    const qreal top = 3.5;
    const qreal bottom = 25.5;
    const qreal rollWidth = 8;
    const qreal leftRoll = 1.5;
    const qreal rightRoll = BannerShown - 1.5 - rollWidth;

    // The sheet between the rolls, with a faint shadow on the ground.
    const QRectF sheet(leftRoll + rollWidth / 2, top, rightRoll - leftRoll, bottom - top);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRect(sheet.translated(0.8, 1.2));
    painter.setBrush(GoldAcross(top, bottom));
    painter.setPen(QPen(QColor(0x6a, 0x40, 0x06), 0.8));
    painter.drawRect(sheet);
    // A fine engraved line along the sheet's edges.
    painter.setPen(QPen(QColor(0x8c, 0x5a, 0x0c, 170), 0.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet.adjusted(3, 1.6, -3, -1.6));

    // The sheet darkens where it turns into the rolls.
    for (const bool left : {true, false}) {
        const qreal edge = left ? sheet.left() : sheet.right();
        const qreal inward = left ? 7 : -7;
        QLinearGradient turn(edge, 0, edge + inward, 0);
        turn.setColorAt(0.0, QColor(0x5a, 0x30, 0x00, 150));
        turn.setColorAt(1.0, QColor(0x5a, 0x30, 0x00, 0));
        painter.fillRect(QRectF(std::min(edge, edge + inward), sheet.top() + 0.4, 7, sheet.height() - 0.8),
                         turn);
    }

    DrawScrollRoll(painter, leftRoll, rollWidth, top - 1.5, bottom + 1.5);
    DrawScrollRoll(painter, rightRoll, rollWidth, top - 1.5, bottom + 1.5);

    const QFont font = WordsFont(17);
    const QRectF leftPanel(17.5, 5.5, 104, 18);
    const QRectF rightPanel(141.5, 5.5, 58, 18);
    DrawPanel(painter, leftPanel);
    DrawPanel(painter, rightPanel);

    // A small heart between the panels: the pair.
    const QPointF heart((leftPanel.right() + rightPanel.left()) / 2, 14.5);
    QPainterPath shape;
    shape.moveTo(heart + QPointF(0, 5));
    shape.cubicTo(heart + QPointF(-7, 0), heart + QPointF(-4, -6), heart + QPointF(0, -2.5));
    shape.cubicTo(heart + QPointF(4, -6), heart + QPointF(7, 0), heart + QPointF(0, 5));
    QLinearGradient red(heart + QPointF(0, -5), heart + QPointF(0, 5));
    red.setColorAt(0.0, QColor(0xff, 0x6a, 0x7a));
    red.setColorAt(1.0, QColor(0xb0, 0x10, 0x28));
    painter.setPen(QPen(QColor(0x5a, 0x06, 0x12), 0.7));
    painter.setBrush(red);
    painter.drawPath(shape);

    DrawWords(painter, WordsPath(QStringLiteral("姓名+星座"), font, leftPanel.center()), 2.0,
              QColor(0x1a, 0x02, 0x06));
    DrawWords(painter, WordsPath(QStringLiteral("配对"), font, rightPanel.center(), 2), 2.0,
              QColor(0x1a, 0x02, 0x06));
    return image;
}

// ---------------------------------------------------------------------------------------------------------
// The button face. The button shows columns 16..216 of it, so the face, the words and the inner ornaments
// are centred on that part; only the gold finials at the far ends lie in the columns that are cut off.

constexpr QSize ButtonSize(235, 46);
constexpr qreal ButtonShownLeft = 16;
constexpr qreal ButtonShownRight = 217;

QImage DrawButton(qreal scale) {
    QImage image = NewCanvas(ButtonSize, scale);
    QPainter painter(&image);
    BeginPainting(painter, scale);

    const QRectF face(ButtonShownLeft + 1.5, 2.5, ButtonShownRight - ButtonShownLeft - 3,
                      ButtonSize.height() - 5);
    const qreal radius = 9;
    const qreal middle = (ButtonShownLeft + ButtonShownRight) / 2;

    // Gold finials beyond the face's ends; the button itself cuts them off, the full picture shows them.
    for (const qreal x : {ButtonShownLeft - 8.5, ButtonShownRight + 8.5}) {
        const QPointF centre(x, face.center().y());
        painter.save();
        painter.translate(centre);
        painter.scale(1, 0.75);
        DrawSparkle(painter, QPointF(0, 0), 7.5, 1.4, QColor(0x8a, 0x56, 0x0a), 0);
        DrawSparkle(painter, QPointF(0, 0), 6.5, 1.2, QColor(0xf0, 0xc0, 0x48), 0);
        painter.restore();
    }

    // Drop shadow.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(face.translated(0, 1.2), radius, radius);

    // Gold rim.
    QLinearGradient rim(0, face.top(), 0, face.bottom());
    rim.setColorAt(0.0, QColor(0xff, 0xf2, 0xa8));
    rim.setColorAt(0.45, QColor(0xe4, 0xaa, 0x30));
    rim.setColorAt(0.55, QColor(0xc8, 0x8a, 0x1c));
    rim.setColorAt(1.0, QColor(0x8a, 0x56, 0x0a));
    painter.setPen(QPen(QColor(0x4a, 0x2c, 0x04), 0.8));
    painter.setBrush(rim);
    painter.drawRoundedRect(face, radius, radius);

    // The dark-blue face inside the rim.
    const QRectF inner = face.adjusted(2.5, 2.5, -2.5, -2.5);
    QLinearGradient blue(0, inner.top(), 0, inner.bottom());
    blue.setColorAt(0.0, QColor(0x3c, 0x62, 0xc4));
    blue.setColorAt(0.48, QColor(0x1a, 0x36, 0x8c));
    blue.setColorAt(0.52, QColor(0x10, 0x26, 0x6c));
    blue.setColorAt(1.0, QColor(0x1c, 0x3a, 0x86));
    painter.setPen(QPen(QColor(0x06, 0x10, 0x30), 0.8));
    painter.setBrush(blue);
    painter.drawRoundedRect(inner, radius - 2.5, radius - 2.5);
    // Gloss on the upper half.
    QLinearGradient gloss(0, inner.top(), 0, inner.center().y());
    gloss.setColorAt(0.0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    const QRectF shine(inner.left() + 2, inner.top() + 1.2, inner.width() - 4, inner.height() / 2 - 1.2);
    painter.drawRoundedRect(shine, radius - 4, radius - 4);

    // Gold sparkles near each end of the face.
    for (const qreal x : {inner.left() + 13, inner.right() - 13}) {
        DrawSparkle(painter, QPointF(x, face.center().y()), 8, 1.6, QColor(0xff, 0xd8, 0x50), 0);
        DrawSparkle(painter, QPointF(x, face.center().y()), 4, 0.8, QColor(0xff, 0xfa, 0xd8), 0);
    }

    const QFont font = WordsFont(21);
    DrawWords(painter, WordsPath(QStringLiteral("马上开始配对"), font, QPointF(middle, face.center().y()), 1),
              2.2, QColor(0x04, 0x0a, 0x24));
    return image;
}

// ---------------------------------------------------------------------------------------------------------

// The CRC-32 of a PNG chunk (ISO 3309, as zlib computes it).
quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The image as an 8-bit RGBA PNG whose rows are all stored unfiltered, deflated at zlib's highest level.
// The program decodes these pictures at every start, and unfiltered rows decode in half the time of those
// libpng filters (mostly Paeth); Qt's PNG writer has no way to turn the filters off. Unfiltered, these
// pictures compress as well.
QByteArray EncodeUnfilteredPng(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);  // R, G, B, A, not premultiplied
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    QByteArray rows;
    rows.reserve((rowBytes + 1) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        rows.append('\0');  // filter type None
        rows.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes);
    }
    auto number = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16 & 0xff), char(value >> 8 & 0xff),
                              char(value & 0xff)};
        return QByteArray(bytes, 4);
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    auto addChunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type, 4) + data;
        png += number(quint32(data.size())) + typed + number(Crc32(typed));
    };
    // Width, height, 8 bits a sample, RGBA, deflate, adaptive filtering (here always None), not interlaced.
    addChunk("IHDR", number(rgba.width()) + number(rgba.height()) + QByteArray("\x08\x06\0\0\0", 5));
    // The resolution, in dots a metre, as Qt's writer stores it.
    addChunk("pHYs", number(rgba.dotsPerMeterX()) + number(rgba.dotsPerMeterY()) + QByteArray(1, '\x01'));
    // qCompress gives a zlib stream behind the 4-byte length of what it compressed.
    addChunk("IDAT", qCompress(rows, 9).mid(4));
    addChunk("IEND", QByteArray());
    return png;
}

// The pictures the program decodes are written unfiltered; the icons, which only the desktop and Windows
// read, by Qt's writer.
enum class Rows { Unfiltered, FilteredByQt };

bool Save(const QImage& image, const QString& path, Rows rows) {
    bool saved = false;
    if (rows == Rows::FilteredByQt) {
        saved = image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG");
    } else {
        QFile file(path);
        const QByteArray png = EncodeUnfilteredPng(image);
        saved = file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
    }
    if (!saved) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures <resources folder>\n");
        return EXIT_FAILURE;
    }
    // No window is opened; drawing into images needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("pictures"))) return EXIT_FAILURE;
    bool written = true;
    const QString pictures = folder.filePath(QStringLiteral("pictures/"));
    written &= Save(DrawIcon(160), pictures + QStringLiteral("icon.png"), Rows::Unfiltered);
    written &= Save(DrawIcon(320), pictures + QStringLiteral("icon@2x.png"), Rows::Unfiltered);
    written &= Save(DrawBanner(1), pictures + QStringLiteral("banner.png"), Rows::Unfiltered);
    written &= Save(DrawBanner(2), pictures + QStringLiteral("banner@2x.png"), Rows::Unfiltered);
    written &= Save(DrawButton(1), pictures + QStringLiteral("button.png"), Rows::Unfiltered);
    written &= Save(DrawButton(2), pictures + QStringLiteral("button@2x.png"), Rows::Unfiltered);

    // The desktop's icon in each size of the icon theme; the build installs each under the app id's name.
    if (!folder.mkpath(QStringLiteral("icons"))) return EXIT_FAILURE;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        written &= Save(DrawIcon(size), folder.filePath(QStringLiteral("icons/%1x%1.png").arg(size)),
                        Rows::FilteredByQt);
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
