/*
 * Builds .mo catalogues byte by byte and checks how TMoCatalog parses them, how TMoTranslator
 * hands their texts to Qt, and how TTranslator names the interface language. BuildMo makes a
 * well-formed file, and RejectsDamagedFilesWhole patches single header and table words in it. Each
 * damaged file must fail with a reason and leave the catalogue empty. The language tests switch
 * catalogues on and off and expect "en" whenever none is installed, from the main thread and from
 * a worker.
 */
#include "platform/mocatalog.h"
#include "platform/translation.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct MoEntry {
    QByteArray original;
    QByteArray translation;
};

// Builds the bytes of a .mo file: header, the two string tables, then the strings, each
// followed by a NUL. The header entry (empty original) names the charset.
QByteArray BuildMo(QList<MoEntry> entries, bool bigEndian, const QByteArray& charset = "UTF-8") {
    // The header entry goes first, so it takes index 0 in both tables and every real entry moves
    // down by one.
    entries.prepend({"", "Content-Type: text/plain; charset=" + charset + "\n"});
    const quint32 n = entries.size();
    const quint32 originals = 28;
    // Each table entry is two words, 8 bytes. With the six sample entries, the translations table
    // starts at 76 and the strings at 124.
    const quint32 translations = originals + 8 * n;
    QByteArray strings;
    QList<quint32> table; // length, offset pairs: originals first, then translations
    const quint32 stringsStart = translations + 8 * n;
    // Originals are appended before translations, so each string's offset grows in the same order
    // as the tables list them.
    for (bool translated : {false, true}) {
        for (const MoEntry& e : entries) {
            const QByteArray& s = translated ? e.translation : e.original;
            table << quint32(s.size()) << stringsStart + quint32(strings.size());
            strings += s + '\0';
        }
    }
    // The seven header words are the magic, revision 0, the count, the two table offsets, and a
    // hash table size and offset of 0, meaning no hash table. That is 28 bytes, which is why the
    // originals table starts at 28.
    QList<quint32> words = {0x950412de, 0, n, originals, translations, 0, 0};
    words += table;
    QByteArray bytes(words.size() * 4, Qt::Uninitialized);
    // Every word, the magic included, is written in the chosen order, so a reader can tell the
    // byte order from how the magic reads.
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (bigEndian)
            qToBigEndian(words[i], bytes.data() + i * 4);
        else
            qToLittleEndian(words[i], bytes.data() + i * 4);
    }
    return bytes + strings;
}

// Writes little-endian only, so it patches files built with bigEndian false.
void PutWord(QByteArray& bytes, qsizetype offset, quint32 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

// "%1 file" holds two plural forms separated by a NUL, so its length of 19 is given explicitly.
// "Untranslated" has an empty translation.
const QList<MoEntry> SampleEntries = {
    {"File", "Datei"},
    {"Could not create folder!", "Der Ordner konnte nicht angelegt werden!"},
    {"Size", "Gr\xc3\xb6\xc3\x9f"
             "e"},
    {"Untranslated", ""},
    {"%1 file", QByteArray("%1 Datei\0%1 Dateien", 19)},
};

TEST(MoCatalog, ReadsBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        TMoCatalog catalog;
        const TOutcome parsed = catalog.Parse(BuildMo(SampleEntries, bigEndian));
        ASSERT_TRUE(parsed) << parsed.Reason().toStdString();
        EXPECT_EQ(catalog.Translate("File"), QStringLiteral("Datei")) << bigEndian;
        EXPECT_EQ(catalog.Translate("Size"), QStringLiteral("Größe")) << bigEndian;
        EXPECT_EQ(catalog.Translate("Could not create folder!"),
                  QStringLiteral("Der Ordner konnte nicht angelegt werden!"));
    }
}

TEST(MoCatalog, UnknownEmptyAndPluralEntries) {
    TMoCatalog catalog;
    ASSERT_TRUE(catalog.Parse(BuildMo(SampleEntries, false)));
    EXPECT_TRUE(catalog.Translate("Not in the catalogue").isNull());
    EXPECT_TRUE(catalog.Translate("Untranslated").isNull()) << "an empty translation is none";
    EXPECT_EQ(catalog.Translate("%1 file"), QStringLiteral("%1 Datei")) << "first plural form";
    EXPECT_TRUE(catalog.Translate("").isNull()) << "the header is not a text";
}

TEST(MoCatalog, DecodesTheCharsetOfItsHeader) {
    TMoCatalog catalog;
    ASSERT_TRUE(catalog.Parse(BuildMo({{"Size", "Tama\xf1o"}}, false, "ISO-8859-1")));
    EXPECT_EQ(catalog.Translate("Size"), QStringLiteral("Tamaño"));
}

TEST(MoCatalog, RejectsDamagedFilesWhole) {
    const QByteArray good = BuildMo(SampleEntries, false);
    // The count includes the header entry: 5 + 1 = 6.
    const quint32 n = SampleEntries.size() + 1;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // "truncated tables" keeps the header and the originals table, 28 + 48 bytes, and cuts off the
    // translations table and all strings.
    QList<Case> cases = {
        {"empty file", QByteArray()},
        {"truncated header", good.left(20)},
        {"truncated strings", good.left(good.size() - 30)},
        {"truncated tables", good.left(28 + 8 * n)},
        {"invalid UTF-8", BuildMo({{"File", "Dat\xff\xfe"}}, false)},
        {"unknown charset", BuildMo({{"File", "Datei"}}, false, "NO-SUCH-CHARSET")},
    };
    Case badMagic{"bad magic", good};
    PutWord(badMagic.bytes, 0, 0x12345678);
    cases.append(badMagic);
    Case hugeCount{"count beyond the file", good};
    // The word at 8 is the entry count.
    PutWord(hugeCount.bytes, 8, 0x7fffffff);
    cases.append(hugeCount);
    Case tableOffset{"table offset beyond the file", good};
    // The word at 16 is the offset of the translations table.
    PutWord(tableOffset.bytes, 16, 0xfffffff0);
    cases.append(tableOffset);
    // The header's entry fills the first 8 bytes of the originals table at 28, and an entry's
    // second word is its offset.
    Case stringOffset{"string offset beyond the file", good};
    PutWord(stringOffset.bytes, 28 + 8 + 4, 0xffffff00); // offset of the first real original
    cases.append(stringOffset);
    // The translations table starts at 28 + 8n. Skipping the header's 8 bytes gives the length
    // word of "Datei".
    Case stringLength{"string length beyond the file", good};
    PutWord(stringLength.bytes, 28 + 8 * n + 8, 0xffffffff); // length of the first translation
    cases.append(stringLength);
    Case revision{"unknown major revision", good};
    // Upper 16 bits hold the major revision, here 5.
    PutWord(revision.bytes, 4, 0x00050000);
    cases.append(revision);

    for (const Case& c : cases) {
        TMoCatalog catalog;
        const TOutcome parsed = catalog.Parse(c.bytes);
        EXPECT_FALSE(parsed) << c.what;
        EXPECT_FALSE(parsed.Reason().isEmpty()) << c.what;
        EXPECT_TRUE(catalog.IsEmpty()) << c.what << ": nothing of a damaged file is kept";
    }
}

TEST(MoCatalog, LoadsFilesAndReportsMissingOnes) {
    TempFolder folder;
    TMoCatalog catalog;
    ASSERT_TRUE(catalog.Load(folder.write("de.mo", BuildMo(SampleEntries, false))));
    // Of the six entries, the header and "Untranslated" are not counted.
    EXPECT_EQ(catalog.Count(), 4) << "entries with a translation";
    const TOutcome loaded = catalog.Load(folder.file("missing.mo"));
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(loaded.Reason().isEmpty());
    // A failed load leaves the catalogue empty even though the earlier load succeeded.
    EXPECT_TRUE(catalog.IsEmpty());
}

// A FIFO in a catalogue's place would hold the start for ever; it is refused with what it is.
TEST(MoCatalog, AFifoIsRefusedWithoutWaitingOnIt) {
    TempFolder folder;
    const QString fifo = folder.file("de.mo");
    ASSERT_TRUE(MakeFifo(fifo));
    TMoCatalog catalog;
    QString reason;
    EXPECT_TRUE(EndsWithoutWaitingOnFifo(fifo, [&] { reason = catalog.Load(fifo).Reason(); }));
    EXPECT_TRUE(reason.contains(QLatin1String("FIFO"))) << reason.toStdString();
    EXPECT_TRUE(catalog.IsEmpty());
}

TEST(MoTranslator, TranslatesInEveryContext) {
    TMoCatalog catalog;
    ASSERT_TRUE(catalog.Parse(BuildMo(SampleEntries, false)));
    TMoTranslator translator(catalog);
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // The context is ignored: every context finds the catalogue's text.
    EXPECT_EQ(QCoreApplication::translate("quillane", "File"), QStringLiteral("Datei"));
    EXPECT_EQ(QCoreApplication::translate("TMainForm", "File"), QStringLiteral("Datei"));
    EXPECT_EQ(QCoreApplication::translate("TMainForm", "Other"), QStringLiteral("Other"));
    QCoreApplication::removeTranslator(&translator);
    // Removal from the application does not empty the translator, which still holds its catalogue.
    EXPECT_FALSE(translator.isEmpty());
    EXPECT_TRUE(TMoTranslator(TMoCatalog()).isEmpty());
}

// The picture layer asks Qt, from its worker threads, which language the interface speaks:
// the catalogue a translator installed, "en" before one is and once it is gone, and "en" for a
// language without a catalogue, whose texts stay English.
TEST(MoTranslator, TheInstalledCatalogueNamesTheInterfaceLanguage) {
    TempFolder folder;
    // Catalogues are found as <language>/LC_MESSAGES/default.mo under the given folders.
    folder.write("de/LC_MESSAGES/default.mo", BuildMo(SampleEntries, false));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("en"));
    {
        TTranslator translator;
        ASSERT_TRUE(translator.UseLanguage(QStringLiteral("de"), {folder.path()}));
        EXPECT_EQ(CurrentLanguage(), QStringLiteral("de"));
        EXPECT_EQ(QCoreApplication::translate("quillane", "File"), QStringLiteral("Datei"));
        const auto fromWorker = std::make_shared<QString>();
        // The result goes through a shared_ptr so the worker's write stays valid even if the
        // thread outlives this scope.
        BoundedThread worker([fromWorker] { *fromWorker = CurrentLanguage(); });
        ASSERT_TRUE(worker.EndsWithin(std::chrono::seconds(10))) << "the worker still asks";
        EXPECT_EQ(*fromWorker, QStringLiteral("de"));
        // With no "fr" catalogue the switch fails, and "de" is no longer in use afterwards.
        EXPECT_FALSE(translator.UseLanguage(QStringLiteral("fr"), {folder.path()}));
        EXPECT_EQ(CurrentLanguage(), QStringLiteral("en"));
        ASSERT_TRUE(translator.UseLanguage(QStringLiteral("de"), {folder.path()}));
    }
    // Destroying the translator removes its catalogue again.
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("en"));
}

} // namespace
