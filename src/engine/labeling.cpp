/*
 * Moves the labeling dialog's values between the layout settings and a plain value record, and
 * works out each picture's label lines against templates expanded for that picture. Loading reads
 * the twelve texts and four fonts through member-pointer tables and folds each band's two
 * placement flags into one choice. Storing writes them back through Put, so the returned flag
 * tells whether any setting really changed. A picture keeps an own text only where its trimmed box
 * text differs from the automatic one, so an untouched line goes on following its template.
 */
#include "engine/labeling.h"

#include "platform/i18n.h"

namespace {

// The twelve texts in the order of TLabelingValues::Texts; one table serves loading and storing.
constexpr std::array<QString TLayoutSettings::*, 12> TextFields = {
    &TLayoutSettings::TextPH1, &TLayoutSettings::TextPH2, &TLayoutSettings::TextPH3,
    &TLayoutSettings::TextPF1, &TLayoutSettings::TextPF2, &TLayoutSettings::TextPF3,
    &TLayoutSettings::TextCH1, &TLayoutSettings::TextCH2, &TLayoutSettings::TextCH3,
    &TLayoutSettings::TextCF1, &TLayoutSettings::TextCF2, &TLayoutSettings::TextCF3};

// The four fonts in the order of TLabelingValues::Fonts, so index i in both arrays names the same
// band.
constexpr std::array<TLabelFont TLayoutSettings::*, LabelBandCount> FontFields = {
    &TLayoutSettings::FontPH, &TLayoutSettings::FontPF, &TLayoutSettings::FontCH,
    &TLayoutSettings::FontCF};

// The inside flag is tested first, so it wins: alignToCell and insidePicture both true give
// InsidePicture.
TAlignWith AlignWithOf(bool alignToCell, bool insidePicture) {
    if (insidePicture)
        return TAlignWith::InsidePicture;
    return alignToCell ? TAlignWith::CellBorder : TAlignWith::PictureBorder;
}

// Writes value only when it differs and only then sets modified; modified is never cleared here,
// so one flag gathers the result of a whole run of calls.
template <typename T> void Put(T& stored, const T& value, bool& modified) {
    if (stored == value)
        return;
    stored = value;
    modified = true;
}

} // namespace

const std::array<TNamedColor, 16> StandardColors = {{
    {0x000000, N_("Black")},
    {0x000080, N_("Maroon")},
    {0x008000, N_("Green")},
    {0x008080, N_("Olive")},
    {0x800000, N_("Navy")},
    {0x800080, N_("Purple")},
    {0x808000, N_("Teal")},
    {0x808080, N_("Gray")},
    {0xC0C0C0, N_("Silver")},
    {0x0000FF, N_("Red")},
    {0x00FF00, N_("Lime")},
    {0x00FFFF, N_("Yellow")},
    {0xFF0000, N_("Blue")},
    {0xFF00FF, N_("Fuchsia")},
    {0xFFFF00, N_("Aqua")},
    {0xFFFFFF, N_("White")},
}};

// Walks the table in order and returns the first match; a value in no entry gives -1.
int StandardColorIndex(int32_t value) {
    for (size_t i = 0; i < StandardColors.size(); ++i)
        if (StandardColors[i].Value == value)
            return static_cast<int>(i);
    return -1;
}

TLabelingValues LoadLabelingValues(const TLayoutSettings& settings, TFooterAlign previousAlign) {
    TLabelingValues v;
    for (size_t i = 0; i < TextFields.size(); ++i)
        v.Texts[i] = settings.*TextFields[i];
    for (size_t i = 0; i < FontFields.size(); ++i)
        v.Fonts[i] = settings.*FontFields[i];
    v.AlignH = AlignWithOf(settings.AlignToCellH, settings.InsidePictureH);
    v.AlignF = AlignWithOf(settings.AlignToCellF, settings.InsidePictureF);
    v.MultilineCF = settings.MultilineCF;
    // Stored values 0 to 2 are taken as they are; a stored 7 lies past Center (2) and keeps
    // previousAlign.
    v.AlignCF = settings.AlignCF <= static_cast<uint8_t>(TFooterAlign::Center)
                    ? static_cast<TFooterAlign>(settings.AlignCF)
                    : previousAlign;
    return v;
}

bool StoreLabelingValues(const TLabelingValues& v, TLayoutSettings& settings) {
    bool modified = false;
    // Both flags of a band come from one choice, so at most one is on after storing; PictureBorder
    // clears both.
    Put(settings.AlignToCellH, v.AlignH == TAlignWith::CellBorder, modified);
    Put(settings.AlignToCellF, v.AlignF == TAlignWith::CellBorder, modified);
    Put(settings.InsidePictureH, v.AlignH == TAlignWith::InsidePicture, modified);
    Put(settings.InsidePictureF, v.AlignF == TAlignWith::InsidePicture, modified);
    Put(settings.MultilineCF, v.MultilineCF, modified);
    Put(settings.AlignCF, static_cast<uint8_t>(v.AlignCF), modified);
    for (size_t i = 0; i < FontFields.size(); ++i)
        Put(settings.*FontFields[i], v.Fonts[i], modified);
    for (size_t i = 0; i < TextFields.size(); ++i)
        Put(settings.*TextFields[i], TrimLabelText(v.Texts[i]), modified);
    return modified;
}

QString TrimLabelText(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every code unit up to U+0020 counts as blank, control characters included: "\t ab \n" gives
    // "ab", and an all-blank text gives an empty one.
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

QString FontBoxText(const QString& name, int size) {
    return name + QStringLiteral(", ") + QString::number(size) + QStringLiteral(" Pt");
}

std::array<QString, 3> CellFooterRowLabels(bool multiline) {
    if (multiline) {
        const QString line = tr_("Line");
        return {line + QStringLiteral(" 1:"), line + QStringLiteral(" 2:"),
                line + QStringLiteral(" 3:")};
    }
    return {tr_("Left:"), tr_("Center:"), tr_("Right:")};
}

std::array<QString, 6> CellTemplates(const TLayoutSettings& s) {
    return {s.TextCH1, s.TextCH2, s.TextCH3, s.TextCF1, s.TextCF2, s.TextCF3};
}

QString AutomaticLabel(const TPictureRec& picture, const QString& cellTemplate,
                       const TMacroEnv& env) {
    return TrimLabelText(ExpandPictureMacros(picture, cellTemplate, env));
}

bool ShowsAutomaticLabel(const QString& boxText, const QString& automatic) {
    const QString trimmed = TrimLabelText(boxText);
    // An empty result never counts, so a template that expands to nothing does not mark an empty
    // box as automatic.
    return !trimmed.isEmpty() && trimmed == automatic;
}

std::array<QString, 6> PictureLabelTexts(const TPictureRec& picture,
                                         const std::array<QString, 6>& automatic) {
    std::array<QString, 6> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = picture.LabelTexts[i].isEmpty() ? automatic[i] : picture.LabelTexts[i];
    return texts;
}

bool StorePictureLabels(TPictureRec& picture, const std::array<QString, 6>& boxTexts,
                        const std::array<QString, 6>& automatic) {
    bool modified = false;
    for (size_t i = 0; i < boxTexts.size(); ++i) {
        const QString trimmed = TrimLabelText(boxTexts[i]);
        // An empty own text makes the line follow its template again; when the automatic text is
        // itself empty, an emptied box stores empty too.
        Put(picture.LabelTexts[i], trimmed == automatic[i] ? QString() : trimmed, modified);
    }
    return modified;
}
