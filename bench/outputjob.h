#pragma once

// What the output benchmarks print: the bench photos, 2 x 3 to a page without shadows, with
// nobody watching the progress.
#include "core/picturerec.h"
#include "engine/layoutsettings.h"
#include "engine/layoutstate.h"
#include "layout/outputs.h"

#include <QStringList>
#include <utility>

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

// The list paginated as the layout window paginates it, and an output's source over both.
struct TPaginatedList {
    TPaginatedList(TPictureList pictures, const TLayoutSettings& layout)
        : Pictures(std::move(pictures)), Paged(layout) {
        Paged.Paginate(Pictures);
    }
    TOutputSource Source(const TOutputSettings& output, const QString& folder) const {
        return {Pictures, Paged.Settings, Paged.PageGrid, Paged.LastPage, output, folder, 0};
    }
    TPictureList Pictures;
    TLayoutState Paged;
};

class SilentProgress : public TOutputProgress {
public:
    void Start(int) override {}
    void SetText(const QString&) override {}
    void Step() override {}
    bool IsAborted() const override { return false; }
    void Finish() override {}
};
