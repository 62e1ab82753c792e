// The yardstick for a verb of velora: a bare Qt Core program that starts its application object
// and writes ten names, as `velora lista` does for a settings file of ten programs.

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication aplicacion(argc, argv);
    for (int i = 0; i < 10; ++i) std::printf("Programa %d\n", i);
    return 0;
}
