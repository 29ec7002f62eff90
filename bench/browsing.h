#pragma once

// What the browsing benchmarks time: a folder listed and every thumbnail of it made.
#include "shell/model/picturelistmodel.h"
#include "shell/model/thumbnails.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>

// Lists the folder and runs the event loop until every thumbnail of it has arrived;
// returns the seconds that took.
inline double browseUntilAllThumbnails(TPictureListModel& model, const QString& folder) {
    int arrived = 0;
    QObject::connect(&model.Thumbnails(), &TThumbnailManager::thumbnailReady,
                     [&arrived] { ++arrived; });
    QElapsedTimer timer;
    timer.start();
    model.BrowseTo(folder);
    QEventLoop loop;
    QObject::connect(&model.Thumbnails(), &TThumbnailManager::idle, &loop, &QEventLoop::quit);
    if (!model.Thumbnails().IsIdle())
        loop.exec();
    if (arrived != model.ItemCount())
        qFatal("only %d of %d thumbnails arrived", arrived, model.ItemCount());
    return timer.nsecsElapsed() / 1e9;
}
