/*
 * Tests the presets store, a file in the user's data folder that keeps layout settings under names
 * beside the working settings stored as NonePreset. Each test gets temporary user folders, a
 * TPresets and working settings, and checks what TPresets reports against what a separate
 * read-only TDataFile finds on disk. Most tests call Open first, which reads the file, sets the
 * current choice and loads settings into the working copy; later calls add, save, choose, reset or
 * remove. The rest cover refused names, plain versus scrambled files, damaged, linked or
 * non-regular files, leftover temporaries, two writers at once and text the file's code page
 * cannot hold.
 */
#include "engine/presets.h"

#include "core/programoptions.h"
#include "engine/datafile.h"
#include "engine/layoutsettings.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// A presets file in a temporary user data folder.
class Presets : public ::testing::Test {
protected:
    // Declared before presets so that, by member order, the temporary folders exist before presets
    // is built and outlive it; the file name then lands under them, which
    // LivesInTheUsersDataFolder checks.
    TemporaryUserFolders user;
    TPresets presets;
    // The working settings handed to Open, AddPreset and ChoosePreset, which write loaded values
    // back into it; tests set fields first and then check what was kept or replaced.
    TLayoutSettings settings = DefaultLayoutSettings();

    QString path() const { return presets.FileName(); }

    // Opens a fresh read-only data file on each call, so the answer reflects the bytes on disk
    // rather than anything TPresets holds in memory.
    QStringList sectionsInFile() const {
        QStringList sections;
        OpenDataFile(path(), TDataFile::OpenMode::ReadOnly)->ReadSections(sections);
        return sections;
    }
    // Gives -1 when the section or its Columns key is missing, so an absent preset can never pass
    // for one with default columns.
    int columnsInFile(const QString& section) const {
        return OpenDataFile(path(), TDataFile::OpenMode::ReadOnly)
            ->ReadInteger(section, "Columns", -1);
    }
    // A file written before the test with one preset, plain or scrambled.
    void writeFileWithPreset(const QString& name, int columns, const QByteArray& key) {
        // The folder may not exist yet on a first run, and the data file is written into it.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        // Calls add to what is already there: ListIsSortedWithoutRegardToCase writes three presets
        // this way and expects all three, so a test that wants a single preset must delete the
        // file first.
        TDataFile file(path());
        file.Key = key;
        TLayoutSettings s = DefaultLayoutSettings();
        s.Columns = columns;
        // The preset is the defaults with only Columns changed, so a test can tell which preset
        // was loaded by its column count.
        WriteLayoutSettings(file, name, 0, s, std::nullopt);
    }
    // Opened without a key: a scrambled file either fails its format check or yields no records,
    // and both count as not plain.
    bool readsPlain() const {
        TDataFile file(path(), TDataFile::OpenMode::ReadOnly);
        try {
            return file.RecordCount() > 0;
        } catch (const DataFileFormatError&) {
            return false;
        }
    }
    // Gives names only, and equality checks against {"presets.dat"} then also catch a hidden
    // temporary left by an interrupted write.
    QStringList filesInFolder() const {
        // Hidden ones too: the checked writer's temporary files are.
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }
};

// Translates "<None>" as a German catalogue would.
class GermanNone : public QTranslator {
public:
    // Returns an empty string for any other source text, which Qt reads as no translation, so only
    // "<None>" is changed.
    QString translate(const char*, const char* source, const char*, int) const override {
        return QByteArray(source) == "<None>" ? QStringLiteral("<Keine>") : QString();
    }
    // A QTranslator that has loaded no catalogue reports itself empty; this one answers from code
    // instead.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(Presets, LivesInTheUsersDataFolder) {
    // Both spellings must match exactly, so the file sits directly in the data folder under the
    // temporary XDG_DATA_HOME and never in the real user's.
    EXPECT_EQ(path().toStdString(), (UserDataFolder() + "/presets.dat").toStdString());
    EXPECT_TRUE(path().startsWith(user.file("XDG_DATA_HOME/"))) << path().toStdString();
}

TEST_F(Presets, FirstRunCreatesAnEmptyFileAndStartsWithTheDefaults) {
    settings.Columns = 9;
    settings.TextPH2 = "kept";
    // No file exists yet, so Open must create an empty one and reset the working settings to the
    // defaults, except TextPH2, which the expected value below shows Open leaves alone.
    presets.Open(NonePreset, settings);

    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(QFileInfo(path()).size(), 0);
    EXPECT_EQ(presets.PresetList(), QStringList{NonePreset});
    EXPECT_EQ(presets.CurrentPreset(), NonePreset);
    EXPECT_FALSE(presets.CanRemove());
    TLayoutSettings expected = DefaultLayoutSettings();
    expected.TextPH2 = "kept";
    EXPECT_EQ(settings, expected);
}

TEST_F(Presets, StoredChoiceThatIsGoneFallsBackToTheWorkingSettings) {
    writeFileWithPreset(NonePreset, 4, {});
    // The stored choice names no section in the file, so Open falls back to NonePreset and loads
    // its stored values (4 columns) instead of the defaults.
    presets.Open("Removed elsewhere", settings);
    EXPECT_EQ(presets.CurrentPreset(), NonePreset);
    EXPECT_EQ(settings.Columns, 4);
}

TEST_F(Presets, StoredChoiceIsLoaded) {
    writeFileWithPreset("Album", 5, {});
    // Lookup ignores letter case: "album" finds the section written as "Album" and loads its 5
    // columns, while CurrentPreset keeps the spelling that was passed in.
    presets.Open("album", settings);
    EXPECT_EQ(presets.CurrentPreset(), "album");
    EXPECT_EQ(settings.Columns, 5);
    EXPECT_TRUE(presets.CanRemove());
    // Index 1 because NonePreset takes the first combo entry and Album is the only named preset.
    EXPECT_EQ(presets.ComboIndexOfCurrent(), 1);
}

TEST_F(Presets, ListIsSortedWithoutRegardToCase) {
    for (const char* name : {"gamma", "Beta", "alpha"})
        writeFileWithPreset(name, 2, {});
    // Reads the file without Open: the list comes from the file alone.
    presets.LoadPresetList();
    QStringList named = presets.NamedPresets();
    EXPECT_EQ(named, (QStringList{"alpha", "Beta", "gamma"}));
    EXPECT_TRUE(presets.PresetList().contains(NonePreset));
    // ComboEntries puts the given label in place of NonePreset: three named presets plus the label
    // make 4 entries.
    EXPECT_EQ(presets.ComboEntries("(working)").size(), 4);
    EXPECT_TRUE(presets.ComboEntries("(working)").contains("(working)"));
    EXPECT_FALSE(presets.ComboEntries("(working)").contains(NonePreset));
}

TEST_F(Presets, AddResetChooseAndRemove) {
    presets.Open(NonePreset, settings);

    // Adding from the working settings stores them as "<None>" too.
    settings.Columns = 4;
    // True because the name is new; since the current choice was NonePreset, the working settings
    // are written as NonePreset too, so both sections hold 4 columns.
    EXPECT_TRUE(presets.AddPreset("Album", settings, std::nullopt));
    EXPECT_EQ(presets.CurrentPreset(), "Album");
    EXPECT_TRUE(presets.CanRemove());
    EXPECT_EQ(presets.PresetList(), (QStringList{NonePreset, "Album"}));
    EXPECT_EQ(columnsInFile(NonePreset), 4);
    EXPECT_EQ(columnsInFile("Album"), 4);

    // A setting control changes the grid: the choice turns to "<None>", Album is remembered.
    settings.Columns = 6;
    // True only when a named preset was current; the second call below returns false and
    // LastPreset still keeps "Album".
    EXPECT_TRUE(presets.ResetPresetSelection());
    EXPECT_EQ(presets.CurrentPreset(), NonePreset);
    EXPECT_EQ(presets.LastPreset(), "Album");
    EXPECT_FALSE(presets.CanRemove());
    EXPECT_FALSE(presets.ResetPresetSelection());
    EXPECT_EQ(presets.LastPreset(), "Album");
    EXPECT_EQ(columnsInFile(NonePreset), 4) << "a reset writes nothing";

    // Choosing Album stores the working settings first.
    presets.ChoosePreset("Album", "<Keine>", settings, std::nullopt);
    EXPECT_EQ(settings.Columns, 4);
    EXPECT_EQ(columnsInFile(NonePreset), 6);
    EXPECT_EQ(presets.CurrentPreset(), "Album");
    EXPECT_TRUE(presets.LastPreset().isEmpty());

    // Choosing the working settings again (the combo shows the translated "<None>").
    presets.ChoosePreset("<Keine>", "<Keine>", settings, std::nullopt);
    EXPECT_EQ(settings.Columns, 6);
    EXPECT_EQ(presets.CurrentPreset(), NonePreset);

    // Removing a preset keeps its values in use as the working settings.
    presets.ChoosePreset("Album", "<Keine>", settings, std::nullopt);
    // Album's 4 columns stay as the working settings, and its section leaves the file, leaving
    // only NonePreset; a second remove has no named preset to remove and returns false.
    EXPECT_TRUE(presets.RemoveCurrentPreset());
    EXPECT_EQ(settings.Columns, 4);
    EXPECT_EQ(presets.CurrentPreset(), NonePreset);
    EXPECT_TRUE(presets.LastPreset().isEmpty());
    EXPECT_EQ(presets.PresetList(), QStringList{NonePreset});
    EXPECT_EQ(sectionsInFile(), QStringList{NonePreset});
    EXPECT_FALSE(presets.RemoveCurrentPreset());
}

TEST_F(Presets, SavingUnderAnotherLetterCaseRewritesThePreset) {
    writeFileWithPreset("Album", 3, {});
    presets.Open("Album", settings);
    settings.Columns = 7;
    // False because a preset of that name already exists under another letter case; it is
    // rewritten and takes the new spelling in the list.
    EXPECT_FALSE(presets.AddPreset("ALBUM", settings, std::nullopt));
    EXPECT_EQ(presets.CurrentPreset(), "ALBUM");
    EXPECT_EQ(presets.NamedPresets(), QStringList{"ALBUM"}) << "the list takes the new spelling";
    EXPECT_EQ(presets.ComboIndexOfCurrent(), presets.PresetList().indexOf("ALBUM"));
    // Section lookup in the data file also ignores case, so "album" finds the rewritten "ALBUM".
    EXPECT_EQ(columnsInFile("album"), 7);
    // Only the named preset is written: NonePreset is stored only when adding from NonePreset, as
    // in AddResetChooseAndRemove.
    EXPECT_EQ(sectionsInFile().size(), 1) << "a named preset saved: <None> is not written";
}

TEST_F(Presets, PrinterOrientationIsStoredWithThePreset) {
    presets.Open(NonePreset, settings);
    // The orientation argument is applied to the working settings and stored in the preset's
    // section as Landscape.
    presets.AddPreset("Wide", settings, true);
    EXPECT_TRUE(settings.Landscape);
    EXPECT_TRUE(OpenDataFile(path())->ReadBool("Wide", "Landscape", false));
}

TEST_F(Presets, PlainFileStaysPlain) {
    writeFileWithPreset("Album", 3, {});
    presets.Open(NonePreset, settings);
    presets.AddPreset("Second", settings, std::nullopt);
    presets.RemoveCurrentPreset();
    EXPECT_TRUE(readsPlain());
    // NonePreset is here because adding "Second" started from NonePreset; removing "Second" leaves
    // Album and NonePreset, in this order.
    EXPECT_EQ(sectionsInFile(), (QStringList{"Album", NonePreset}));
}

TEST_F(Presets, ScrambledFileStaysScrambled) {
    // Scrambled with DataFileScrambleKey; Open must read it with that key for 3 columns to come
    // back.
    writeFileWithPreset("Album", 3, DataFileScrambleKey);
    presets.Open("Album", settings);
    EXPECT_EQ(settings.Columns, 3);
    presets.ResetPresetSelection();
    presets.AddPreset("Second", settings, std::nullopt);
    // Each of the three rewrites must keep the key, so the sections read back only when the key is
    // set.
    presets.RemoveCurrentPreset();

    EXPECT_FALSE(readsPlain());
    TDataFile file(path(), TDataFile::OpenMode::ReadOnly);
    file.Key = DataFileScrambleKey;
    QStringList sections;
    file.ReadSections(sections);
    EXPECT_EQ(sections, (QStringList{"Album", NonePreset}));
}

TEST_F(Presets, NewFileIsWrittenPlain) {
    presets.Open(NonePreset, settings);
    presets.AddPreset("Album", settings, std::nullopt);
    // With no existing file there is no key to keep, so the new file is plain.
    EXPECT_TRUE(readsPlain());
}

TEST(PresetNames, RefusedNames) {
    GermanNone german;
    // Installed before the checks so that "<Keine>" becomes a reserved name; EXPECT failures do
    // not return early, so removal always runs before german leaves scope.
    QCoreApplication::installTranslator(&german);
    struct Case {
        QString name;
        bool refused;
    };
    // The boundaries: 35 characters pass and 36 are refused; NonePreset and its translation are
    // refused in any letter case; characters outside Windows-1252 and a tab are refused, while
    // spaces, umlauts, the euro sign and a bare "None" pass.
    const Case cases[] = {
        {"", true},
        {"<None>", true},
        {"<none>", true},
        {"<NONE>", true},
        {"<Keine>", true},
        {"<keine>", true},
        {QString(35, 'x'), false},
        {QString(36, 'x'), true},
        {" Album ", false},
        {QString::fromUtf8("Käse € Brot"), false},
        {QString::fromUtf8("写真"), true},
        {"tab\there", true},
        {"None", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!PresetNameRefusal(c.name).isEmpty(), c.refused) << c.name.toStdString();
    QCoreApplication::removeTranslator(&german);
}

TEST_F(Presets, RefusedNameChangesNothing) {
    presets.Open(NonePreset, settings);
    for (const QString& name : QStringList{"<None>", "", QString(40, QChar(u'y'))})
        EXPECT_FALSE(presets.AddPreset(name, settings, std::nullopt));
    EXPECT_EQ(presets.CurrentPreset(), NonePreset);
    EXPECT_EQ(QFileInfo(path()).size(), 0);
}

TEST_F(Presets, DamagedFileIsReportedAndLeftUntouched) {
    struct Case {
        const char* what;
        QByteArray content;
    };
    // The records of a preset "Album" followed by bytes that are no record.
    const auto validThenDamaged = [this](const QByteArray& key) {
        // The file is deleted first because writeFileWithPreset adds to an existing file; these
        // calls run while the case array is built, before the loop.
        QFile::remove(path());
        writeFileWithPreset("Album", 3, key);
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // 120 'z' bytes after valid records, so the failure comes in the middle of reading and not
        // at the first byte.
        return file.readAll() + QByteArray(120, 'z');
    };
    const Case cases[] = {
        {"foreign bytes", QByteArray(200, 'q')},
        {"good records, then a damaged one", validThenDamaged({})},
        {"good scrambled records, then a damaged one", validThenDamaged(DataFileScrambleKey)},
    };
    for (const Case& c : cases) {
        QFile::remove(path());
        {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        // A new TPresets for each case, so nothing loaded in an earlier case can hide the error.
        TPresets fresh;
        try {
            fresh.LoadPresetList();
            ADD_FAILURE() << c.what << ": loading the list raised nothing";
        } catch (const DataFileError& error) {
            // The message must name both the file and the reason.
            EXPECT_TRUE(error.message().contains(path())) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains("Invalid file format."))
                << error.message().toStdString();
        }
        // Each call that writes or reads a preset throws as well, so no save can overwrite records
        // it could not read.
        EXPECT_THROW(fresh.AddPreset("New", settings, std::nullopt), DataFileError) << c.what;
        EXPECT_THROW(fresh.SavePreset("Album", settings, std::nullopt), DataFileError) << c.what;
        EXPECT_THROW(fresh.RemovePreset("Album"), DataFileError) << c.what;
        EXPECT_THROW(fresh.LoadPreset("Album", settings), DataFileError) << c.what;

        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The damaged bytes are unchanged and no temporary copy remains beside them.
        EXPECT_EQ(file.readAll(), c.content) << c.what;
        EXPECT_EQ(filesInFolder(), QStringList{"presets.dat"}) << c.what << ": copy left behind";
    }
}

TEST_F(Presets, SavingReplacesTheFileWholeAndLeavesNoCopy) {
    writeFileWithPreset("Album", 3, {});
    const QFile::Permissions before = QFileInfo(path()).permissions();
    presets.Open("Album", settings);
    settings.Columns = 8;
    // A save writes a full new file in place of the old one; the old permissions carry over and no
    // copy is left behind.
    presets.AddPreset("Album", settings, std::nullopt);
    EXPECT_EQ(columnsInFile("Album"), 8);
    EXPECT_EQ(filesInFolder(), QStringList{"presets.dat"});
    EXPECT_EQ(QFileInfo(path()).permissions(), before);
}

TEST_F(Presets, WindowOpensOnTheDefaultsWhenTheFileCannotBeRead) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'q'));
    }
    settings.Columns = 9;
    settings.TextPH2 = "kept";
    // Open throws, but only after falling back as on a first run: NonePreset alone, default
    // columns, TextPH2 kept and the unreadable 100 bytes untouched.
    EXPECT_THROW(presets.Open("Album", settings), DataFileError);
    EXPECT_EQ(presets.PresetList(), QStringList{NonePreset});
    EXPECT_EQ(presets.CurrentPreset(), NonePreset);
    EXPECT_EQ(settings.Columns, DefaultLayoutSettings().Columns);
    EXPECT_EQ(settings.TextPH2, "kept");
    EXPECT_EQ(QFileInfo(path()).size(), 100);
}

// A presets file kept elsewhere (a synchronised folder) through a link stays linked: the
// change reaches the file the link names, as with every other file the program writes.
TEST_F(Presets, SavingThroughALinkKeepsTheLink) {
    const QString elsewhere = user.file(QStringLiteral("synced"));
    QDir().mkpath(elsewhere);
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QString real = elsewhere + QStringLiteral("/presets.dat");
    // The link is made before its target exists; writeFileWithPreset below then creates the target
    // through the link.
    ASSERT_TRUE(QFile::link(real, path()));
    writeFileWithPreset("Album", 3, {});
    ASSERT_TRUE(QFileInfo(real).isFile());

    presets.Open("Album", settings);
    settings.Columns = 8;
    presets.AddPreset("Album", settings, std::nullopt);
    presets.AddPreset("Cards", settings, std::nullopt);
    // Three writes through the link: resave Album at 8 columns, add Cards, remove Cards.
    presets.RemoveCurrentPreset();

    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), real);
    EXPECT_EQ(columnsInFile("Album"), 8);
    EXPECT_EQ(sectionsInFile(), QStringList({"Album"}));
    EXPECT_EQ(filesInFolder(), QStringList{"presets.dat"});
    // No temporary stays in either folder, and the link itself was not replaced by a regular file.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"presets.dat"});
}

// A FIFO, a link to /dev/zero or a folder in the place of the presets file: the window gets a
// message naming it and the first run's settings, saving is refused, and the thing stays.
TEST_F(Presets, WhatIsNoRegularFileIsRefusedAndLeftInPlace) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    for (const TNoRegularFile& c : NoRegularFiles()) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case made, a file, a link or a folder, before making the
        // next one.
        QFile::remove(path());
        QDir().rmdir(path());
        ASSERT_TRUE(c.make(path()));
        TPresets opened;
        settings.Columns = 9;
        QString message;
        // Opening a FIFO for reading can block until a writer appears; the helper fails the check
        // when the call does not end on its own.
        ASSERT_TRUE(EndsWithoutWaitingOnFifo(path(), [&] {
            try {
                opened.Open(NonePreset, settings);
            } catch (const DataFileError& e) {
                message = e.message();
            }
        }));
        EXPECT_TRUE(message.contains(path()) && message.contains(QLatin1String(c.shows)))
            << message.toStdString();
        EXPECT_EQ(opened.PresetList(), QStringList{NonePreset});
        // The working settings fall back to the defaults even though Open threw.
        EXPECT_EQ(settings.Columns, DefaultLayoutSettings().Columns);
        message.clear();
        ASSERT_TRUE(EndsWithoutWaitingOnFifo(path(), [&] {
            try {
                opened.AddPreset(QStringLiteral("Album"), settings, std::nullopt);
            } catch (const DataFileError& e) {
                message = e.message();
            }
        }));
        EXPECT_TRUE(message.contains(QLatin1String(c.shows))) << message.toStdString();
        // After the refused save, what sits at the path is still not a regular file.
        EXPECT_FALSE(QFileInfo(path()).isFile()) << "nothing took its place";
    }
}

// A file cut off at its end: the save goes through, the old contents are kept beside it under
// a name a person finds (not hidden, with the date), the user is told once where, and nothing
// hidden is left behind.
TEST_F(Presets, ADamagedFileIsKeptUnderAFindableNameAndToldOnce) {
    writeFileWithPreset("Album", 3, {});
    writeFileWithPreset("Cards", 5, {});
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Three bytes cut from the end leave a file whose last record is broken.
    const QByteArray damaged = file.readAll().chopped(3);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();

    // Not inside a try: Open must succeed on a file damaged only at its end.
    presets.Open(NonePreset, settings);
    settings.Columns = 7;
    presets.AddPreset("Posters", settings, std::nullopt);
    const QStringList warnings = presets.TakeWarnings();
    // Exactly one warning, naming the kept copy; TakeWarnings hands it over and clears it, as the
    // second add below shows.
    ASSERT_EQ(warnings.size(), 1);
    const QStringList copies =
        QDir(QFileInfo(path()).absolutePath())
            .entryList({QStringLiteral("presets.dat.damaged-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(copies.size(), 1);
    // The copy name is the file name, ".damaged-" and a date and time, with no leading dot, so it
    // is not hidden.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(presets\.dat\.damaged-\d{4}-\d\d-\d\d-\d{6})"))
                    .match(copies.first())
                    .hasMatch())
        << copies.first().toStdString();
    const QString copy = QFileInfo(path()).absolutePath() + u'/' + copies.first();
    EXPECT_TRUE(warnings.first().contains(copy)) << warnings.first().toStdString();
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(filesInFolder(), (QStringList{"presets.dat", copies.first()}));
    // Album, in the readable part before the cut, is kept in the new file with its 3 columns.
    EXPECT_EQ(columnsInFile("Album"), 3);
    EXPECT_EQ(columnsInFile("Posters"), 7);

    presets.AddPreset("Frames", settings, std::nullopt);
    EXPECT_TRUE(presets.TakeWarnings().isEmpty()) << "repaired once, told once";
}

// Two copies of the program with one presets file, both adding presets at the same time: each
// change reads the file and writes it back whole, so that without the lock one copy's presets
// vanish under the other's. Each thread is a copy here, with presets of its own.
TEST_F(Presets, TwoCopiesAddingAtOnceLoseNoPreset) {
    constexpr int PerCopy = 12;
    // Creates the file first, so both threads start from an existing file.
    presets.Open(NonePreset, settings);
    std::atomic<int> failures{0};
    const auto copy = [&](const QString& prefix) {
        // Each thread has its own TPresets, so only what is shared on disk connects the two.
        TPresets own;
        TLayoutSettings working = DefaultLayoutSettings();
        for (int i = 0; i < PerCopy; ++i) {
            try {
                own.AddPreset(prefix + QString::number(i), working, std::nullopt);
            } catch (const DataFileError&) {
                ++failures;
            }
        }
    };
    std::thread first(copy, QStringLiteral("First "));
    std::thread second(copy, QStringLiteral("Second "));
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    presets.LoadPresetList();
    QStringList lost;
    for (const QString& prefix : {QStringLiteral("First "), QStringLiteral("Second ")})
        for (int i = 0; i < PerCopy; ++i)
            if (!presets.PresetList().contains(prefix + QString::number(i)))
                lost << prefix + QString::number(i);
    // Joined into one string so that a failure shows the lost names.
    EXPECT_EQ(lost.join(u','), QString());
    EXPECT_EQ(filesInFolder(), QStringList{"presets.dat"});
}

// A change works on a copy of the file, which the record file rewrites through a copy of its
// own: a crash leaves both behind, and both go with the next save.
TEST_F(Presets, TheTemporaryFilesThatACrashLeftGoWithTheNextSave) {
    writeFileWithPreset("Album", 3, {});
    const QString folder = QFileInfo(path()).absolutePath();
    // A hidden temporary of the presets file and the data file's own temporary of that temporary.
    for (const char* name : {".presets.dat.1x2y3z.tmp", "..presets.dat.1x2y3z.tmp.9q8w.tmp"}) {
        const QString left = folder + u'/' + QLatin1String(name);
        QFile file(left);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by a crash");
        file.close();
        // Sets both access and modification times one hour back.
        const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(left).constData(), anHourAgo, 0), 0);
    }
    presets.Open("Album", settings);
    settings.Columns = 6;
    presets.SavePreset("Album", settings, std::nullopt);
    // The save removes both leftovers along with its own temporaries.
    EXPECT_EQ(filesInFolder(), QStringList{"presets.dat"});
    EXPECT_EQ(columnsInFile("Album"), 6);
}

// The file keeps one byte per character (Windows-1252): what the user typed beyond it would
// come back as "?". The save is refused, naming the texts, before anything is written; the
// settings in the window keep what was typed.
TEST_F(Presets, TextsTheFileCannotKeepAreRefusedBeforeAnythingIsWritten) {
    writeFileWithPreset("Album", 3, {});
    presets.Open("Album", settings);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes after Open; each refused save is compared with them.
    const QByteArray before = file.readAll();
    file.close();
    struct Case {
        const char* what;
        // Pointer to the text field that each case fills.
        QString TLayoutSettings::*text;
        QString typed;
        bool kept;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Polish in a cell header", &TLayoutSettings::TextCH1, QStringLiteral("12 zł"), false},
             {"Japanese in a page footer", &TLayoutSettings::TextPF1, QStringLiteral("写真 &d"),
              false},
             {"an emoji in a cell footer", &TLayoutSettings::TextCF3, QStringLiteral("\U0001F600"),
              false},
             {"German and the euro sign, which the code page holds", &TLayoutSettings::TextPH1,
              QStringLiteral("Grüße, 5 €"), true},
         }) {
        SCOPED_TRACE(c.what);
        TLayoutSettings typed = settings;
        typed.*c.text = c.typed;
        // Kept to show that a refused save leaves the typed text in the settings as it was.
        const TLayoutSettings asTyped = typed;
        for (const auto& [action, save] :
             {std::pair<const char*, std::function<void()>>{
                  "save", [&] { presets.SavePreset("Album", typed, std::nullopt); }},
              {"add", [&] { presets.AddPreset("Cards", typed, std::nullopt); }}}) {
            SCOPED_TRACE(action);
            QString message;
            try {
                save();
            } catch (const DataFileError& e) {
                message = e.message();
            }
            EXPECT_EQ(typed, asTyped);
            if (c.kept) {
                EXPECT_EQ(message, QString());
                TLayoutSettings read = DefaultLayoutSettings();
                presets.LoadPreset("Album", read);
                EXPECT_EQ(read.*c.text, c.typed);
                continue;
            }
            // The refusal names the text it cannot keep and the file.
            EXPECT_TRUE(message.contains(c.typed) && message.contains(path()))
                << message.toStdString();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            file.close();
            // A refused add leaves Album current and does not switch to "Cards".
            EXPECT_EQ(presets.CurrentPreset(), QStringLiteral("Album"));
        }
    }
}
