#pragma once

#include <QString>
#include <span>

// The text macros that the macro dialog offers, with their descriptions (untranslated, for
// the catalogue). "& " and "\ ", which expand to themselves, are not offered.
struct TMacroEntry {
    const char* Macro;
    const char* Description;
};

// The page macros ("&") when cellMode is false, the picture macros ("\") when it is true.
std::span<const TMacroEntry> MacroEntries(bool cellMode);

// The macro dialog's caption for the mode, translated.
QString MacroCaption(bool cellMode);
