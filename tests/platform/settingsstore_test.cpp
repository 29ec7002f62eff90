/*
 * Exercises the settings store against a real INI file in the fixture's home folder. Each test
 * seeds the file raw with writeStore or setRaw, drives the store's typed reads and writes, and
 * then checks the raw values with rawValue or reads through a freshly built TSettingsStore, so the
 * result comes from the file. Later tests cover write failures reported as SettingsWriteError, two
 * threads writing at once, batching through WriteTogether with a counting sync hook, a lock held
 * elsewhere, and something other than a regular file in the settings file's place.
 */
#include "platform/filelock.h"
#include "platform/safefile.h"
#include "platform/settingsstore.h"
#include "settingsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using SettingsStoreTest = SettingsFileTest;

TEST_F(SettingsStoreTest, KeyPathIsTheScrambledTextReversedWithMarkersAsSeparators) {
    // The text is split at each '|', the pieces are put in reverse order and joined with '/', so
    // "c|b|a" becomes "a/b/c".
    EXPECT_EQ(UnscrambleKeyName(QStringLiteral("c|b|a")), QStringLiteral("a/b/c"));
    EXPECT_EQ(UnscrambleKeyName(QString()), QString());
    // StorePath lies under the XDG_CONFIG_HOME folder in the fixture's home_, so these tests work
    // on that copy.
    EXPECT_EQ(TSettingsStore::StorePath(),
              home_.file(QStringLiteral("XDG_CONFIG_HOME/Quillane/quillane.ini")));
}

TEST_F(SettingsStoreTest, ValuesReadByTheirKindsRules) {
    // A leading apostrophe marks a stored text, and a value without it is taken as a number; the
    // reads below show how each kind of read treats both.
    writeStore("[Options]\n"
               "NumOne=1\n"
               "NumZero=0\n"
               "TextOne='1\n"
               "Neg=-5\n"
               "Text200='200\n"
               "PlainText200=+200\n"
               "Word=abc\n"
               "Huge=99999999999\n"
               "Empty=\n"
               "Language=de\n");
    // A QByteArray value is neither a number nor a text, so each typed read of Bytes below returns
    // its default.
    setRaw(QStringLiteral("Options/Bytes"), QByteArray("\x01\x02", 2));
    const TSettingsStore store;
    const QString o = QStringLiteral("Options");

    struct IntCase {
        const char* name;
        int32_t def;
        int32_t expected;
    };
    // Integer reads accept a plain number or a marked text that parses ('200 gives 200, +200 gives
    // 200). They fall back to the default for a word, for 99999999999 (past the int32_t range),
    // for an empty value, for bytes and for a missing key.
    for (const IntCase& c : std::initializer_list<IntCase>{
             {"NumOne", 7, 1},
             {"NumZero", 7, 0},
             {"TextOne", 7, 1},
             {"Neg", 7, -5},
             {"Text200", 7, 200},
             {"PlainText200", 7, 200},
             {"Word", 7, 7},
             {"Huge", 7, 7},
             {"Empty", 7, 7},
             {"Bytes", 7, 7},
             {"Missing", 7, 7},
         })
        EXPECT_EQ(store.ReadInteger(o, QString::fromLatin1(c.name), c.def), c.expected) << c.name;

    struct BoolCase {
        const char* name;
        bool def;
        bool expected;
    };
    // Any nonzero number reads true (Neg, -5, is true) and zero reads false. A word that is no
    // number keeps whichever default is passed, which is why Word is tried with both.
    for (const BoolCase& c : std::initializer_list<BoolCase>{
             {"NumOne", false, true},
             {"NumZero", true, false},
             {"TextOne", false, true},
             {"Neg", false, true},
             {"Word", true, true},
             {"Word", false, false},
             {"Bytes", true, true},
             {"Missing", true, true},
         })
        EXPECT_EQ(store.ReadBool(o, QString::fromLatin1(c.name), c.def), c.expected)
            << c.name << " default " << c.def;

    EXPECT_EQ(store.ReadString(o, QStringLiteral("Language"), QString()), QStringLiteral("de"));
    // The marker is dropped on reading: '200 gives the text 200, and a plain number reads as its
    // digits.
    EXPECT_EQ(store.ReadString(o, QStringLiteral("Text200"), QString()), QStringLiteral("200"));
    EXPECT_EQ(store.ReadString(o, QStringLiteral("NumOne"), QString()), QStringLiteral("1"));
    // An empty stored value is returned as an empty text rather than the default, unlike the
    // integer read of Empty.
    EXPECT_EQ(store.ReadString(o, QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(store.ReadString(o, QStringLiteral("Bytes"), QStringLiteral("d")),
              QStringLiteral("d"));
    // ReadFloat accepts only its eight-byte form, so bytes of another length, a word and even the
    // plain number 1 all give the default 2.5.
    EXPECT_DOUBLE_EQ(store.ReadFloat(o, QStringLiteral("Bytes"), 2.5), 2.5);
    EXPECT_DOUBLE_EQ(store.ReadFloat(o, QStringLiteral("Word"), 2.5), 2.5);
    EXPECT_DOUBLE_EQ(store.ReadFloat(o, QStringLiteral("NumOne"), 2.5), 2.5);
}

TEST_F(SettingsStoreTest, WritesKeepTheKindThatIsStored) {
    writeStore("[Options]\nShowPicture=1\nThumbsWidth=1\nThumbsHeight='200\n");
    TSettingsStore store;
    const QString o = QStringLiteral("Options");

    // A boolean stored by another tool as a number reads true; ours are texts.
    EXPECT_TRUE(store.ReadBool(o, QStringLiteral("ShowPicture"), false));
    // ShowPicture was stored as the number 1 but is rewritten as the text '1, since booleans are
    // always written as texts.
    store.WriteBool(o, QStringLiteral("ShowPicture"), true);
    store.WriteBool(o, QStringLiteral("CacheThumbs"), false);
    // An integer stays a number, unless a text of that name is there already.
    store.WriteInteger(o, QStringLiteral("ThumbsWidth"), 200);
    store.WriteInteger(o, QStringLiteral("ThumbsHeight"), 300);
    store.WriteInteger(o, QStringLiteral("Split1"), -4);
    // Texts that look like numbers or begin with the marker stay texts.
    store.WriteString(o, QStringLiteral("Preset"), QStringLiteral("2024"));
    store.WriteString(o, QStringLiteral("Quoted"), QStringLiteral("'x"));
    // A text that neither looks like a number nor starts with the marker is written without one,
    // as the raw "de" shows.
    store.WriteString(o, QStringLiteral("Language"), QStringLiteral("de"));

    EXPECT_EQ(rawValue(QStringLiteral("Options/ShowPicture")), QStringLiteral("'1"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/CacheThumbs")), QStringLiteral("'0"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/ThumbsWidth")), QStringLiteral("200"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/ThumbsHeight")), QStringLiteral("'300"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/Split1")), QStringLiteral("-4"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/Preset")), QStringLiteral("'2024"));
    EXPECT_EQ(rawValue(QStringLiteral("Options/Language")), QStringLiteral("de"));

    // A fresh store rereads the file, so these reads check what was actually written rather than
    // what the first store holds.
    const TSettingsStore again;
    EXPECT_TRUE(again.ReadBool(o, QStringLiteral("ShowPicture"), false));
    EXPECT_FALSE(again.ReadBool(o, QStringLiteral("CacheThumbs"), true));
    EXPECT_EQ(again.ReadInteger(o, QStringLiteral("ThumbsWidth"), 0), 200);
    EXPECT_EQ(again.ReadInteger(o, QStringLiteral("ThumbsHeight"), 0), 300);
    EXPECT_EQ(again.ReadInteger(o, QStringLiteral("Split1"), 0), -4);
    EXPECT_EQ(again.ReadString(o, QStringLiteral("Preset"), QString()), QStringLiteral("2024"));
    EXPECT_EQ(again.ReadString(o, QStringLiteral("Quoted"), QString()), QStringLiteral("'x"));

    store.DeleteValue(o, QStringLiteral("Preset"));
    // Deleting a key that never existed must not throw, or the test would fail here.
    store.DeleteValue(o, QStringLiteral("NeverThere"));
    const TSettingsStore after;
    EXPECT_FALSE(after.ValueExists(o, QStringLiteral("Preset")));
    EXPECT_TRUE(after.ValueExists(o, QStringLiteral("Quoted")));
}

TEST_F(SettingsStoreTest, FloatIsAnEightByteLittleEndianDouble) {
    TSettingsStore store;
    const QString l = QStringLiteral("Layout");
    store.WriteFloat(l, QStringLiteral("One"), 1.0);
    // The raw value is compared byte for byte as an eight-byte QByteArray, so the stored layout is
    // fixed rather than left to QSettings' own text form of a double.
    EXPECT_EQ(rawValue(QStringLiteral("Layout/One")),
              QByteArray("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8));
    // The values are compared exactly, so a negative, a very large and a zero value must all
    // survive with no loss of precision.
    for (double v : {1.144, -0.001, 1e300, 0.0}) {
        store.WriteFloat(l, QStringLiteral("V"), v);
        EXPECT_EQ(TSettingsStore().ReadFloat(l, QStringLiteral("V"), 99.0), v);
    }
}

TEST_F(SettingsStoreTest, BinaryBlockIsACountFollowedByItsBytes) {
    const QString r = QStringLiteral("Restore");
    const QString n = QStringLiteral("LastFolder");
    // The path is stored as UTF-8, so the count is in bytes: ö and ß take two bytes each, making
    // 24 bytes in all.
    const QByteArray path = QStringLiteral("/home/ana/Bilder/Größe").toUtf8();
    TSettingsStore().WriteBinary(r, n, path);
    QByteArray expected(4, 0);
    // Only the first of the four count bytes is set, with the low byte first, which is enough
    // because the path is shorter than 256 bytes; for 24 bytes the prefix is 24, 0, 0, 0.
    expected[0] = static_cast<char>(path.size());
    EXPECT_EQ(rawValue(QStringLiteral("Restore/LastFolder")).toByteArray(), expected + path);
    EXPECT_EQ(TSettingsStore().ReadBlock(r, n), path);
    // ReadBinary gives the same bytes as ReadBlock, but as a plain array that is empty where
    // ReadBlock reports no value.
    EXPECT_EQ(TSettingsStore().ReadBinary(r, n), path);

    struct Case {
        const char* what;
        QByteArray raw;
        std::optional<QByteArray> expected; // nullopt: unreadable
    };
    const QByteArray abc("abc");
    // A count of 0 or -1 gives an empty block, not an unreadable one. A count larger than the
    // bytes after it, or a value shorter than the four-byte count, is unreadable. A smaller count
    // keeps only that many bytes ("ab" of "abc").
    for (const Case& c : std::initializer_list<Case>{
             {"count 0", QByteArray(4, 0) + abc, QByteArray()},
             {"count -1", QByteArray(4, '\xff') + abc, QByteArray()},
             {"count larger than the data", QByteArray("\x04\0\0\0", 4) + abc, std::nullopt},
             {"count smaller than the data", QByteArray("\x02\0\0\0", 4) + abc, "ab"},
             {"shorter than a count", QByteArray("\x01\0", 2), std::nullopt},
         }) {
        setRaw(QStringLiteral("Restore/LastFolder"), c.raw);
        const TSettingsStore store;
        EXPECT_EQ(store.ReadBlock(r, n), c.expected) << c.what;
        EXPECT_EQ(store.ReadBinary(r, n), c.expected.value_or(QByteArray())) << c.what;
    }
    // A text value is not a block at all, so ReadBlock reports nothing.
    setRaw(QStringLiteral("Restore/LastFolder"), QStringLiteral("text"));
    EXPECT_FALSE(TSettingsStore().ReadBlock(r, n));
}

// The store writes the file itself, past QSettings: the store's own QSettings and every new
// one must read it again, even when a write leaves the size as it was.
TEST_F(SettingsStoreTest, EveryWriteIsSeenByTheNextReader) {
    const QString o = QStringLiteral("Options");
    // The values 1 to 9 are all a single digit, so after the first write each rewrite leaves the
    // file's length unchanged.
    for (int value = 1; value <= 9; ++value) {
        TSettingsStore().WriteInteger(o, QStringLiteral("ThumbsWidth"), value);
        EXPECT_EQ(TSettingsStore().ReadInteger(o, QStringLiteral("ThumbsWidth"), 0), value);
    }
    // The same store must also see its own successive writes and its delete, without a new store
    // being built.
    TSettingsStore store;
    store.WriteInteger(o, QStringLiteral("ThumbsHeight"), 1);
    store.WriteInteger(o, QStringLiteral("ThumbsHeight"), 2);
    EXPECT_EQ(store.ReadInteger(o, QStringLiteral("ThumbsHeight"), 0), 2);
    store.DeleteValue(o, QStringLiteral("ThumbsHeight"));
    EXPECT_FALSE(store.ValueExists(o, QStringLiteral("ThumbsHeight")));
}

// Works for root as well: no permission bits are involved.
TEST_F(SettingsStoreTest, WriteThatCannotReachTheFileThrows) {
    const QString storePath = TSettingsStore::StorePath();
    struct Case {
        const char* what;
        void (*prepare)(const QString& storePath);
    };
    for (const Case& c : std::initializer_list<Case>{
             {"settings file is a folder", [](const QString& p) { QDir().mkpath(p); }},
             {"settings folder is a file",
              [](const QString& p) {
                  // A plain file is made where the settings folder belongs, after its parent
                  // folder has been created, so the folder can never be made.
                  const QString dir = QFileInfo(p).absolutePath();
                  QDir().mkpath(QFileInfo(dir).absolutePath());
                  QFile f(dir);
                  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
              }},
         }) {
        // Removing the whole config folder lets each case build its obstacle from nothing.
        QDir(home_.file(QStringLiteral("XDG_CONFIG_HOME"))).removeRecursively();
        c.prepare(storePath);
        // Building the store must succeed; only the write is expected to throw.
        TSettingsStore store;
        try {
            store.WriteInteger(QStringLiteral("Restore"), QStringLiteral("Split1"), 1);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SettingsWriteError& e) {
            // The error message must contain the settings file's path.
            EXPECT_NE(std::string(e.what()).find(storePath.toStdString()), std::string::npos)
                << e.what();
        }
    }
}

// Two copies of the program that save their settings at the same time: each save reads the
// file, edits it and writes it back whole, so that without a lock the values of one copy
// vanish under the other's. Each thread is a copy here, with stores of its own.
TEST_F(SettingsStoreTest, TwoCopiesWritingAtOnceLoseNoValue) {
    // 60 keys per thread means 120 distinct keys must all be present at the end.
    constexpr int PerCopy = 60;
    const QString o = QStringLiteral("Options");
    std::atomic<int> failures{0};
    // Each write builds its own store, so it reads the file, edits it and writes it back, which is
    // the race that the lock must prevent.
    const auto copy = [&](const QString& prefix) {
        for (int i = 0; i < PerCopy; ++i) {
            try {
                TSettingsStore().WriteInteger(o, prefix + QString::number(i), i);
            } catch (const SettingsWriteError&) {
                // The error is counted rather than rethrown, because an exception escaping a
                // std::thread function calls std::terminate.
                ++failures;
            }
        }
    };
    std::thread first(copy, QStringLiteral("First"));
    std::thread second(copy, QStringLiteral("Second"));
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    const TSettingsStore store;
    QStringList lost;
    for (const QString& prefix : {QStringLiteral("First"), QStringLiteral("Second")})
        for (int i = 0; i < PerCopy; ++i)
            if (store.ReadInteger(o, prefix + QString::number(i), -1) != i)
                lost << prefix + QString::number(i);
    // The lost names are joined into one text, so a failure lists every missing key.
    EXPECT_EQ(lost.join(u' '), QString());
}

// A window's state as a table of keys, as the windows keep theirs.
struct WindowPlace {
    // The defaults are all nonzero, so reading them back into a zeroed WindowPlace shows they came
    // from the file.
    int32_t Width = 800;
    int32_t Height = 600;
    bool Maximized = true;
    QString Preset = QStringLiteral("Cards");
    double Zoom = 1.5;
};
// Each row gives a group, a key and a member pointer; the rows mix int32_t, bool, QString and
// double members across two groups.
const TSettingKey<WindowPlace> WindowPlaceTable[] = {
    {"Restore", "Width", &WindowPlace::Width},
    {"Restore", "Height", &WindowPlace::Height},
    {"Restore", "Maximized", &WindowPlace::Maximized},
    {"Restore", "Preset", &WindowPlace::Preset},
    {"Viewer", "Zoom", &WindowPlace::Zoom},
};

int fileSyncs = 0;
// Only syncs of regular files are counted, so syncs of folders do not add to the count; the real
// fsync result is still returned.
int countFileSyncs(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        ++fileSyncs;
    return ::fsync(fd);
}

// A save of many values makes one new file, not one per value (each a sync and a rename).
TEST_F(SettingsStoreTest, ASaveOfManyValuesWritesTheFileOnce) {
    fileSyncs = 0;
    // SetSyncCall returns the hook it replaces, which is put back before the file is read again.
    const TSyncCall before = SetSyncCall(&countFileSyncs);
    TSettingsStore store;
    // All five rows of the table written in one call cost a single sync.
    WriteSettings(store, TSettingsTable<WindowPlace>(WindowPlaceTable), WindowPlace{});
    EXPECT_EQ(fileSyncs, 1) << "one table";
    fileSyncs = 0;
    WindowPlace other;
    other.Width = 1024;
    // The table and a separate value are written in one WriteTogether call and must produce a
    // single sync.
    store.WriteTogether([&] {
        WriteSettings(store, TSettingsTable<WindowPlace>(WindowPlaceTable), other);
        store.WriteString(QStringLiteral("Options"), QStringLiteral("Language"),
                          QStringLiteral("de"));
        // The values waiting to be written are what the store reads meanwhile.
        EXPECT_EQ(store.ReadInteger(QStringLiteral("Restore"), QStringLiteral("Width"), 0), 1024);
    });
    EXPECT_EQ(fileSyncs, 1) << "a table and a value written together";
    // A save whose edits fail half-way writes none of them.
    fileSyncs = 0;
    // The exception passes out of WriteTogether, and the pending Width of 1 must be dropped with
    // no sync.
    EXPECT_THROW(store.WriteTogether([&] {
        store.WriteInteger(QStringLiteral("Restore"), QStringLiteral("Width"), 1);
        throw std::runtime_error("the window went away");
    }),
                 std::runtime_error);
    SetSyncCall(before);
    EXPECT_EQ(fileSyncs, 0);

    const TSettingsStore again;
    // Every field starts at zero or empty, so each expected value below must have come from the
    // file.
    WindowPlace read{0, 0, false, QString(), 0.0};
    ReadSettings(again, TSettingsTable<WindowPlace>(WindowPlaceTable), read);
    // Width is 1024 from the second save, not 1 from the failed one; the other fields are the
    // defaults from the first save.
    EXPECT_EQ(read.Width, 1024);
    EXPECT_EQ(read.Height, 600);
    EXPECT_TRUE(read.Maximized);
    EXPECT_EQ(read.Preset, QStringLiteral("Cards"));
    EXPECT_EQ(read.Zoom, 1.5);
    EXPECT_EQ(again.ReadString(QStringLiteral("Options"), QStringLiteral("Language"), QString()),
              QStringLiteral("de"));
}

// A copy of the program that keeps the lock (hung, stopped) makes a save fail with a message
// that names the lock file, after a while, rather than hold this copy for ever.
TEST_F(SettingsStoreTest, ASaveThatCannotHaveTheLockFailsAndNamesIt) {
    // The seeded 125 must still be there at the end, proving that the refused write changed
    // nothing.
    writeStore("[Options]\nThumbsWidth=125\n");
    // The wait for the lock is cut to 50 ms so the failure comes quickly; the old patience is put
    // back afterwards.
    const std::chrono::milliseconds patience = SetLockPatience(std::chrono::milliseconds(50));
    // Holding a TFileLock on the store path stands for the other copy; the message below expects
    // the lock file to be that path plus ".lock".
    const TFileLock otherCopy(TSettingsStore::StorePath());
    ASSERT_TRUE(otherCopy.Taken());
    try {
        TSettingsStore().WriteInteger(QStringLiteral("Options"), QStringLiteral("ThumbsWidth"), 1);
        ADD_FAILURE() << "written without the lock";
    } catch (const SettingsWriteError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(TSettingsStore::StorePath() +
                                                         QStringLiteral(".lock")))
            << e.what();
    }
    SetLockPatience(patience);
    EXPECT_EQ(rawValue(QStringLiteral("Options/ThumbsWidth")), QStringLiteral("125"));
}

} // namespace

// A FIFO or a device in the settings file's place is neither read (QSettings would wait on the
// FIFO for ever, and read /dev/zero to the end of memory) nor replaced: every value reads as
// its default, the refusal names the file and what it is, and a write says so.
TEST_F(SettingsStoreTest, WhatIsNoRegularFileReadsAsNoFileAndIsNeverReplaced) {
    const QString storePath = TSettingsStore::StorePath();
    // The folder is made once; only the entry at the file's path changes from case to case.
    QDir().mkpath(QFileInfo(storePath).absolutePath());
    for (const TNoRegularFile& c : NoRegularFiles()) {
        SCOPED_TRACE(c.what);
        // Whatever the previous case left behind, whether a file, a FIFO or an empty folder, is
        // removed first.
        QFile::remove(storePath);
        QDir().rmdir(storePath);
        ASSERT_TRUE(c.make(storePath));
        // An earlier refusal is taken here and thrown away, so that the check below sees only this
        // case's refusal.
        TSettingsStore::TakeRefusal();
        int32_t width = 0;
        ASSERT_TRUE(EndsWithoutWaitingOnFifo(storePath, [&] {
            width = TSettingsStore().ReadInteger(QStringLiteral("Options"),
                                                 QStringLiteral("ThumbsWidth"), 125);
        }));
        // The value comes back as its default 125, since the file is not read.
        EXPECT_EQ(width, 125);
        try {
            TSettingsStore().WriteInteger(QStringLiteral("Options"), QStringLiteral("ThumbsWidth"),
                                          200);
            ADD_FAILURE() << "the write went through";
        } catch (const SettingsWriteError& e) {
            // The error must name the kind of entry, as given by c.shows.
            EXPECT_NE(std::string(e.what()).find(c.shows), std::string::npos) << e.what();
        }
        // Taking the refusal empties it, as the later empty TakeRefusal shows.
        const QString refusal = TSettingsStore::TakeRefusal();
        ASSERT_TRUE(refusal.contains(storePath) && refusal.contains(QLatin1String(c.shows)))
            << refusal.toStdString();
        // Told once: the user knows that nothing is saved, and later stores say no more.
        EXPECT_NO_THROW(TSettingsStore().WriteInteger(QStringLiteral("Options"),
                                                      QStringLiteral("ThumbsWidth"), 200));
        EXPECT_TRUE(TSettingsStore::TakeRefusal().isEmpty());
        // After both writes the path must still not be a regular file.
        EXPECT_FALSE(QFileInfo(storePath).isFile()) << "nothing took its place";
    }
}
