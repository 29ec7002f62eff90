#pragma once

#include "core/picturerec.h"
#include "engine/layoutsettings.h"
#include "engine/macros.h"

#include <QString>
#include <array>
#include <cstdint>

// What the labeling dialogs load from the layout settings and store back, without a widget.

// The four label bands, in the order of the labeling dialog's tabs.
enum class TLabelBand : uint8_t { PageHeader = 0, PageFooter = 1, CellHeader = 2, CellFooter = 3 };
inline constexpr int LabelBandCount = 4;

// Where the labels of a cell band go ("Align with"), in the order of the radio group's items.
enum class TAlignWith : uint8_t { CellBorder = 0, PictureBorder = 1, InsidePicture = 2 };

// The alignment of a multi-line cell footer, as "AlignCF" stores it.
enum class TFooterAlign : uint8_t { Left = 0, Right = 1, Center = 2 };

// Everything the labeling dialog edits. Texts run PH1-3, PF1-3, CH1-3, CF1-3; fonts PH, PF,
// CH, CF.
struct TLabelingValues {
    std::array<QString, 12> Texts;
    std::array<TLabelFont, LabelBandCount> Fonts;
    TAlignWith AlignH = TAlignWith::CellBorder;
    TAlignWith AlignF = TAlignWith::PictureBorder;
    bool MultilineCF = false;
    TFooterAlign AlignCF = TFooterAlign::Left;
    bool operator==(const TLabelingValues&) const = default;
};

// The values as the settings hold them. The inside placement wins when both of a band's
// flags are on. A stored footer alignment that is none of the three keeps previousAlign.
TLabelingValues LoadLabelingValues(const TLayoutSettings& settings, TFooterAlign previousAlign);

// Writes the values into the settings, texts trimmed (TrimLabelText); true when at least one
// stored value differed from the value written over it.
bool StoreLabelingValues(const TLabelingValues& values, TLayoutSettings& settings);

// The text without leading and trailing blanks and control characters.
QString TrimLabelText(const QString& text);

// A font box's text: "Arial Black, 24 Pt".
QString FontBoxText(const QString& name, int size);

// The row labels of the cell footer: "Line 1:" to "Line 3:" for three lines, else "Left:",
// "Center:", "Right:"; translated.
std::array<QString, 3> CellFooterRowLabels(bool multiline);

// The 16 standard colours that the colour boxes offer, as stored colour values, with their
// names (untranslated, for the catalogue).
struct TNamedColor {
    int32_t Value;
    const char* Name;
};
extern const std::array<TNamedColor, 16> StandardColors;
// The index of the colour in StandardColors, or -1.
int StandardColorIndex(int32_t value);

// The six cell templates "TextCH1" to "TextCF3" in the order of a record's LabelTexts.
std::array<QString, 6> CellTemplates(const TLayoutSettings& settings);

// A picture's automatic text for a label line: its template expanded for the picture, trimmed.
QString AutomaticLabel(const TPictureRec& picture, const QString& cellTemplate,
                       const TMacroEnv& env);

// Whether a box of the picture labeling dialog shows the automatic text (and is marked so):
// its trimmed content is not empty and equals it.
bool ShowsAutomaticLabel(const QString& boxText, const QString& automatic);

// What a picture's label boxes show: its own text where it has one (as it is), else the
// automatic text.
std::array<QString, 6> PictureLabelTexts(const TPictureRec& picture,
                                         const std::array<QString, 6>& automatic);

// Stores the boxes' texts as the picture's own texts: a line whose trimmed text equals the
// automatic text (an emptied box, too, when that is empty) follows the template again, any
// other keeps its trimmed text. True when an own text changed.
bool StorePictureLabels(TPictureRec& picture, const std::array<QString, 6>& boxTexts,
                        const std::array<QString, 6>& automatic);
