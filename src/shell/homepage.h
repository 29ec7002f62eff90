#pragma once

#include "platform/i18n.h"

#include <QString>

// The maker's web page; a catalogue may give each language a page of its own.
inline constexpr const char* HomepageAddress = N_("https://quillane.example.org/");
// The support address that the about box shows.
inline constexpr const char* SupportAddress = "support@quillane.example.org";

// Whether a text is a web address that may be handed to the browser: an http or https URL
// with a host. A catalogue is outside data, so anything else (a file, a program, another
// scheme) is never opened in its place.
bool IsWebAddress(const QString& address);

// Opens the maker's web page (its translated address) in the default browser; warns with
// "Could not open Browser" when the address is not a web address or the desktop's opener
// reports that it could not open it.
void OpenHomepage();
