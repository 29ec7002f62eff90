/*
 * Keeps the print list, the pool of reusable records, the multi-folder switch and the options in
 * force, and changes each only through these members.
 */
#include "core/session.h"

#include "platform/settingsstore.h"

#include <utility>

// In single-folder mode the old list moves into the pool and the list starts empty; collect
// refills it, and records left in the pool are then dropped. In multi-folder mode collect edits
// the list in place and the pool stays as it is.
void TSession::RebuildMarkedPictures(const TCollect& collect) {
    if (multiFolderMode_) {
        collect(markedPictures_, picturePool_, true);
        return;
    }
    picturePool_ = std::exchange(markedPictures_, {});
    collect(markedPictures_, picturePool_, false);
    picturePool_.clear();
}

void TSession::AppendToMarkedPictures(TPictureRec rec) {
    markedPictures_.append(std::move(rec));
}

void TSession::ReplaceMarkedPictures(TPictureList pictures) {
    markedPictures_ = std::move(pictures);
}

void TSession::EditMarkedPictures(const std::function<void(TPictureList&)>& edit) {
    edit(markedPictures_);
}

void TSession::ClearPicturePool() {
    picturePool_.clear();
}

void TSession::ClearPrintLists() {
    markedPictures_.clear();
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
