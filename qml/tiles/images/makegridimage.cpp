// Draws the plan canvas's grid picture: 64 × 64 transparent pixels with white lines, opaque
// at the columns and rows 0 and 32, at alpha 118 at 16 and 48, and at alpha 143 where two of
// those fainter lines cross. Tiled, it gives a major line every 32 units and a minor one
// every 16. Usage: tarvik_make_grid_image <output.png>
#include <QImage>

#include <cstdio>

namespace {

enum class Line { None, Minor, Major };

Line lineAt(int position)
{
    if (position == 0 || position == 32)
        return Line::Major;
    if (position == 16 || position == 48)
        return Line::Minor;
    return Line::None;
}

int alphaAt(int x, int y)
{
    const Line column = lineAt(x);
    const Line row = lineAt(y);
    if (column == Line::Major || row == Line::Major)
        return 255;
    if (column == Line::Minor && row == Line::Minor)
        return 143;
    if (column == Line::Minor || row == Line::Minor)
        return 118;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    constexpr int Side = 64;
    QImage image(Side, Side, QImage::Format_ARGB32);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const int alpha = alphaAt(x, y);
            image.setPixel(x, y, qRgba(alpha ? 255 : 0, alpha ? 255 : 0, alpha ? 255 : 0, alpha));
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
