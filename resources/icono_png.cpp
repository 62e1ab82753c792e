// Build tool: writes the application's icon (XPM, as it is compiled into the program) as the
// PNG that the desktop's icon theme installs. Usage: icono_png <icon.xpm> <icon.png>.

#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icono_png <icon.xpm> <icon.png>\n");
        return 2;
    }
    const QImage icono(QString::fromLocal8Bit(argv[1]), "XPM");
    if (icono.isNull()) {
        std::fprintf(stderr, "icono_png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!icono.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "icono_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
