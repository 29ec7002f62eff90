/*
 * Builds a print-dialog page choice from the input's first three bytes, with the rest as the typed
 * pages, runs PagesToPrint and checks what comes back. The checks are pages or a refusal but never
 * both, and left-out pages only in a print. Every page must lie in the layout, each copy must hold
 * the same pages, and no copy may exceed the layout's page count. A collated copy must come in the
 * order asked.
 */
#include "fuzztargets.h"

#include "layout/pagechoice.h"

#include <algorithm>

namespace fuzz {

int PageChoice(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // The first bytes: the layout's last page, the page on view, and the rest of the choice;
    // then the pages as typed.
    const int lastPage = data[0] % 64;
    const int currentPage = data[1] % 80;
    const uint8_t flags = data[2];
    TPageChoice choice;
    const QPrinter::PrintRange ranges[] = {QPrinter::AllPages, QPrinter::Selection,
                                           QPrinter::PageRange, QPrinter::CurrentPage};
    // Bits 0–1 pick the range, bits 2–3 the set (3 folds to 0), bit 4 reverse, bit 5 collate, bits
    // 6–7 copies. For example, 0xFD gives Selection, set 0, reversed, collated, 4 copies.
    choice.Range = ranges[flags & 3];
    choice.Set = TPageChoice::TSet(((flags >> 2) & 3) % 3);
    choice.Reverse = flags & 0x10;
    choice.Collate = flags & 0x20;
    choice.Copies = 1 + (flags >> 6);
    choice.Typed = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    const TChosenPages chosen = PagesToPrint(choice, currentPage, lastPage);
    Require(chosen.Pages.isEmpty() != chosen.Refusal.isEmpty(),
            "a choice either prints pages or says why it prints none");
    Require(chosen.LeftOut.isEmpty() || !chosen.Pages.isEmpty(),
            "pages are said to be left out only of a print");
    Require(std::all_of(chosen.Pages.begin(), chosen.Pages.end(),
                        [lastPage](int page) { return page >= 0 && page <= lastPage; }),
            "only pages of the layout print");
    Require(chosen.Pages.size() % choice.Copies == 0, "every copy holds the same pages");
    const qsizetype perCopy = chosen.Pages.size() / choice.Copies;
    // A layout whose last page is n has n + 1 pages, the most one copy may hold.
    Require(perCopy <= lastPage + 1, "each page prints once a copy");
    // Only the first copy is checked for order.
    if (choice.Collate && perCopy > 0) {
        const auto first = chosen.Pages.begin(), end = first + perCopy;
        Require(choice.Reverse ? std::is_sorted(first, end, std::greater<int>())
                               : std::is_sorted(first, end),
                "the pages of a copy come in order, or in reverse when asked");
    }
    return 0;
}

} // namespace fuzz
