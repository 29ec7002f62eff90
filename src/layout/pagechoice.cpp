/*
 * Turns the print dialog's page choice into zero-based page indexes in print order, or into a
 * refusal text. Typed text is parsed strictly into one-based ranges. Only the numbers from 1 to
 * lastPage + 1 that some range covers are kept, and the typed pages past the end are gathered into
 * a note. The odd or even filter, the reversal and the copies then apply in that order to
 * one-based numbers, which become indexes only in the last step.
 */
#include "layout/pagechoice.h"

#include "platform/i18n.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <optional>

namespace {

// A range of page numbers as typed: first to last, either open; none for a text that is
// none.
struct TTypedRange {
    // The defaults 1 and INT_MAX stand for an open start or end, as in "-3" or "3-".
    int First = 1;
    int Last = INT_MAX;
};

// A page number as typed; larger than any layout's beyond what an int holds.
int TypedNumber(const QString& digits) {
    bool fits = false;
    const int number = digits.toInt(&fits);
    // An overflowing number becomes INT_MAX, the same value as an open end, so "2-99999999999"
    // runs to the last page and is not reported as left out.
    return fits ? number : INT_MAX;
}

// "N", "N-M", "N-" and "-M", separated by commas, spaces around each part allowed; page
// numbers start at 1 and a range never runs backwards.
std::optional<QList<TTypedRange>> ReadTypedRanges(const QString& typed) {
    // Each comma-separated part must match whole: optional digits, an optional dash and optional
    // digits, with spaces anywhere between. A sign, a letter or a second dash fails the match, and
    // the whole text is refused.
    static const QRegularExpression part(QStringLiteral("^\\s*(\\d*)\\s*(-?)\\s*(\\d*)\\s*$"));
    QList<TTypedRange> ranges;
    for (const QString& text : typed.split(u',')) {
        const QRegularExpressionMatch match = part.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        const QString first = match.captured(1), dash = match.captured(2), last = match.captured(3);
        TTypedRange range;
        // Without a dash the part must be exactly one number. An empty part (from "1,,2" or a
        // trailing comma) or two numbers such as "3 4" are refused.
        if (dash.isEmpty()) {
            if (first.isEmpty() || !last.isEmpty())
                return std::nullopt;
            range.First = range.Last = TypedNumber(first);
        } else {
            if (first.isEmpty() && last.isEmpty())
                return std::nullopt;
            if (!first.isEmpty())
                range.First = TypedNumber(first);
            if (!last.isEmpty())
                range.Last = TypedNumber(last);
        }
        // Page 0 and backward ranges such as "5-3" are refused, not corrected.
        if (range.First < 1 || range.Last < range.First)
            return std::nullopt;
        ranges << range;
    }
    return ranges;
}

QString PagesThereAre(int lastPage) {
    return lastPage == 0 ? tr_("The layout has one page.")
                         : tr_("The layout has pages 1 to %1.").arg(lastPage + 1);
}

// The page numbers of the typed ranges past the last page, as ranges in order, merged where
// they touch or overlap ("7, 8-9" is 7-9); an open end has none.
QList<TTypedRange> PastTheEnd(const QList<TTypedRange>& ranges, int pageCount) {
    QList<TTypedRange> past;
    for (const TTypedRange& range : ranges)
        if (range.Last != INT_MAX && range.Last > pageCount)
            past << TTypedRange{std::max(range.First, pageCount + 1), range.Last};
    std::sort(past.begin(), past.end(),
              [](const TTypedRange& a, const TTypedRange& b) { return a.First < b.First; });
    QList<TTypedRange> merged;
    for (const TTypedRange& range : past) {
        // After the sort, one pass merges any range that starts at most one past the previous end:
        // "6-7, 8" becomes 6-8.
        if (!merged.isEmpty() && range.First <= merged.last().Last + 1)
            merged.last().Last = std::max(merged.last().Last, range.Last);
        else
            merged << range;
    }
    return merged;
}

// What the user reads of the pages typed past the last page; empty for none.
QString LeftOutNote(const QList<TTypedRange>& past, int lastPage) {
    if (past.isEmpty())
        return {};
    if (past.size() == 1 && past[0].First == past[0].Last)
        return tr_("Page %1 is past the end of the layout and was left out.").arg(past[0].First) +
               QLatin1Char(' ') + PagesThereAre(lastPage);
    QStringList parts;
    for (const TTypedRange& range : past)
        parts << (range.First == range.Last
                      ? QString::number(range.First)
                      : QStringLiteral("%1-%2").arg(range.First).arg(range.Last));
    return tr_("Pages %1 are past the end of the layout and were left out.")
               .arg(parts.join(QStringLiteral(", "))) +
           QLatin1Char(' ') + PagesThereAre(lastPage);
}

} // namespace

TChosenPages PagesToPrint(const TPageChoice& choice, int currentPage, int lastPage) {
    TChosenPages chosen;
    QList<int> numbers;
    switch (choice.Range) {
    case QPrinter::Selection:
    case QPrinter::CurrentPage:
        // The page on view is clamped into 0..lastPage and made one-based. Selection is handled
        // the same way.
        numbers << std::clamp(currentPage, 0, lastPage) + 1;
        break;
    case QPrinter::PageRange: {
        const std::optional<QList<TTypedRange>> ranges = ReadTypedRanges(choice.Typed);
        if (!ranges) {
            chosen.Refusal = tr_("The pages \"%1\" cannot be read, so nothing was printed. Type "
                                 "page numbers and ranges such as 1-3, 5 or 3-.")
                                 .arg(choice.Typed) +
                             QLatin1Char(' ') + PagesThereAre(lastPage);
            return chosen;
        }
        // Walking the page numbers instead of the ranges keeps each page once and in ascending
        // order: "3, 1-3" gives 1, 2, 3.
        for (int number = 1; number <= lastPage + 1; ++number)
            if (std::any_of(ranges->begin(), ranges->end(), [number](const TTypedRange& range) {
                    return range.First <= number && number <= range.Last;
                }))
                numbers << number;
        if (numbers.isEmpty()) {
            chosen.Refusal = tr_("\"%1\" names no page of the layout, so nothing was printed.")
                                 .arg(choice.Typed) +
                             QLatin1Char(' ') + PagesThereAre(lastPage);
            return chosen;
        }
        // lastPage + 1 is the page count. With lastPage 4, typing "2, 7-8" prints page 2 and notes
        // 7-8.
        chosen.LeftOut = LeftOutNote(PastTheEnd(*ranges, lastPage + 1), lastPage);
        break;
    }
    case QPrinter::AllPages:
        for (int number = 1; number <= lastPage + 1; ++number)
            numbers << number;
        break;
    }
    if (choice.Set != TPageChoice::TSet::All) {
        const int remainder = choice.Set == TPageChoice::TSet::Odd ? 1 : 0;
        // The filter works on one-based numbers: Odd keeps 1, 3 and 5, which are indexes 0, 2 and
        // 4.
        numbers.removeIf([remainder](int number) { return number % 2 != remainder; });
        if (numbers.isEmpty()) {
            chosen.Refusal = choice.Set == TPageChoice::TSet::Odd
                                 ? tr_("No odd page is among the pages chosen, so nothing was "
                                       "printed.")
                                 : tr_("No even page is among the pages chosen, so nothing was "
                                       "printed.");
            chosen.LeftOut.clear();
            return chosen;
        }
    }
    if (choice.Reverse)
        std::reverse(numbers.begin(), numbers.end());
    // Copies below 1 count as one. Collated, the whole sequence repeats for each copy (1, 2, 1,
    // 2); otherwise each page repeats in place (1, 1, 2, 2).
    const int copies = std::max(1, choice.Copies);
    for (int copy = 0; copy < (choice.Collate ? copies : 1); ++copy)
        for (int number : numbers)
            for (int again = 0; again < (choice.Collate ? 1 : copies); ++again)
                chosen.Pages << number - 1;
    return chosen;
}
