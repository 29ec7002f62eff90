// Makes the benchmarks' photos (see noisyphotos.h) where missing:
//   bench_photos COUNT
#include "noisyphotos.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const QStringList photos = NoisyPhotos(count);
    std::printf("%lld photos in %s\n", static_cast<long long>(photos.size()),
                qPrintable(NoisyPhotoFolder()));
    return 0;
}
