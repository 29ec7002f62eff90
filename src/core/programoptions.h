#pragma once

#include "core/thumbnailsize.h"
#include "platform/settingstable.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>

class TSettingsStore;

// The thumbnail cell sizes that the size boxes and the slider offer, and so what a stored size
// is brought into.
inline constexpr int MinThumbWidth = 80, MaxThumbWidth = 500;
inline constexpr int MinThumbHeight = 92, MaxThumbHeight = 572;

// The program-wide options of section "Options" and the viewer's display switches of section
// "Viewer". A record made by hand holds the defaults of a first run.
struct TOptions {
    bool ShowPicture = true;
    int32_t ThumbsWidth = DefaultThumbnailCell.width();
    int32_t ThumbsHeight = DefaultThumbnailCell.height();
    double ThumbsAspect = DefaultThumbnailAspect;
    bool ReadThumbsAdvance = false;
    bool ThumbsHideCaptions = false;
    bool ThumbsCompress = false;
    bool CacheThumbs = true;
    bool ExifThumbs = true;
    bool CacheSingleFile = true;
    QString CacheFileLocation; // with a trailing "/"
    bool SpecificFolder = false;
    QString StartupFolder;

    // The viewer's display switches.
    bool ShowFilename = true;
    bool ShowExposureData = true;
    bool ShowFileData = true;
    bool ShowAdvanced = false;
    bool ShowPrintMark = true;
    bool Reduce = true;
    bool Magnify = false;
    bool ResetZoom = true;
    bool MouseWheelZoom = false;

    bool operator==(const TOptions&) const = default;
};

// Names one field of TOptions, so that a writer says which values it stores.
using TOptionField =
    std::variant<bool TOptions::*, int32_t TOptions::*, double TOptions::*, QString TOptions::*>;

// Where each option is stored, with its range; the defaults are those of a TOptions made by
// hand.
TSettingsTable<TOptions> OptionsTable();

// Every option from the settings store, with its default when a value is missing or
// unreadable, brought into its range, and the cache folder's fallback applied.
TOptions ReadOptions(const TSettingsStore& store);

// Writes the named fields, in the order given, each under its own section and key. Throws
// SettingsWriteError when the store cannot be written.
void WriteOptions(TSettingsStore& store, const TOptions& options,
                  std::initializer_list<TOptionField> fields);

// The thumbnail cache folder to use for a stored "CacheFileLocation": the stored folder when
// it names an existing folder, else DefaultThumbsFolder(). Nothing is created.
QString CacheFolderOrDefault(const QString& stored);

// The default thumbnail cache folder, with a trailing "/": "thumbs/" in the user's cache
// folder (XDG_CACHE_HOME/Quillane, normally ~/.cache/Quillane), since the program's own
// folder cannot be written once installed.
QString DefaultThumbsFolder();

// Where the program keeps files it writes for the user, such as "presets.dat" (the user's
// data folder, XDG_DATA_HOME/Quillane, normally ~/.local/share/Quillane); no trailing "/".
QString UserDataFolder();
