#pragma once

// The photos every picture benchmark works on: 4000 x 3000 (12 megapixels), a smooth colour
// gradient with independent noise of up to +-7 levels in every channel of every pixel,
// encoded as JPEG quality 90 without chroma subsampling (4:4:4), about 2.6 MB each. The
// noise gives the entropy decoder as much work as a camera picture does; flat or copied
// pictures decode unusually fast. Each photo's noise comes from a fixed seed (its number),
// so every machine makes the same files. They are made once into a folder and kept.
//
// The folder: $QUILLANE_BENCH_PHOTOS, else /tmp/quillane-bench-photos; names photo0000.jpg
// upwards.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

inline QString NoisyPhotoFolder() {
    const QString set = qEnvironmentVariable("QUILLANE_BENCH_PHOTOS");
    return set.isEmpty() ? QStringLiteral("/tmp/quillane-bench-photos") : set;
}

inline void MakeNoisyPhoto(const QString& path, int seed) {
    constexpr int Width = 4000, Height = 3000, Noise = 7;
    const QString partial = path + QStringLiteral(".part");
    FILE* file = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + partial.toStdString());
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = Width;
    cinfo.image_height = Height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    for (int c = 0; c < 3; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(Width) * 3);
    uint64_t state = 0x9E3779B97F4A7C15ull * uint64_t(seed + 1);
    const int tint = (seed * 37) % 60;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int base[3] = {40 + tint + 150 * x / Width, 60 + 150 * y / Height,
                                 200 - tint - 120 * (x + y) / (Width + Height)};
            for (int c = 0; c < 3; ++c) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                const int noise = int(state % (2 * Noise + 1)) - Noise;
                row[size_t(x) * 3 + size_t(c)] = JSAMPLE(std::clamp(base[c] + noise, 0, 255));
            }
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
    QFile::remove(path);
    QFile::rename(partial, path);
}

// The first count photos of the folder, made on all cores where missing.
inline QStringList NoisyPhotos(int count) {
    const QDir folder(NoisyPhotoFolder());
    QDir().mkpath(folder.path());
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << folder.filePath(QStringLiteral("photo%1.jpg").arg(i, 4, 10, QChar(u'0')));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                if (!QFileInfo::exists(paths[i]))
                    MakeNoisyPhoto(paths[i], i);
        });
    for (std::thread& w : workers)
        w.join();
    return paths;
}
