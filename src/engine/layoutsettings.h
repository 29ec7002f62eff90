#pragma once

#include "platform/settingstable.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class TDataFile;

// The four style flags of a label font, in the order of their stored key suffixes.
struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFontStyles&) const = default;
};

// One label font: face, size in points, colour (red in the low byte, then green, blue).
struct TLabelFont {
    QString Name;
    int32_t Size = 0;
    int32_t Color = 0;
    TFontStyles Style;
    bool operator==(const TLabelFont&) const = default;
};

// How the print list is laid out and labelled. Members start zero/empty, as the settings
// do before the layout window loads its preset; DefaultLayoutSettings() gives the values
// of a first run. Texts: page texts (PH, PF) hold page macros ("&"), cell texts (CH, CF)
// picture macros ("\").
struct TLayoutSettings {
    // Layout group
    bool Inches = false;
    int32_t Columns = 0;
    int32_t Rows = 0;
    int32_t PictureBorder = 0; // 1 draws a thin black frame around each picture
    bool DropShadow = false;
    int32_t Spacing = 0; // percent of the cell, taken off each side
    bool CustomSpacing = false;
    double CustomSpacingX = 0.0;
    double CustomSpacingY = 0.0;
    bool Landscape = false;
    bool RotateBestFit = false;
    bool GrowToFit = false;
    // Margins group: percent of the printable width or height
    int32_t MarginL = 0;
    int32_t MarginT = 0;
    int32_t MarginR = 0;
    int32_t MarginB = 0;
    // Fonts and labels group
    TLabelFont FontPH; // page header
    TLabelFont FontPF; // page footer
    TLabelFont FontCH; // cell header
    TLabelFont FontCF; // cell footer
    QString TextPH1, TextPH3;
    QString TextPF1, TextPF2, TextPF3;
    QString TextCH1, TextCH2, TextCH3;
    QString TextCF1, TextCF2, TextCF3;
    bool AlignToCellH = false;
    bool AlignToCellF = false;
    bool InsidePictureH = false;
    bool InsidePictureF = false;
    bool MultilineCF = false;
    uint8_t AlignCF = 0; // multi-line cell footer: 0 left, 1 right, 2 centre

    // The page header's centre text. It has no key: reading a record leaves it unchanged.
    QString TextPH2;

    bool operator==(const TLayoutSettings&) const = default;
};

// Where each keyed setting is kept in a section, with the range its control offers, in the
// order of writing; the defaults are those of DefaultLayoutSettings().
TSettingsTable<TLayoutSettings> LayoutSettingsTable();

// The settings of a first run. "TextPF2" is "Printed &d" translated into the interface
// language in force at the call.
TLayoutSettings DefaultLayoutSettings();

// The range of a whole-number setting ("Columns", "Rows", "Spacing", "PictureBorder", the
// margins): what its control offers, and what a stored or typed value is brought into.
struct TSettingRange {
    int32_t Min = 0;
    int32_t Max = 0;
    bool operator==(const TSettingRange&) const = default;
};
// A setting without a range gives the whole range of its type.
TSettingRange SettingRange(int32_t TLayoutSettings::*setting);

// Brings every setting that has a range into it; a spacing percentage that is not a number
// becomes 0, a colour beyond red, green and blue or a font of no size the default. The reader
// does this for stored values, the layout window for typed ones.
void KeepLayoutSettingsInRange(TLayoutSettings& settings);

// Replaces every keyed setting by its value in the section of the file, or by its default
// when the section lacks the key; TextPH2 is left alone. Values outside the ranges that the
// layout window offers (a damaged or foreign file) are brought into range, as
// KeepLayoutSettingsInRange does. The settings change only when the whole section could be
// read: an error (DataFileError) leaves them as they were.
void ReadLayoutSettings(TDataFile& file, const QString& section, TLayoutSettings& settings);

// Writes one group of the settings into the section: 0 all, 1 layout, 2 margins, 3 fonts
// and labels; any other group writes nothing. For groups 0 and 1 the printer's orientation,
// when the caller has a printer (printerLandscape set), first becomes "Landscape".
void WriteLayoutSettings(TDataFile& file, const QString& section, uint8_t group,
                         TLayoutSettings& settings, std::optional<bool> printerLandscape);

// The texts of the settings (label texts, font names) that a record file cannot keep as they
// stand, since its code page lacks some of their characters, which it would store as "?";
// each once, in the order of the keys. A writer refuses them before it writes anything, so
// that the user learns of it and the text stays in the window.
QStringList UnstorableTexts(const TLayoutSettings& settings);
