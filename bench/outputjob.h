#pragma once

// What the output benchmarks print: the bench photos, 2 x 3 to a page without shadows, with
// nobody watching the progress.
#include "core/picturerec.h"
#include "engine/layoutsettings.h"
#include "layout/outputs.h"

#include <QStringList>

// count pictures; a list longer than the photos repeats them in order.
inline TPictureList PhotoPrintList(const QStringList& photos, int count) {
    TPictureList list;
    for (int i = 0; i < count && !photos.isEmpty(); ++i) {
        TPictureRec rec;
        InitPictureRec(rec, photos[i % photos.size()]);
        list << rec;
    }
    return list;
}

inline TLayoutSettings TwoByThreeLayout() {
    TLayoutSettings layout = DefaultLayoutSettings();
    layout.Columns = 2;
    layout.Rows = 3;
    layout.DropShadow = false;
    return layout;
}

class SilentProgress : public TOutputProgress {
public:
    void Start(int) override {}
    void SetText(const QString&) override {}
    void Step() override {}
    bool IsAborted() const override { return false; }
    void Finish() override {}
};
