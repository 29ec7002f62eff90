#pragma once

#include <QList>
#include <QPrinter>
#include <QString>

// The print dialog's choice of pages, and the pages it prints. The program draws the pages
// chosen itself, in the order they print, and the print server gets them all: so the choice
// is read here, once, and whatever the user typed is either printed as they meant it or
// refused with the reason.

// The print dialog's choice of pages as the user left it.
struct TPageChoice {
    QPrinter::PrintRange Range = QPrinter::AllPages;
    // The page numbers typed (Range PageRange), as typed: Qt's own reading turns what it
    // cannot read, "3-" among them, into all pages.
    QString Typed;
    enum class TSet { All, Odd, Even } Set = TSet::All; // of the page numbers
    bool Reverse = false;                               // the last page first
    // Copies the program makes itself (printed to a file; a queue's are the server's).
    int Copies = 1;
    bool Collate = true;
};

// What the choice prints: the page indexes in the order they print, or why nothing prints.
struct TChosenPages {
    QList<int> Pages;
    // Nothing prints: a range that cannot be read or names no page, or no page of the set.
    QString Refusal;
    // Pages typed that lie past the last page, which are left out.
    QString LeftOut;
};

// The pages that the choice covers: all pages, the page on view, or the pages of the typed
// numbers and ranges ("2", "1-3", "3-" to the last, "-2" from the first, separated by commas)
// that exist; of them the odd or even ones; the last first when reversed; and the copies.
// Any text may come in: what cannot be read is refused, never guessed at.
TChosenPages PagesToPrint(const TPageChoice& choice, int currentPage, int lastPage);
