/*
 * Tests macro expansion for page text, whose codes start with an ampersand, and for picture text,
 * whose codes start with a backslash, plus the file-name helpers and caret-aware insertion. A
 * fixed environment pins the clock, locale, last page and folder, and date and time expectations
 * are built from that locale so they follow its formats. Unknown codes and a trailing escape
 * character vanish, and a doubled escape yields one literal character that starts no macro.
 */
#include "engine/macros.h"

#include <gtest/gtest.h>

namespace {

// LastPage is zero-based: with 4 here "&P" prints 5, and pageIndex 2 makes "&p" print 3.
TMacroEnv FixedEnv() {
    TMacroEnv env;
    env.LastPage = 4;
    env.CurrentDir = QStringLiteral("/home/ann/Photos/");
    env.Clock = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5)); };
    env.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return env;
}

struct PageCase {
    const char* text;
    int pageIndex;
    const char* expected;
};

TEST(PageMacros, Table) {
    const TMacroEnv env = FixedEnv();
    const QLocale& l = env.Locale;
    const QDateTime now = env.Clock();
    const PageCase cases[] = {
        {"Page &p of &P", 2, "Page 3 of 5"},
        {"A&xB&", 0, "AB"},    // unknown code and trailing escape vanish
        {"&&p", 0, "&p"},      // the produced ampersand starts no macro
        {"a & b", 0, "a & b"}, // "& " stays
        {"\\F &f", 0, "\\F /home/ann/Photos/"},
        {"", 0, ""},
    };
    for (const PageCase& c : cases)
        EXPECT_EQ(ExpandPageMacros(QString::fromUtf8(c.text), c.pageIndex, env),
                  QString::fromUtf8(c.expected))
            << c.text;
    EXPECT_EQ(ExpandPageMacros(QStringLiteral("&D|&d|&t"), 0, env),
              l.toString(now.date(), QLocale::LongFormat) + "|" +
                  l.toString(now.date(), QLocale::ShortFormat) + "|" +
                  l.toString(now.time(), QLocale::ShortFormat));
    // The one literal date pins the US short format: 9 March 2024 becomes 3/9/24, month first.
    EXPECT_EQ(ExpandPageMacros(QStringLiteral("&d"), 0, env), QStringLiteral("3/9/24"));
}

TEST(PageMacros, ClockIsReadForEveryDateMacro) {
    TMacroEnv env = FixedEnv();
    int reads = 0;
    // Each read advances the day, so "&d &d" giving 1/1/24 then 1/2/24 shows that every date macro
    // calls the clock afresh rather than sharing one read.
    env.Clock = [&] {
        ++reads;
        return QDateTime(QDate(2024, 1, reads), QTime(0, 0));
    };
    EXPECT_EQ(ExpandPageMacros(QStringLiteral("&d &d"), 0, env), QStringLiteral("1/1/24 1/2/24"));
}

// A record with fixed dimensions and dates; FileSize and list membership are left to the tests
// that need them.
TPictureRec Picture(const QString& path) {
    TPictureRec rec;
    rec.FileName = path;
    rec.Width = 1600;
    rec.Height = 1200;
    rec.Colors = 16777216;
    rec.BitsPerPixel = 24;
    rec.FileDate = QDateTime(QDate(2023, 7, 1), QTime(9, 30));
    rec.CreationDate = QDateTime(QDate(2022, 12, 24), QTime(18, 0));
    return rec;
}

TEST(PictureMacros, Table) {
    const TMacroEnv env = FixedEnv();
    const TPictureRec rec = Picture(QStringLiteral("/photos/holiday.2008.jpg"));
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\\F", "holiday.2008.jpg"},
        {"\\f.\\e", "holiday.2008.jpg"},
        {"\\R", "1600 x 1200"},
        {"\\w/\\h \\c \\b", "1600/1200 16777216 24"},
        {"[\\=]", "[ ]"},
        {"\\\\F", "\\F"},
        {"a\\ b", "a\\ b"},
        {"&P\\q\\", "&P"}, // page macros are plain text here; unknown and trailing vanish
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPictureMacros(rec, QString::fromUtf8(c.text), env),
                  QString::fromUtf8(c.expected))
            << c.text;
    // Dates and times as the locale in use writes them (its spelling differs between versions).
    const QLocale& l = env.Locale;
    EXPECT_EQ(ExpandPictureMacros(rec, QStringLiteral("\\d \\t|\\x \\y"), env),
              l.toString(rec.FileDate.date(), QLocale::ShortFormat) + " " +
                  l.toString(rec.FileDate.time(), QLocale::ShortFormat) + "|" +
                  l.toString(rec.CreationDate.date(), QLocale::ShortFormat) + " " +
                  l.toString(rec.CreationDate.time(), QLocale::ShortFormat));
    EXPECT_EQ(ExpandPictureMacros(rec, QStringLiteral("\\D|\\X"), env),
              l.toString(rec.FileDate.date(), QLocale::LongFormat) + "|" +
                  l.toString(rec.CreationDate.date(), QLocale::LongFormat));
}

TEST(PictureMacros, FileNameParts) {
    const struct {
        const char* path;
        const char* nameNoExt;
        const char* extNoDot;
    } cases[] = {
        {"/photos/holiday.2008.jpg", "holiday.2008", "jpg"},
        {"/home/ann/.profile", "", "profile"},
        {"/photos/readme", "readme", ""},
        {"/photos/trailing.", "trailing", ""},
        {"plain.png", "plain", "png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameNoExt(QString::fromUtf8(c.path)), QString::fromUtf8(c.nameNoExt));
        EXPECT_EQ(FileExtNoDot(QString::fromUtf8(c.path)), QString::fromUtf8(c.extNoDot));
    }
    const TMacroEnv env = FixedEnv();
    // With no name before the dot, "\f.\e" rebuilds ".profile"; with no extension it leaves a
    // trailing dot, "readme.".
    EXPECT_EQ(ExpandPictureMacros(Picture("/home/ann/.profile"), "\\f.\\e", env), ".profile");
    EXPECT_EQ(ExpandPictureMacros(Picture("/photos/readme"), "\\f.\\e", env), "readme.");
}

TEST(PictureMacros, SizeInKilobytesRoundsHalfToEvenAndGroups) {
    const TMacroEnv env = FixedEnv();
    const struct {
        int64_t bytes;
        const char* expected;
    } cases[] = {
        {0, " KB"},
        {511, " KB"},
        {512, " KB"},
        {513, "1 KB"},
        {1536, "2 KB"},
        {2560, "2 KB"},
        {3584, "4 KB"},
        {1234567890, "1,205,633 KB"},
        {int64_t(6) << 40, "6,442,450,944 KB"}, // past 4 GB: the true size
    };
    // Kilobytes are bytes / 1024 rounded half to even: 512 gives 0.5 and so 0, printed as an empty
    // number; 1536 gives 1.5 → 2, 2560 gives 2.5 → 2, 3584 gives 3.5 → 4; 1234567890 / 1024 ≈
    // 1205632.7 → 1,205,633; 6 << 40 gives 6 << 30, past 32 bits.
    TPictureRec rec = Picture("/p/a.jpg");
    for (const auto& c : cases) {
        rec.FileSize = c.bytes;
        EXPECT_EQ(ExpandPictureMacros(rec, "\\S", env), QString::fromUtf8(c.expected)) << c.bytes;
    }
    TMacroEnv german = env;
    // Only the locale changes, so the dot separators show that grouping comes from env.Locale.
    german.Locale = QLocale(QLocale::German, QLocale::Germany);
    rec.FileSize = 1234567890;
    EXPECT_EQ(ExpandPictureMacros(rec, "\\S", german), "1.205.633 KB");
}

TEST(PictureMacros, SequentialNumberIsPaddedToTheListSize) {
    TMacroEnv env = FixedEnv();
    TPictureList list;
    for (int i = 0; i < 100; ++i)
        list.append(Picture(QStringLiteral("/p/%1.jpg").arg(i)));
    env.Pictures = &list;
    // The number is one-based and zero-padded to the digit count of the list size: with 100
    // records, index 6 prints 007 and index 99 prints 100.
    EXPECT_EQ(ExpandPictureMacros(list[6], "\\#", env), "007");
    EXPECT_EQ(ExpandPictureMacros(list[99], "\\#", env), "100");
    const TPictureRec outside = Picture("/p/x.jpg");
    // A record not in the list prints as 0 at the same three-digit width.
    EXPECT_EQ(ExpandPictureMacros(outside, "\\#", env), "000");

    TPictureList one{Picture("/p/only.jpg")};
    env.Pictures = &one;
    EXPECT_EQ(ExpandPictureMacros(one[0], "\\#", env), "1");
    TPictureList ten(10, Picture("/p/t.jpg"));
    env.Pictures = &ten;
    // ten[0] prints 1 padded to the two digits of 10.
    EXPECT_EQ(ExpandPictureMacros(ten[0], "\\#", env), "01");
}

TEST(InsertMacro, CaretRules) {
    const struct {
        const char* text;
        int caret;
        const char* macro;
        const char* result;
        int caretAfter;
    } cases[] = {
        {"", 0, "&p", "&p", 2},
        {"Page ", 5, "&p", "Page &p", 7},
        {"AB", 1, "\\\\", "A\\\\B", 3},
        {"Page &", 6, "&P", "Page &&P", 8}, // at the end: behind the ampersand
        {"A&pB", 2, "\\F", "A&p\\FB", 5},   // never between an escape and its partner
        {"50%x", 3, "&d", "50%x&d", 6},
        {"ab", 0, "\\=", "\\=ab", 2},
        {"ab", 9, "&t", "ab&t", 4}, // a caret past the end goes to the end
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        int caret = c.caret;
        // After insertion the caret sits just behind the macro; a caret between an ampersand and
        // its partner letter first moves past the pair (2 → 3 in "A&pB", then +2 → 5), and a caret
        // past the end is clamped to the end.
        InsertMacroText(text, caret, QString::fromUtf8(c.macro));
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(caret, c.caretAfter) << c.text;
    }
}

} // namespace
