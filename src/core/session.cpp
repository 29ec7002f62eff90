#include "core/session.h"

#include "platform/settingsstore.h"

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

void TSession::LoadOptions() {
    options_ = ReadOptions(TSettingsStore());
}

void TSession::SetOptions(const TOptions& options) {
    options_ = options;
}

void TSession::SetCacheFileLocation(const QString& folder) {
    options_.CacheFileLocation = folder;
}

void TSession::SetShowPicture(bool on) {
    options_.ShowPicture = on;
}

void TSession::SetViewerSwitch(bool TOptions::*viewerSwitch, bool on) {
    options_.*viewerSwitch = on;
}
