/*
 * Holds the two fixed lists of text macros the macro dialog offers, page macros and cell macros.
 * Each pairs a macro with a description marked by N_ for the translation catalogue. Both are
 * handed out as views of static arrays, together with the dialog caption for the chosen mode.
 */
#include "engine/macrolist.h"

#include "platform/i18n.h"

#include <array>

namespace {

constexpr std::array<TMacroEntry, 7> PageMacros = {{
    {"&P", N_("Total number of pages")},
    {"&p", N_("Current page number")},
    {"&D", N_("Current date (long format)")},
    {"&d", N_("Current date (short format)")},
    {"&t", N_("Current time")},
    {"&f", N_("Current directory")},
    {"&&", N_("Single ampersand character ('&')")},
}};

// Each backslash is doubled in the C++ literals: "\\F" is the two characters \F, and "\\\\" is \\.
constexpr std::array<TMacroEntry, 18> CellMacros = {{
    {"\\F", N_("Filename including extension")},
    {"\\f", N_("Filename only (no extension)")},
    {"\\e", N_("Extension only (no filename)")},
    {"\\R", N_("Width x Height (pixels)")},
    {"\\w", N_("Width (pixels)")},
    {"\\h", N_("Height (pixels)")},
    {"\\c", N_("Number of colors")},
    {"\\b", N_("Number of bits per pixels")},
    {"\\D", N_("File modified date (long format)")},
    {"\\d", N_("File modified date (short format)")},
    {"\\t", N_("File modified time")},
    {"\\X", N_("File created date (long format)")},
    {"\\x", N_("File created date (short format)")},
    {"\\y", N_("File created time")},
    {"\\S", N_("File size")},
    {"\\#", N_("Sequential number")},
    {"\\=", N_("White space")},
    {"\\\\", N_("Single backslash character ('\\')")},
}};

} // namespace

// Both arrays have static storage, so the returned span never dangles.
std::span<const TMacroEntry> MacroEntries(bool cellMode) {
    if (cellMode)
        return CellMacros;
    return PageMacros;
}

QString MacroCaption(bool cellMode) {
    // Translated at each call, so the caption follows the interface language in force.
    return cellMode ? tr_("Insert Text Macro <Cell>") : tr_("Insert Text Macro <Page>");
}
