#pragma once

#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <functional>

// Points HOME and the user's configuration, cache and data folders into a temporary folder for
// the life of the object, so that no test reads or writes the real user's files (the trash,
// the thumbnail cache, the settings).
class TempHome {
public:
    TempHome() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            const QString path = folder_.file(QString::fromLatin1(name));
            folder_.write(QString::fromLatin1(name) + QStringLiteral("/.keep"), {});
            qputenv(name, path.toUtf8());
        }
    }
    ~TempHome() {
        for (const auto& s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString home() const { return folder_.file(QStringLiteral("HOME")); }
    QString dataHome() const { return folder_.file(QStringLiteral("XDG_DATA_HOME")); }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    TempFolder folder_;
    QList<Saved> saved_;
};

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

// A small JPEG of the given size with some detail in it, written into the folder.
inline QString writeJpeg(const TempFolder& folder, const QString& name, int width = 80,
                         int height = 60) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xff));
    }
    const QString path = folder.file(name);
    image.save(path, "JPEG", 90);
    return path;
}
