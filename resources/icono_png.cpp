// Build tool: renders the application's scalable icon (SVG) as the PNG of n by n pixels that the
// desktop's icon theme installs at that size, so that every size is drawn from the shapes
// themselves and stays sharp. Usage: icono_png <icon.svg> <icon.png> <n>.

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icono_png <icon.svg> <icon.png> <n>\n");
        return 2;
    }
    char* fin = nullptr;
    const long lado = std::strtol(argv[3], &fin, 10);
    if (*argv[3] == '\0' || *fin != '\0' || lado < 1 || lado > 4096) {
        std::fprintf(stderr, "icono_png: not a size: %s\n", argv[3]);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "icono_png: cannot read %s\n", argv[1]);
        return 1;
    }
    const int n = static_cast<int>(lado);
    QImage icono(n, n, QImage::Format_ARGB32_Premultiplied);
    icono.fill(Qt::transparent);
    {
        QPainter pintor(&icono);
        pintor.setRenderHint(QPainter::Antialiasing);
        svg.render(&pintor);
    }
    if (!icono.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "icono_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
