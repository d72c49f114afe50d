// Renders the application's icon into the sizes of the hicolor icon theme.
// Usage: verdany_icon_gen <icon.svg> <theme folder> <size>...
// Each size lands in "<theme folder>/<size>x<size>/apps/verdany.png".

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

// The exit code is 2 for wrong arguments and 1 when the icon cannot be read or a file cannot be
// written.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: verdany_icon_gen <icon.svg> <theme folder> <size>...\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QSvgRenderer icon(QString::fromLocal8Bit(argv[1]));
    if (!icon.isValid()) {
        std::fprintf(stderr, "cannot read the icon %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path theme = argv[2];
    for (int i = 3; i < argc; ++i) {
        // Sizes are checked one at a time, so for "16 abc" the 16 pixel icon is already on disk
        // when atoi turns "abc" into 0 and the run ends.
        const int side = std::atoi(argv[i]);
        if (side < 1 || side > 4096) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, which would show wherever the icon paints nothing.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read for writing.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The drawing is fitted to the full square, so an icon of other proportions is
            // stretched.
            icon.render(&painter, QRectF(0, 0, side, side));
        }
        const std::filesystem::path folder =
            theme / (std::to_string(side) + "x" + std::to_string(side)) / "apps";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "verdany.png";
        QImageWriter writer(QString::fromStdString(file.string()), "png");
        // PNG stores colours not multiplied by alpha, unlike the format painted in.
        if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(),
                         writer.errorString().toUtf8().constData());
            return 1;
        }
    }
    return 0;
}
