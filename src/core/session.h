#pragma once

#include "core/programoptions.h"
#include "core/picturerec.h"

#include <functional>

// What the program works on while it runs: the print list, the records of the previous layout
// run, the multi-folder switch and the options in force. One session is made in main() and handed
// by reference to the windows that need it. Every change goes through a function here, so a
// search for them finds every writer.
class TSession {
public:
    // The print list that the layout window lays out and prints, in flow order.
    const TPictureList& MarkedPictures() const { return markedPictures_; }

    // Records of the previous layout run, reused by path while "Print Layout..." rebuilds
    // MarkedPictures in single-folder mode; empty at all other times.
    const TPictureList& PicturePool() const { return picturePool_; }
    // State of the action "Multiple Folders"; off at every start.
    bool MultiFolderMode() const { return multiFolderMode_; }
    void SetMultiFolderMode(bool on) { multiFolderMode_ = on; }

    // Rebuilds MarkedPictures with collect, which may take records out of the pool by path.
    // In single-folder mode the previous records wait in the pool meanwhile, so that a picture
    // ticked again keeps its record (spans, rotation, labels), and those not taken back are
    // dropped afterwards; in multi-folder mode the list is changed in place.
    using TCollect =
        std::function<void(TPictureList& marked, TPictureList& pool, bool multiFolder)>;
    void RebuildMarkedPictures(const TCollect& collect);
    // Appends records made from the command line or from ticks.
    void AppendToMarkedPictures(TPictureRec rec);
    // A loaded layout file replaces the print list.
    void ReplaceMarkedPictures(TPictureList pictures);
    // The layout window's edits of the print list in place: grid edits, a picture's own
    // label texts, spans lowered to a smaller grid. edit changes the list it is handed.
    void EditMarkedPictures(const std::function<void(TPictureList&)>& edit);
    // A loaded layout file replaces the print list, and no earlier record is reused.
    void ClearPicturePool();
    // Empties the print list and the pool, as when the main window opens or closes.
    void ClearPrintLists();

    // The options in force, read once by LoadOptions when the main window is created. The
    // options dialog, the main window and the viewer change them; each writes back its own
    // to the settings store.
    const TOptions& Options() const { return options_; }
    // Options := ReadOptions of the settings store.
    void LoadOptions();
    // What the options dialog's OK puts in force.
    void SetOptions(const TOptions& options);
    // A cache folder chosen in the options dialog is in force at once.
    void SetCacheFileLocation(const QString& folder);
    // "Picture Preview" of the main window.
    void SetShowPicture(bool on);
    // The viewer's menu switches its overlays and print mark for the rest of the run.
    void SetViewerSwitch(bool TOptions::*viewerSwitch, bool on);

private:
    TPictureList markedPictures_;
    TPictureList picturePool_;
    bool multiFolderMode_ = false;
    TOptions options_;
};
