#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TLayoutSettings;

// The marker of the working settings, in the presets file and in CurrentPreset; the window
// shows its translation (tr_("<None>")) in its place.
inline const QString NonePreset = QStringLiteral("<None>");

// The longest preset name that the presets file can keep: a section text holds 35 characters.
inline constexpr int PresetNameMaxLength = 35;

// "presets.dat" in the user's data folder (UserDataFolder()).
QString PresetsFile();

// Why a name cannot become a preset, or an empty text when it can: an empty name, "<None>"
// or its translation in any letter case, more than 35 characters, or characters that the
// presets file cannot store (it keeps one byte per character, Windows-1252).
QString PresetNameRefusal(const QString& name);

// The presets file and the window's choice among its presets, without widgets. Each
// operation opens the file anew and closes it at its end. A file found plain stays plain,
// one found scrambled stays scrambled, a new file is written plain. Changes are made on a
// complete copy beside the file that then takes its place, so a failure (a damaged file, a
// full disk) leaves the file as it was; each change reads the file under its lock
// (TFileLock), so that two copies of the program that change it at once both keep their
// changes. Settings whose texts the file cannot keep (UnstorableTexts) are refused before
// anything is written. Failures raise DataFileError with a message for the user, naming the
// file.
class TPresets {
public:
    // fileName defaults to PresetsFile().
    explicit TPresets(QString fileName = PresetsFile());

    const QString& FileName() const { return fileName_; }
    // Section names of the file with "<None>", sorted without regard to letter case.
    const QStringList& PresetList() const { return list_; }
    // "<None>" or the name of a preset in PresetList.
    const QString& CurrentPreset() const { return current_; }
    // The named preset that was current before the last reset to "<None>"; empty when none.
    const QString& LastPreset() const { return last_; }
    // Whether "Remove preset" is offered.
    bool CanRemove() const { return current_ != NonePreset; }

    // Reads the list of presets; creates the folder and an empty file when there is none.
    void LoadPresetList();
    // Reads the settings of a preset into settings; a name the file does not hold gives the
    // defaults. TextPH2 is left alone.
    void LoadPreset(const QString& name, TLayoutSettings& settings) const;
    // Writes the settings into the section of that name (all groups). With a printer,
    // settings.Landscape first takes its orientation.
    void SavePreset(const QString& name, TLayoutSettings& settings,
                    std::optional<bool> printerLandscape) const;
    // Erases the section of that name.
    void RemovePreset(const QString& name) const;

    // Window creation: reads the list; a stored choice (registry "LayoutPreset") that the file
    // no longer holds falls back to "<None>"; loads the chosen settings; LastPreset empty.
    // When the file cannot be read, the choice is "<None>" alone with the first run's
    // settings, and the error is raised for the window to show.
    void Open(const QString& storedPreset, TLayoutSettings& settings);

    // A setting control changed the settings: the choice turns to "<None>" and the named
    // preset becomes LastPreset. Nothing is written. False when "<None>" was current already
    // (nothing changed).
    bool ResetPresetSelection();

    // The user chose an entry of the combo (its text; noneCaption stands for "<None>"). The
    // working settings are stored first when "<None>" is current; then the chosen settings
    // are loaded and LastPreset is emptied. The window then updates its controls and applies
    // settings.Landscape to the printer.
    void ChoosePreset(const QString& comboText, const QString& noneCaption,
                      TLayoutSettings& settings, std::optional<bool> printerLandscape);

    // Stores the settings in use under name and makes it current; the working settings are
    // stored first when "<None>" is current. A name that the file already holds in another
    // letter case rewrites that preset. True when PresetList gained an entry (the combo must be
    // filled anew). A refused name (PresetNameRefusal) changes nothing and returns false.
    bool AddPreset(const QString& name, TLayoutSettings& settings,
                   std::optional<bool> printerLandscape);

    // Erases the current preset from the file and from PresetList; the choice turns to
    // "<None>" with its settings kept as the working settings, LastPreset empty. False when
    // "<None>" was current (nothing happened).
    bool RemoveCurrentPreset();

    // The combo's entries in PresetList order, noneCaption in place of "<None>", and the
    // entry of the current choice (matched without regard to letter case), or -1.
    QStringList ComboEntries(const QString& noneCaption) const;
    int ComboIndexOfCurrent() const;
    // PresetList without "<None>": the entries of "Save existing preset".
    QStringList NamedPresets() const;

    // What changes of the file had to repair on the way (a damaged end cut off, with where
    // the old contents are), one message each, to be told to the user once; the list is
    // emptied.
    QStringList TakeWarnings();

private:
    QString fileName_;
    QStringList list_;
    QString current_ = NonePreset;
    QString last_;
    mutable QStringList warnings_;
};
