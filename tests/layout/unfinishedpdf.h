#pragma once

#include "layout/outputs.h"
#include "platform/pdfpictures.h"

#include <QPainter>

// The end of a PDF that writes the file whole and then says it did not, as when the file's
// index could not be corrected for the pictures put in; in place for as long as an
// UnfinishedPdfs stands.
class UnfinishedPdfs {
public:
    UnfinishedPdfs() : before_(SetPdfEnd(&EndLeftUnfinished)) {}
    ~UnfinishedPdfs() { SetPdfEnd(before_); }
    UnfinishedPdfs(const UnfinishedPdfs&) = delete;
    UnfinishedPdfs& operator=(const UnfinishedPdfs&) = delete;

private:
    static bool EndLeftUnfinished(QPainter& painter, TPdfPictureDevice& device) {
        EndPdf(painter, device);
        return false;
    }

    TPdfEnd before_;
};
