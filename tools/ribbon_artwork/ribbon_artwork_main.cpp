// Writes the images of the ribbon's themed icons below the folder given as
// the only argument ("ribbon/icons/<image>.png" and "<image>_<size>.png" for
// 16, 24 and 32 pixels) and the resource list "ribbon_artwork.qrc" beside
// them. The icon table tints most of them: single-tint pictures are drawn in
// one ink, two-tone pictures in white (light part) and black (dark part),
// logos and flags in their own colours. The output depends on nothing but
// this program.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kInk(30, 30, 30);
const QColor kLight(Qt::white);
const QColor kDark(Qt::black);

// Every picture is drawn on a 32 x 32 grid and scaled to the file's size.
class TCanvas
{
public:
    explicit TCanvas(QPainter& painter) : p(painter) {}

    void pen(const QColor& color, qreal width = 2.5)
    {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    void fill(const QColor& color)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    }
    void line(qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
    void rect(qreal x, qreal y, qreal w, qreal h) { p.drawRect(QRectF(x, y, w, h)); }
    void round(qreal x, qreal y, qreal w, qreal h, qreal r) { p.drawRoundedRect(QRectF(x, y, w, h), r, r); }
    void ellipse(qreal cx, qreal cy, qreal r) { p.drawEllipse(QPointF(cx, cy), r, r); }
    void polygon(std::initializer_list<QPointF> points) { p.drawPolygon(QPolygonF(QList<QPointF>(points))); }
    void polyline(std::initializer_list<QPointF> points) { p.drawPolyline(QPolygonF(QList<QPointF>(points))); }
    void arc(qreal cx, qreal cy, qreal r, int startDegrees, int spanDegrees)
    {
        p.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), startDegrees * 16, spanDegrees * 16);
    }
    // A page with a folded corner.
    void sheet(qreal x, qreal y, qreal w, qreal h, const QColor& color)
    {
        pen(color, 2);
        polygon({{x, y}, {x + w - 6, y}, {x + w, y + 6}, {x + w, y + h}, {x, y + h}});
        polyline({{x + w - 6, y}, {x + w - 6, y + 6}, {x + w, y + 6}});
    }
    void folder(const QColor& color)
    {
        fill(color);
        polygon({{3, 8}, {12, 8}, {15, 11}, {29, 11}, {29, 26}, {3, 26}});
    }
    void disc(const QColor& outer)
    {
        pen(outer, 2.5);
        ellipse(16, 16, 12);
        ellipse(16, 16, 3);
    }
    void padlock(qreal x, qreal y, const QColor& color)
    {
        pen(color, 1.8);
        arc(x + 4, y + 4, 3, 0, 180);
        line(x + 1, y + 4, x + 1, y + 5);
        line(x + 7, y + 4, x + 7, y + 5);
        fill(color);
        rect(x, y + 5, 8, 6);
    }
    void magnifier(const QColor& color)
    {
        pen(color, 2.5);
        ellipse(13, 13, 8);
        pen(color, 4);
        line(19, 19, 28, 28);
    }
    void wave(qreal x, qreal y, qreal w, qreal amplitude, const QColor& color, qreal width = 2)
    {
        QPainterPath path(QPointF(x, y));
        for (int i = 1; i <= 24; ++i)
            path.lineTo(x + w * i / 24.0, y - amplitude * std::sin(i * 2 * M_PI / 24.0 * 2));
        pen(color, width);
        p.drawPath(path);
    }
    // A digit as seven segments in the box (x, y, 8, 14); -1 draws a star.
    void digit(int value, qreal x, qreal y, const QColor& color)
    {
        static const int segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
        pen(color, 2);
        if (value < 0) {
            line(x + 4, y + 1, x + 4, y + 13);
            line(x, y + 4, x + 8, y + 10);
            line(x, y + 10, x + 8, y + 4);
            return;
        }
        const int bits = segments[value];
        const QPointF a(x, y), b(x + 8, y), c(x, y + 7), d(x + 8, y + 7), e(x, y + 14), f(x + 8, y + 14);
        if (bits & 0x01) line(a.x(), a.y(), b.x(), b.y());
        if (bits & 0x02) line(b.x(), b.y(), d.x(), d.y());
        if (bits & 0x04) line(d.x(), d.y(), f.x(), f.y());
        if (bits & 0x08) line(e.x(), e.y(), f.x(), f.y());
        if (bits & 0x10) line(c.x(), c.y(), e.x(), e.y());
        if (bits & 0x20) line(a.x(), a.y(), c.x(), c.y());
        if (bits & 0x40) line(c.x(), c.y(), d.x(), d.y());
    }
    // Draws a right-pointing picture turned by quarter turns.
    void turned(int quarterTurns, const std::function<void()>& draw)
    {
        p.save();
        p.translate(16, 16);
        p.rotate(90.0 * quarterTurns);
        p.translate(-16, -16);
        draw();
        p.restore();
    }
    // Marker pole with a flag to the right (+1), to the left (-1) or both (0).
    void marker(int side, bool diamond, bool locked, const QColor& light, const QColor& dark)
    {
        fill(dark);
        rect(15, 4, 2.5, 25);
        fill(light);
        if (diamond)
            polygon({{16, 2}, {24, 9}, {16, 16}, {8, 9}});
        if (!diamond && side >= 0)
            polygon({{17.5, 3}, {29, 9}, {17.5, 15}});
        if (!diamond && side <= 0)
            polygon({{15, 3}, {3, 9}, {15, 15}});
        if (locked)
            padlock(21, 18, dark);
    }

    QPainter& p;
};

void Arrow(TCanvas& c, const QString& kind, int turns, const QColor& color)
{
    c.turned(turns, [&] {
        if (kind == u"nav") {
            c.pen(color, 4);
            c.polyline({{11, 6}, {21, 16}, {11, 26}});
        } else if (kind == u"dir") {
            c.fill(color);
            c.polygon({{9, 6}, {25, 16}, {9, 26}});
        } else {
            c.fill(color);
            c.polygon({{4, 12}, {16, 12}, {16, 5}, {28, 16}, {16, 27}, {16, 20}, {4, 20}});
        }
    });
}

int Turns(const QString& direction)
{
    if (direction == u"down")
        return 1;
    if (direction == u"left")
        return 2;
    if (direction == u"up")
        return 3;
    return 0;
}

// Draws the picture of an image name; false for a name it does not know.
bool Draw(TCanvas& c, const QString& name)
{
    const QColor ink = kInk;
    if (name.startsWith(u"arrow_")) {
        const QStringList parts = name.split(u'_');
        Arrow(c, parts.value(1), Turns(parts.value(2)), ink);
        return true;
    }
    if (name.startsWith(u"number_round_")) {
        c.pen(ink, 2);
        c.ellipse(16, 16, 13);
        const QString rest = name.mid(13);
        c.digit(rest == u"any" ? -1 : rest.toInt(), 12, 9, ink);
        return true;
    }
    if (name.startsWith(u"marker_edge_")) {
        const int side = name.endsWith(u"next") ? 1 : -1;
        c.marker(0, false, false, kLight, kDark);
        c.fill(kDark);
        if (side > 0)
            c.polygon({{22, 20}, {30, 24}, {22, 28}});
        else
            c.polygon({{10, 20}, {2, 24}, {10, 28}});
        return true;
    }
    if (name.startsWith(u"marker_")) {
        const bool locked = name.endsWith(u"_locked");
        const QString what = name.section(u'_', 1, 1);
        const int side = what == u"start" ? 1 : what == u"end" ? -1 : 0;
        c.marker(side, what == u"index", locked, kLight, kDark);
        if (what == u"frontier") {
            c.fill(kDark);
            c.rect(8, 27, 16, 2);
        }
        return true;
    }
    if (name.startsWith(u"flag_")) {
        struct TFlag { const char* name; QColor a, b, c; bool vertical; };
        const TFlag flags[] = {
            {"flag_germany", QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0), false},
            {"flag_france", QColor(0, 85, 164), QColor(255, 255, 255), QColor(239, 65, 53), true},
            {"flag_italy", QColor(0, 146, 70), QColor(255, 255, 255), QColor(206, 43, 55), true},
            {"flag_spain", QColor(170, 21, 27), QColor(241, 191, 0), QColor(170, 21, 27), false},
            {"flag_england", QColor(255, 255, 255), QColor(255, 255, 255), QColor(255, 255, 255), false},
            {"flag_japan", QColor(255, 255, 255), QColor(255, 255, 255), QColor(255, 255, 255), false},
            {"flag_china", QColor(222, 41, 16), QColor(222, 41, 16), QColor(222, 41, 16), false},
        };
        for (const TFlag& flag : flags) {
            if (name != QLatin1String(flag.name))
                continue;
            const QColor stripes[] = {flag.a, flag.b, flag.c};
            for (int i = 0; i < 3; ++i) {
                c.fill(stripes[i]);
                if (flag.vertical)
                    c.rect(2 + i * 28 / 3.0, 6, 28 / 3.0 + 0.3, 20);
                else
                    c.rect(2, 6 + i * 20 / 3.0, 28, 20 / 3.0 + 0.3);
            }
            if (name == u"flag_england") {
                c.fill(QColor(200, 16, 46));
                c.rect(2, 14, 28, 4);
                c.rect(14, 6, 4, 20);
            } else if (name == u"flag_japan") {
                c.fill(QColor(188, 0, 45));
                c.ellipse(16, 16, 6);
            } else if (name == u"flag_china") {
                c.fill(QColor(255, 222, 0));
                c.polygon({{8, 8}, {9.5, 12}, {13, 12.5}, {10, 15}, {11, 19}, {8, 16.5}, {5, 19}, {6, 15}, {3, 12.5},
                           {6.5, 12}});
            }
            return true;
        }
        return false;
    }
    if (name == u"halvorn" || name == u"Korvane") {
        c.fill(name == u"Korvane" ? QColor(30, 110, 210) : QColor(90, 60, 150));
        c.round(2, 2, 28, 28, 6);
        c.wave(6, 16, 20, 7, Qt::white, 3);
        return true;
    }
    if (name == u"led" || name == u"led_empty") {
        if (name == u"led") {
            c.fill(kLight);
            c.ellipse(16, 16, 11);
        } else {
            c.pen(kLight, 3);
            c.ellipse(16, 16, 10);
        }
        return true;
    }

    // Two-tone pictures: white light parts, black dark parts.
    if (name == u"copy") {
        c.fill(kLight); c.rect(4, 3, 15, 19); c.sheet(4, 3, 15, 19, kDark);
        c.fill(kLight); c.rect(13, 10, 15, 19); c.sheet(13, 10, 15, 19, kDark);
        return true;
    }
    if (name == u"pen") {
        c.fill(kLight); c.polygon({{22, 3}, {29, 10}, {12, 27}, {5, 20}});
        c.fill(kDark); c.polygon({{5, 20}, {12, 27}, {3, 29}});
        return true;
    }
    if (name == u"basic_audio_cd" || name == u"dvd_audio") {
        c.fill(kLight); c.ellipse(16, 16, 13);
        c.disc(kDark);
        if (name == u"dvd_audio") { c.fill(kDark); c.rect(20, 20, 10, 10); }
        return true;
    }
    if (name == u"batch_processor") {
        for (int i = 0; i < 3; ++i) { c.fill(kLight); c.rect(3 + i * 4, 3 + i * 4, 16, 18); c.sheet(3 + i * 4, 3 + i * 4, 16, 18, kDark); }
        return true;
    }
    if (name == u"montage") {
        c.fill(kLight); c.rect(3, 5, 26, 22);
        c.fill(kDark); c.rect(5, 8, 12, 5); c.rect(12, 15, 14, 5); c.rect(6, 22, 9, 3);
        return true;
    }
    if (name == u"script") {
        c.fill(kLight); c.rect(6, 3, 20, 26); c.sheet(6, 3, 20, 26, kDark);
        c.pen(kDark, 2); for (int y = 10; y <= 22; y += 4) c.line(10, y, 22, y);
        return true;
    }
    if (name == u"wave") {
        c.fill(kLight); c.rect(5, 3, 22, 26); c.sheet(5, 3, 22, 26, kDark);
        c.wave(8, 17, 16, 6, kDark);
        return true;
    }
    if (name == u"envelope_stereo") {
        c.pen(kLight, 2.5); c.polyline({{3, 14}, {10, 5}, {22, 8}, {29, 14}});
        c.pen(kDark, 2.5); c.polyline({{3, 28}, {10, 19}, {22, 22}, {29, 28}});
        return true;
    }
    if (name == u"colors") {
        c.fill(kDark); c.ellipse(11, 12, 7);
        c.fill(kLight); c.ellipse(21, 12, 7);
        c.pen(kDark, 2); c.ellipse(16, 21, 7);
        return true;
    }

    // Single-ink pictures.
    c.fill(ink);
    c.pen(ink);
    if (name == u"play") { c.fill(ink); c.polygon({{9, 5}, {26, 16}, {9, 27}}); }
    else if (name == u"play_all") { c.fill(ink); c.polygon({{3, 6}, {16, 16}, {3, 26}}); c.polygon({{16, 6}, {29, 16}, {16, 26}}); }
    else if (name == u"play_range") { c.polyline({{7, 5}, {3, 5}, {3, 27}, {7, 27}}); c.polyline({{25, 5}, {29, 5}, {29, 27}, {25, 27}}); c.fill(ink); c.polygon({{11, 9}, {22, 16}, {11, 23}}); }
    else if (name == u"play_pre_roll") { c.line(4, 5, 4, 27); c.line(8, 16, 12, 16); c.fill(ink); c.polygon({{15, 7}, {28, 16}, {15, 25}}); }
    else if (name == u"pause") { c.fill(ink); c.rect(8, 6, 6, 20); c.rect(18, 6, 6, 20); }
    else if (name == u"stop") { c.fill(ink); c.rect(7, 7, 18, 18); }
    else if (name == u"record") { c.fill(ink); c.ellipse(16, 16, 10); }
    else if (name == u"back" || name == u"beginning") { c.fill(ink); c.rect(5, 7, 4, 18); c.polygon({{27, 6}, {11, 16}, {27, 26}}); }
    else if (name == u"next" || name == u"end") { c.fill(ink); c.rect(23, 7, 4, 18); c.polygon({{5, 6}, {21, 16}, {5, 26}}); }
    else if (name == u"check") { c.pen(ink, 4); c.polyline({{5, 17}, {13, 25}, {27, 7}}); }
    else if (name == u"cancel") { c.pen(ink, 4); c.line(7, 7, 25, 25); c.line(25, 7, 7, 25); }
    else if (name == u"minus") { c.fill(ink); c.rect(5, 14, 22, 5); }
    else if (name == u"plus") { c.fill(ink); c.rect(5, 14, 22, 5); c.rect(13.5, 5, 5, 22); }
    else if (name == u"power") { c.pen(ink, 3); c.arc(16, 17, 10, 120, 300); c.line(16, 4, 16, 16); }
    else if (name == u"refresh" || name == u"reset") { c.pen(ink, 3); c.arc(16, 16, 10, name == u"reset" ? 120 : 60, 280); c.fill(ink); c.polygon({{21, 3}, {29, 9}, {20, 12}}); }
    else if (name == u"zoom") { c.magnifier(ink); }
    else if (name.startsWith(u"zoom_")) {
        c.magnifier(ink);
        c.pen(ink, 2);
        c.line(9, 13, 17, 13);
        if (name.startsWith(u"zoom_in")) c.line(13, 9, 13, 17);
        c.fill(ink);
        if (name.endsWith(u"horizontal")) { c.polygon({{1, 28}, {5, 25}, {5, 31}}); }
        else { c.polygon({{28, 1}, {25, 5}, {31, 5}}); }
    }
    else if (name == u"locked") { c.pen(ink, 3); c.arc(16, 13, 7, 0, 180); c.line(9, 13, 9, 15); c.line(23, 13, 23, 15); c.fill(ink); c.round(6, 15, 20, 14, 2); }
    else if (name == u"locked_horizontal") { c.turned(1, [&] { c.pen(ink, 3); c.arc(16, 13, 7, 0, 180); c.line(9, 13, 9, 15); c.line(23, 13, 23, 15); c.fill(ink); c.round(6, 15, 20, 14, 2); }); }
    else if (name == u"cut") { c.pen(ink, 2.5); c.ellipse(9, 24, 5); c.ellipse(23, 24, 5); c.line(12, 20, 24, 3); c.line(20, 20, 8, 3); }
    else if (name == u"paste") { c.pen(ink, 2); c.rect(5, 6, 18, 23); c.fill(ink); c.rect(10, 3, 8, 6); c.fill(ink); c.rect(15, 14, 13, 16); }
    else if (name == u"delete") { c.pen(ink, 2.5); c.rect(7, 8, 18, 21); c.line(4, 6, 28, 6); c.line(12, 3, 20, 3); c.line(12, 12, 12, 25); c.line(20, 12, 20, 25); }
    else if (name == u"erase") { c.fill(ink); c.polygon({{18, 4}, {29, 15}, {17, 27}, {6, 16}}); c.pen(ink, 2); c.line(3, 29, 29, 29); }
    else if (name == u"new") { c.sheet(6, 3, 20, 26, ink); c.fill(ink); c.rect(13, 14, 6, 2); c.rect(15, 12, 2, 6); }
    else if (name == u"duplicate") { c.sheet(3, 3, 16, 20, ink); c.sheet(13, 9, 16, 20, ink); }
    else if (name == u"open" || name == u"folder") { c.folder(ink); if (name == u"open") { c.pen(Qt::white, 2); c.line(8, 18, 24, 18); } }
    else if (name == u"save") { c.fill(ink); c.round(4, 4, 24, 24, 2); c.fill(Qt::white); c.rect(9, 6, 14, 8); c.rect(10, 19, 12, 8); }
    else if (name == u"cabinet") { c.pen(ink, 2); c.rect(5, 3, 22, 26); c.line(5, 16, 27, 16); c.fill(ink); c.rect(13, 8, 6, 3); c.rect(13, 21, 6, 3); }
    else if (name == u"options" || name == u"process") {
        c.fill(ink);
        for (int i = 0; i < 8; ++i) { c.p.save(); c.p.translate(16, 16); c.p.rotate(45.0 * i); c.rect(-2.5, -14, 5, 6); c.p.restore(); }
        c.pen(ink, 4); c.ellipse(16, 16, 8);
        if (name == u"process") { c.fill(ink); c.polygon({{13, 12}, {21, 16}, {13, 20}}); }
    }
    else if (name == u"render") { c.sheet(4, 3, 18, 24, ink); c.wave(6, 15, 14, 5, ink, 1.5); c.fill(ink); c.polygon({{22, 18}, {30, 24}, {22, 30}}); }
    else if (name == u"snapshot") { c.fill(ink); c.round(3, 9, 26, 18, 3); c.rect(11, 5, 10, 5); c.fill(Qt::white); c.ellipse(16, 18, 5); }
    else if (name == u"speaker") { c.fill(ink); c.polygon({{3, 12}, {9, 12}, {17, 5}, {17, 27}, {9, 20}, {3, 20}}); c.pen(ink, 2); c.arc(17, 16, 6, -50, 100); c.arc(17, 16, 11, -50, 100); }
    else if (name == u"sine") { c.wave(3, 16, 26, 9, ink, 3); }
    else if (name == u"resample") { c.pen(ink, 2.5); c.polyline({{3, 27}, {9, 27}, {9, 20}, {15, 20}, {15, 13}, {21, 13}, {21, 6}, {29, 6}}); }
    else if (name == u"hourglass") { c.pen(ink, 2.5); c.line(6, 3, 26, 3); c.line(6, 29, 26, 29); c.fill(ink); c.polygon({{8, 4}, {24, 4}, {16, 16}}); c.polygon({{16, 16}, {24, 28}, {8, 28}}); }
    else if (name == u"window") { c.pen(ink, 2); c.rect(3, 5, 26, 22); c.fill(ink); c.rect(3, 5, 26, 6); }
    else if (name == u"horizontal_ruler") { c.pen(ink, 2); c.rect(2, 10, 28, 12); for (int x = 6; x < 30; x += 4) c.line(x, 10, x, x % 8 == 6 ? 18 : 15); }
    else if (name == u"error_correction") { c.wave(3, 12, 26, 6, ink); c.pen(ink, 3); c.polyline({{8, 23}, {13, 28}, {24, 17}}); }
    else if (name == u"master_section" || name == u"master_section_off") {
        c.pen(ink, 2); for (int x = 8; x <= 24; x += 8) c.line(x, 4, x, 28);
        c.fill(ink); c.rect(5, 18, 6, 4); c.rect(13, 9, 6, 4); c.rect(21, 14, 6, 4);
        if (name.endsWith(u"_off")) { c.pen(ink, 3); c.line(3, 29, 29, 3); }
    }
    else if (name == u"rss_black") { c.fill(ink); c.ellipse(7, 25, 3.5); c.pen(ink, 3.5); c.arc(5, 27, 12, 0, 90); c.arc(5, 27, 21, 0, 90); }
    else if (name == u"podcast_host_service") { c.fill(ink); c.round(12, 3, 8, 16, 4); c.pen(ink, 2.5); c.arc(16, 13, 9, 180, 180); c.line(16, 22, 16, 28); c.line(10, 28, 22, 28); }
    else if (name == u"watch_folder") { c.folder(ink); c.fill(Qt::white); c.ellipse(18, 19, 5); c.fill(ink); c.ellipse(18, 19, 2); }
    else if (name == u"sequencer_edit") { c.pen(ink, 2); c.rect(2, 4, 28, 24); c.fill(ink); c.rect(5, 8, 10, 4); c.rect(14, 14, 12, 4); c.rect(8, 20, 14, 4); }
    else if (name == u"drovik") { c.disc(ink); c.fill(ink); c.polygon({{22, 2}, {30, 2}, {30, 10}}); }
    else if (name == u"pelvarn") { c.pen(ink, 2.5); c.round(3, 3, 26, 26, 5); c.wave(7, 16, 18, 6, ink); }
    else if (name == u"burn_cd" || name == u"cd_emphasis") { c.disc(ink); c.fill(ink); if (name == u"burn_cd") c.polygon({{22, 30}, {26, 20}, {30, 30}}); else c.polygon({{20, 28}, {30, 28}, {25, 19}}); }
    else if (name == u"envelope_mono") { c.pen(ink, 3); c.polyline({{3, 26}, {10, 8}, {22, 12}, {29, 26}}); }
    else
        return false;
    return true;
}

// Every image name the themed icon table uses.
const char* const kImages[] = {
    "Korvane", "arrow_act_down", "arrow_act_left", "arrow_act_right", "arrow_act_up", "arrow_dir_down",
    "arrow_dir_left", "arrow_dir_right", "arrow_dir_up", "arrow_nav_down", "arrow_nav_left", "arrow_nav_right",
    "arrow_nav_up", "back", "basic_audio_cd", "batch_processor", "beginning", "burn_cd", "cabinet", "cancel",
    "cd_emphasis", "check", "colors", "copy", "cut", "delete", "drovik", "duplicate", "dvd_audio", "end",
    "envelope_mono", "envelope_stereo", "erase", "error_correction", "flag_china", "flag_england", "flag_france",
    "flag_germany", "flag_italy", "flag_japan", "flag_spain", "folder", "halvorn", "horizontal_ruler", "hourglass",
    "led", "led_empty", "locked", "locked_horizontal", "marker_edge", "marker_edge_next", "marker_edge_prev",
    "marker_end", "marker_end_locked", "marker_frontier", "marker_frontier_locked", "marker_index",
    "marker_index_locked", "marker_start", "marker_start_locked", "master_section", "master_section_off", "minus",
    "montage", "new", "next", "number_round_1", "number_round_2", "number_round_3", "number_round_4",
    "number_round_5", "number_round_6", "number_round_7", "number_round_8", "number_round_9", "number_round_any",
    "open", "options", "paste", "pause", "pelvarn", "pen", "play", "play_all", "play_pre_roll", "play_range", "plus",
    "podcast_host_service", "power", "process", "record", "refresh", "render", "resample", "reset", "rss_black",
    "save", "script", "sequencer_edit", "sine", "snapshot", "speaker", "stop", "watch_folder", "wave", "window",
    "zoom", "zoom_in_horizontal", "zoom_in_vertical", "zoom_out_horizontal", "zoom_out_vertical",
};

// The ribbon's button sizes; the file without a size is the 32-pixel one.
const int kSizes[] = {16, 24, 32};

QImage Render(const QString& name, int side, bool* known)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 32.0, side / 32.0);
    TCanvas canvas(painter);
    *known = Draw(canvas, name);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kz_ribbon_artwork <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString folder = QStringLiteral("ribbon/icons");
    if (!QDir().mkpath(root + u'/' + folder)) {
        std::fprintf(stderr, "kz_ribbon_artwork: cannot make %s\n", argv[1]);
        return 1;
    }
    QStringList files;
    for (const char* image : kImages) {
        const QString name = QString::fromLatin1(image);
        for (const int side : kSizes) {
            bool known = false;
            const QImage picture = Render(name, side, &known);
            if (!known) {
                std::fprintf(stderr, "kz_ribbon_artwork: no picture for %s\n", image);
                return 1;
            }
            QStringList relatives{folder + u'/' + name + u'_' + QString::number(side) + QStringLiteral(".png")};
            if (side == 32)
                relatives << folder + u'/' + name + QStringLiteral(".png");
            for (const QString& relative : std::as_const(relatives)) {
                if (!picture.save(root + u'/' + relative, "PNG")) {
                    std::fprintf(stderr, "kz_ribbon_artwork: writing %s failed\n", qPrintable(relative));
                    return 1;
                }
                files.append(relative);
            }
        }
    }
    files.sort();
    QByteArray list = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& file : std::as_const(files))
        list += "    <file>" + file.toUtf8() + "</file>\n";
    list += "</qresource>\n</RCC>\n";
    QFile qrc(root + QStringLiteral("/ribbon_artwork.qrc"));
    if (!qrc.open(QIODevice::WriteOnly) || qrc.write(list) != list.size()) {
        std::fprintf(stderr, "kz_ribbon_artwork: the resource list was not written\n");
        return 1;
    }
    return 0;
}
