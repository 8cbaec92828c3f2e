// Draws the checkers of zones in manual mode: 16 × 16 pixels, opaque black in the 8 × 8
// squares at the top left and bottom right, fully transparent in the other two. Tiled from a
// corner, it gives a board of 8-pixel squares.
// Usage: tarvik_make_checkers_image <output.png>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    constexpr int Side = 16;
    constexpr int Square = Side / 2;
    QImage image(Side, Side, QImage::Format_ARGB32);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const bool black = (x < Square) == (y < Square);
            image.setPixel(x, y, black ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
