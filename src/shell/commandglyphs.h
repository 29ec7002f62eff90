#pragma once

#include <QIcon>

// The pictures of the main window's commands: the glyph users know for each, from the
// desktop's icon theme (a Debian theme outside a desktop), else a drawing of our own with the
// same meaning, so that no command is ever shown with a picture that means something else.
enum class TGlyph {
    List,            // names in columns
    FileDetails,     // a table with a header row
    Thumbnails,      // a grid of pictures
    PrintLayout,     // a printer
    Options,         // a gear
    SelectAll,       // every item highlighted
    SelectNone,      // a highlight taken away
    SelectMarked,    // ticked items highlighted
    Viewer,          // full screen
    MultipleFolders, // two folders
    MarkAll,         // every box ticked
    MarkNone,        // every box empty
    MarkSelected,    // a highlighted item ticked
    UnmarkSelected,  // a highlighted item unticked
};

QIcon Glyph(TGlyph glyph);

// Our own drawing of a glyph, whatever the theme holds.
QIcon DrawnGlyph(TGlyph glyph);
