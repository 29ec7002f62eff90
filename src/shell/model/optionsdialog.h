#pragma once

#include "core/programoptions.h"
#include "platform/outcome.h"

#include <QSize>
#include <QString>

class TSettingsStore;

// The options dialog's rules without its window: which cache controls may be used, what OK
// puts in force and saves, and how a chosen cache folder is checked.

// The size that "Default" sets; the ranges of the size boxes are those of the options.
inline constexpr QSize DefaultThumbSize{125, 143};

struct TCacheControls {
    bool Compression = false;
    bool SingleFolder = false;
    bool FolderButton = false;
    bool operator==(const TCacheControls&) const = default;
};
// Compression and the single folder need the cache; the cache folder needs both.
TCacheControls CacheControlsEnabled(bool cacheThumbs, bool singleFolder);

// What the dialog shows: the options in force, with the list's thumbnail cell size (which the
// slider may have changed since the start) in place of the stored one.
TOptions OptionsForDialog(const TOptions& current, QSize thumbnailCell);

// What OK puts in force: the dialog's edits (the switches, the size within its ranges and the
// start folder) taken into the current options, the aspect following the size. The cache
// folder is the current one: it took effect when it was chosen.
TOptions OptionsFromDialog(const TOptions& current, const TOptions& edited);

// Saves what OK saves: the nine viewer switches, then the thumbnail and cache switches, the
// aspect and the start folder. Throws SettingsWriteError.
void SaveDialogOptions(TSettingsStore& store, const TOptions& options);

// Where the cache folder choice starts: the stored folder when it exists, else the default
// folder, made (one level) when missing; a failure to make it is no matter here.
QString CacheFolderChoiceStart(const QString& stored);

// A chosen cache folder as it is kept: with a trailing "/".
QString CacheFolderPath(const QString& chosen);

// Makes the chosen folder when missing and checks that a file can be written into it. The
// failure names the folder and the reason, for the user; nothing is removed either way.
TOutcome CheckCacheFolder(const QString& folder);
