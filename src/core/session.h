#pragma once

#include "core/picturerec.h"

#include <functional>

// What the program works on while it runs: the print list, the records of the previous layout
// run and the multi-folder switch. One session is made in main() and handed by reference to
// the windows that need it. Apart from the layout window's editing of the print list in place,
// every change goes through a function here, so a search for them finds every writer.
class TSession {
public:
    // The print list that the layout window lays out and prints, in flow order. The layout
    // window is handed it by reference and edits it in place.
    TPictureList MarkedPictures;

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
    // A loaded layout file replaces the print list, and no earlier record is reused.
    void ClearPicturePool();
    // Empties the print list and the pool, as when the main window opens or closes.
    void ClearPrintLists();

private:
    TPictureList picturePool_;
    bool multiFolderMode_ = false;
};
