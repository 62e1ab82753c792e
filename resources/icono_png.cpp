// Build tool: writes the application's icon (XPM, as it is compiled into the program) as the
// PNG that the desktop's icon theme installs, at the XPM's own size or at a size of n by n
// pixels. Usage: icono_png <icon.xpm> <icon.png> [n].
//
// The XPM is drawn pixel by pixel: a whole multiple of its size repeats each pixel, so that the
// large icons stay sharp; any other size is resampled smoothly.

#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: icono_png <icon.xpm> <icon.png> [n]\n");
        return 2;
    }
    QImage icono(QString::fromLocal8Bit(argv[1]), "XPM");
    if (icono.isNull()) {
        std::fprintf(stderr, "icono_png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        char* fin = nullptr;
        const long lado = std::strtol(argv[3], &fin, 10);
        if (*argv[3] == '\0' || *fin != '\0' || lado < 1 || lado > 4096) {
            std::fprintf(stderr, "icono_png: not a size: %s\n", argv[3]);
            return 2;
        }
        const int n = static_cast<int>(lado);
        const bool multiplo = n % icono.width() == 0 && n % icono.height() == 0;
        icono = icono.convertToFormat(QImage::Format_ARGB32)
                    .scaled(n, n, Qt::IgnoreAspectRatio, multiplo ? Qt::FastTransformation : Qt::SmoothTransformation);
    }
    if (!icono.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "icono_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
