/*
 * Expands label templates. One shared scanner copies plain text and passes the character after
 * each escape to a per-family lookup. Page macros read the page index and TMacroEnv (page count,
 * clock, folder, locale), while picture macros read the picture record and the locale. Helpers
 * split file names, format sizes and sequence numbers, and put a chosen macro into a text at the
 * caret without splitting an escape pair.
 */
#include "engine/macros.h"

#include "engine/rounding.h"
#include "platform/filenames.h"

#include <algorithm>

namespace {

// The file name of a path: the part after the last "/".
QString FileNamePart(const QString& path) {
    // With no "/" in the path, lastIndexOf gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString LongDate(const QDateTime& t, const QLocale& locale) {
    return locale.toString(t.date(), QLocale::LongFormat);
}

QString ShortDate(const QDateTime& t, const QLocale& locale) {
    return locale.toString(t.date(), QLocale::ShortFormat);
}

QString ShortTime(const QDateTime& t, const QLocale& locale) {
    return locale.toString(t.time(), QLocale::ShortFormat);
}

// Kilobytes, rounded, digits grouped by three; no digit at all for 0.
QString KiloBytes(int64_t bytes, const QLocale& locale) {
    // Half-even rounding: 1536 bytes (1.5) gives 2, and 2560 bytes (2.5) also gives 2.
    const double rounded = RoundHalfEvenReal(static_cast<double>(bytes) / 1024.0);
    // Anything up to 512 bytes rounds to 0 and yields an empty string, so "\S" then shows just "
    // KB".
    if (rounded <= 0)
        return QString();
    const QString digits = QString::number(static_cast<qint64>(rounded));
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" has separators before the 2 and the 5, giving 1,234,567 in an English locale.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += digits[i];
    }
    return grouped;
}

QString SequentialNumber(const TPictureRec& picture, const TPictureList* list) {
    qsizetype position = 0;
    qsizetype count = 0;
    if (list) {
        count = list->size();
        const TPictureRec* first = list->constData();
        // Finds the record by comparing addresses within the list's contiguous storage, which is
        // why a copy of a record counts as absent.
        if (count > 0 && &picture >= first && &picture < first + count)
            position = &picture - first + 1;
    }
    // Padded to as many digits as the count has: the 7th of 120 records gives "007", a record not
    // in the list "000", and no list at all "0".
    const int width = static_cast<int>(QString::number(count).size());
    return QStringLiteral("%1").arg(position, width, 10, QLatin1Char('0'));
}

// The scan shared by both families: text outside macros is copied, each escape and the
// character after it are replaced by what the family's table gives (nothing for an
// unknown pair or a trailing escape); the output is never scanned again.
template <typename Lookup> QString Expand(const QString& text, QChar escape, Lookup lookup) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != escape) {
            result += text[i];
            continue;
        }
        // A trailing escape with nothing after it is dropped.
        if (i + 1 < text.size())
            result += lookup(text[i + 1]);
        // Skips the code character so that it is never copied or scanned again; in "&&p" the
        // second & is consumed, so the p stays plain text.
        ++i;
    }
    return result;
}

} // namespace

QString ExpandPageMacros(const QString& text, int pageIndex, const TMacroEnv& env) {
    return Expand(text, QLatin1Char('&'), [&](QChar code) -> QString {
        switch (code.unicode()) {
        case 'P':
            // LastPage is counted from 0, so adding 1 gives the total number of pages.
            return QString::number(env.LastPage + 1);
        case 'p':
            return QString::number(pageIndex + 1);
        case 'D':
            return LongDate(env.Clock(), env.Locale);
        case 'd':
            return ShortDate(env.Clock(), env.Locale);
        case 't':
            return ShortTime(env.Clock(), env.Locale);
        case 'f':
            return env.CurrentDir;
        case '&':
            return QStringLiteral("&");
        // "& " is kept as typed rather than dropped like an unknown pair.
        case ' ':
            return QStringLiteral("& ");
        default:
            return QString();
        }
    });
}

QString ExpandPictureMacros(const TPictureRec& picture, const QString& text, const TMacroEnv& env) {
    return Expand(text, QLatin1Char('\\'), [&](QChar code) -> QString {
        switch (code.unicode()) {
        case 'F':
            return FileNamePart(picture.FileName);
        case 'f':
            return FileNameNoExt(picture.FileName);
        case 'e':
            return FileExtNoDot(picture.FileName);
        case 'R':
            return QStringLiteral("%1 x %2").arg(picture.Width).arg(picture.Height);
        case 'w':
            return QString::number(picture.Width);
        case 'h':
            return QString::number(picture.Height);
        case 'c':
            return QString::number(picture.Colors);
        case 'b':
            return QString::number(picture.BitsPerPixel);
        case 'D':
            return LongDate(picture.FileDate, env.Locale);
        case 'd':
            return ShortDate(picture.FileDate, env.Locale);
        case 't':
            return ShortTime(picture.FileDate, env.Locale);
        case 'X':
            return LongDate(picture.CreationDate, env.Locale);
        case 'x':
            return ShortDate(picture.CreationDate, env.Locale);
        case 'y':
            return ShortTime(picture.CreationDate, env.Locale);
        case 'S':
            // " KB" is appended even when the number is empty.
            return KiloBytes(picture.FileSize, env.Locale) + QStringLiteral(" KB");
        case '#':
            return SequentialNumber(picture, env.Pictures);
        case '=':
            return QStringLiteral(" ");
        case '\\':
            return QStringLiteral("\\");
        case ' ':
            return QStringLiteral("\\ ");
        default:
            return QString();
        }
    });
}

QString FileExtNoDot(const QString& path) {
    const QString ext = FileExtension(path);
    // An extension of fewer than two characters (at most the dot) gives an empty string; otherwise
    // its first character is dropped.
    return ext.size() < 2 ? QString() : ext.mid(1);
}

QString FileNameNoExt(const QString& path) {
    const QString name = FileNamePart(path);
    // Removes as many trailing characters as FileExtension reports for the file name alone, so
    // folders with dots in the path do not count.
    return name.left(name.size() - FileExtension(name).size());
}

void InsertMacroText(QString& text, int& caret, const QString& macro) {
    // A caret outside the text is moved to its nearest end.
    int p = std::clamp(caret, 0, static_cast<int>(text.size()));
    if (p > 0 && p < text.size()) {
        const QChar before = text[p - 1];
        if (before == QLatin1Char('%') || before == QLatin1Char('&') || before == QLatin1Char('\\'))
            ++p;
    }
    text.insert(p, macro);
    caret = p + static_cast<int>(macro.size());
}
