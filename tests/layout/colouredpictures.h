#pragma once

#include "core/picturerec.h"
#include "testsupport.h"

#include <QColor>
#include <QImage>

// Three small PNGs of distinct colours in the folder, as the print list's records.
inline TPictureList ColouredPictures(const TempFolder& folder) {
    TPictureList list;
    for (int i = 0; i < 3; ++i) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 90, 200, 200));
        const QString path = folder.file(QStringLiteral("p%1.png").arg(i));
        image.save(path);
        TPictureRec rec;
        InitPictureRec(rec, path);
        list << rec;
    }
    return list;
}
