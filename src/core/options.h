#pragma once

#include <QString>

// Program-wide options, read once from section "Options" and the viewer's display switches
// of section "Viewer" by LoadOptions when the main window is created. The options dialog,
// the main window and the viewer change them; each is written back by its own owner.
extern bool ShowPicture;
extern int ThumbsWidth;
extern int ThumbsHeight;
extern double ThumbsAspect;
extern bool ReadThumbsAdvance;
extern bool ThumbsHideCaptions;
extern bool ThumbsCompress;
extern bool CacheThumbs;
extern bool ExifThumbs;
extern bool CacheSingleFile;
extern QString CacheFileLocation; // with a trailing "/"
extern bool SpecificFolder;
extern QString StartupFolder;

// The viewer's display switches.
extern bool ShowFilename;
extern bool ShowExposureData;
extern bool ShowFileData;
extern bool ShowAdvanced;
extern bool ShowPrintMark;
extern bool Reduce;
extern bool Magnify;
extern bool ResetZoom;
extern bool MouseWheelZoom;

// Reads every variable above from the settings store, with its default when a value is
// missing or unreadable.
void LoadOptions();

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
