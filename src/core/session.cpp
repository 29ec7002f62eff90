#include "core/session.h"

#include <utility>

void TSession::RebuildMarkedPictures(const TCollect& collect) {
    if (multiFolderMode_) {
        collect(MarkedPictures, picturePool_, true);
        return;
    }
    picturePool_ = std::exchange(MarkedPictures, {});
    collect(MarkedPictures, picturePool_, false);
    picturePool_.clear();
}

void TSession::AppendToMarkedPictures(TPictureRec rec) {
    MarkedPictures.append(std::move(rec));
}

void TSession::ClearPicturePool() {
    picturePool_.clear();
}

void TSession::ClearPrintLists() {
    MarkedPictures.clear();
    picturePool_.clear();
}
