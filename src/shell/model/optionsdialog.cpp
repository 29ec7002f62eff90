/*
 * Rules behind the options dialog: which cache controls are enabled, how the options in force
 * become the dialog's values and come back, what OK saves, and how a chosen cache folder is
 * started, stored and checked. OptionsForDialog fills the dialog, OptionsFromDialog copies back
 * only the fields the dialog edits, and SaveDialogOptions writes those fields. The cache folder
 * helpers work apart from that flow.
 */
#include "shell/model/optionsdialog.h"

#include "platform/i18n.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

TCacheControls CacheControlsEnabled(bool cacheThumbs, bool singleFolder) {
    // With the cache on and single folder off, the compression and single-folder controls are
    // enabled and the folder button is not.
    return {cacheThumbs, cacheThumbs, cacheThumbs && singleFolder};
}

TOptions OptionsForDialog(const TOptions& current, QSize thumbnailCell) {
    TOptions shown = current;
    // The list's current cell size replaces the stored size, which the slider may since have made
    // out of date.
    shown.ThumbsWidth = thumbnailCell.width();
    shown.ThumbsHeight = thumbnailCell.height();
    return shown;
}

TOptions OptionsFromDialog(const TOptions& current, const TOptions& edited) {
    // Starting from the current options keeps every field the dialog does not edit, such as the
    // cache folder.
    TOptions result = current;
    result.ShowFilename = edited.ShowFilename;
    result.ShowFileData = edited.ShowFileData;
    result.ShowPrintMark = edited.ShowPrintMark;
    result.MouseWheelZoom = edited.MouseWheelZoom;
    result.Reduce = edited.Reduce;
    result.Magnify = edited.Magnify;
    result.ResetZoom = edited.ResetZoom;
    result.ReadThumbsAdvance = edited.ReadThumbsAdvance;
    result.CacheThumbs = edited.CacheThumbs;
    result.ExifThumbs = edited.ExifThumbs;
    result.ThumbsHideCaptions = edited.ThumbsHideCaptions;
    result.ThumbsCompress = edited.ThumbsCompress;
    result.CacheSingleFile = edited.CacheSingleFile;
    // Sizes outside the ranges are clamped, not refused.
    result.ThumbsWidth = std::clamp(edited.ThumbsWidth, MinThumbWidth, MaxThumbWidth);
    result.ThumbsHeight = std::clamp(edited.ThumbsHeight, MinThumbHeight, MaxThumbHeight);
    // The aspect is worked out from the clamped sizes: 125 by 143 gives 1.144.
    result.ThumbsAspect = static_cast<double>(result.ThumbsHeight) / result.ThumbsWidth;
    result.SpecificFolder = edited.SpecificFolder;
    result.StartupFolder = edited.StartupFolder;
    return result;
}

void SaveDialogOptions(TSettingsStore& store, const TOptions& options) {
    WriteOptions(store, options,
                 {&TOptions::ResetZoom, &TOptions::ShowFilename, &TOptions::ShowExposureData,
                  &TOptions::ShowFileData, &TOptions::ShowAdvanced, &TOptions::ShowPrintMark,
                  &TOptions::Reduce, &TOptions::Magnify, &TOptions::MouseWheelZoom,
                  &TOptions::ReadThumbsAdvance, &TOptions::CacheThumbs, &TOptions::ExifThumbs,
                  &TOptions::ThumbsHideCaptions, &TOptions::ThumbsCompress,
                  &TOptions::CacheSingleFile, &TOptions::ThumbsAspect, &TOptions::SpecificFolder,
                  &TOptions::StartupFolder});
}

QString CacheFolderChoiceStart(const QString& stored) {
    // A stored folder that exists is used as it is.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    const QString fallback = DefaultThumbsFolder();
    // mkdir makes only the last level, and its result is ignored.
    QDir().mkdir(fallback);
    return fallback;
}

QString CacheFolderPath(const QString& chosen) {
    // "/a/b" becomes "/a/b/"; a path that already ends in "/" is kept as it is.
    return chosen.endsWith(u'/') ? chosen : chosen + u'/';
}

TOutcome CheckCacheFolder(const QString& folder) {
    const QString cannot = tr_("The folder \"%1\" cannot hold the thumbnail cache:").arg(folder);
    const QFileInfo info(folder);
    // A file at that path is refused before any folder is made.
    if (info.exists() && !info.isDir())
        return TOutcome::Failure(cannot + u' ' + tr_("it is a file."));
    // mkpath also makes any missing parent folders.
    if (!info.exists() && !QDir().mkpath(folder))
        return TOutcome::Failure(cannot + u' ' + tr_("it cannot be created."));
    // A file with a unique name is opened, written and flushed to prove that the folder takes
    // writes; QTemporaryFile removes it when probe goes out of scope.
    QTemporaryFile probe(CacheFolderPath(folder) + QStringLiteral("probe-XXXXXX"));
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
        return TOutcome::Failure(cannot + u' ' + tr_("it cannot be written."));
    return TOutcome::Success();
}
