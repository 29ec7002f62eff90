#pragma once

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <functional>

// Runs the event loop until the condition holds or the time is up; gives the condition.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A small JPEG of the given size with some detail in it, written into the folder (and the
// sub-folders its name gives).
inline QString writeJpeg(const TempFolder& folder, const QString& name, int width = 80,
                         int height = 60) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xff));
    }
    const QString path = folder.file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "JPEG", 90);
    return path;
}
