#pragma once

#include <QString>

// The program's help: HTML pages installed with the program, shown by the user's browser.

// The help page file that holds the table of contents.
inline constexpr const char* HelpContentsTopic = "index.html";

// Full path of a help topic (a page file name such as "Layout Window.htm"): beside the program
// (a build folder) when there, else in the installed data folder. Empty when neither has it.
QString HelpTopicPath(const QString& topic);

// Opens a help topic in the default browser; warns with "Could not open Browser" when the page
// is missing or the desktop's opener reports that it could not open it.
void ShowHelpTopic(const QString& topic);
