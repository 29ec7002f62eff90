// Every kind of file the program writes, written onto a disk that fills up on the way: the
// user gets the system's reason, and the file that was there before stays whole.

#include "core/picturerec.h"
#include "engine/datafile.h"
#include "engine/layoutfile.h"
#include "engine/layoutsettings.h"
#include "engine/layoutstate.h"
#include "engine/presets.h"
#include "layout/outputs.h"
#include "layout/progress.h"
#include "platform/picturefile.h"
#include "platform/settingsstore.h"
#include "shell/model/thumbcache.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Progress sink that ignores every report and never asks to stop, so each writer runs to its end
// with no window shown.
class SilentProgress : public TOutputProgress {
public:
    void Start(int) override {}
    void SetText(const QString&) override {}
    void Step() override {}
    bool IsAborted() const override { return false; }
    void Finish() override {}
};

// Noise, which no encoder can squeeze: the new file is sure to outgrow the room left.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    // A fixed seed gives the same noise on every run; each pixel takes one 32-bit step of a linear
    // congruential generator that wraps through unsigned overflow.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // Shifting right by eight keeps the top 24 bits of the state as the pixel's red, green
            // and blue.
            image.setPixel(x, y, state >> 8);
        }
    return image;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as a fixed marker text rather than as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TAlbum album(int entries, int bytesEach) {
    TAlbum result;
    for (int i = 0; i < entries; ++i) {
        TAlbumEntry entry;
        entry.width = entry.height = 10;
        // Rows are 16 pixels of 3 bytes, so the width is chosen to reach the size asked: with 4000
        // bytes, 4000 / 3 / 16 + 1 = 84 pixels, and 84 × 3 × 16 = 4032 bytes of noise.
        QImage image = noise(bytesEach / 3 / 16 + 1, 16);
        // The entry holds the raw pixel bytes, padding included, and its checksum is taken from
        // those same bytes.
        entry.encoded =
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        entry.crc = AlbumChecksum(entry.encoded);
        result.insert(QStringLiteral("p%1.jpg").arg(i), entry);
    }
    return result;
}

// The error text of a record-file change, or an empty text when it succeeded.
QString recordChange(const QString& path, const std::function<void(TDataFile&)>& change) {
    try {
        TDataFile file(path);
        change(file);
        return {};
    } catch (const DataFileError& e) {
        return e.message();
    }
}

class FullDiskTest : public testing::Test {
protected:
    // Four 300×200 noise PNGs go into the temporary folder, each with its record, so list_ starts
    // with four pictures.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            TPictureRec rec;
            const QString path = pictures_.file(QStringLiteral("p%1.png").arg(i));
            noise(300, 200).save(path);
            InitPictureRec(rec, path);
            list_ << rec;
        }
    }

    // The list on the default grid, paginated as the layout window paginates it.
    TOutputSource source() {
        // The state is rebuilt and paginated on every call, so a write sees any change made to
        // list_ since the last one.
        paged_ = TLayoutState(DefaultLayoutSettings());
        paged_.Paginate(list_);
        return {list_, paged_.Settings, paged_.PageGrid, paged_.LastPage, output_, pictures_.path(),
                0};
    }

    QString writePdf(const QString& path) {
        const TOutputJob job(source());
        SilentProgress progress;
        const TOutputResult result = WritePdf(job, path, progress);
        // Only a finished job that also wrote a file counts as success; a finished job that wrote
        // nothing still returns its message.
        return result.Status == TOutputStatus::Done && result.FileWritten ? QString()
                                                                          : result.Message;
    }

    // "Print to File" in the print dialog: the printer writes the PDF.
    QString printToFile(const QString& path) {
        const TOutputJob job(source());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        SilentProgress progress;
        const TOutputResult result = PrintPages(job, printer, job.AllPages(), progress);
        EXPECT_EQ(printer.outputFileName(), path) << "the chosen name stays for the next print";
        return result.Status == TOutputStatus::Done && result.FileWritten ? QString()
                                                                          : result.Message;
    }

    TempFolder pictures_;
    TPictureList list_;
    TLayoutState paged_;
    TOutputSettings output_;
};

// list_ is shared by every case in this loop, so each PDF case first cuts it back to one picture.
TEST_F(FullDiskTest, EveryWriterReportsTheReasonAndKeepsTheOlderFile) {
    struct Case {
        const char* what;
        const char* fileName;
        // Writes the file while there is room: the older file that has to stay.
        std::function<QString(const QString& path)> writeOlder;
        // Writes it anew, bigger, onto the full disk; the error the user would read.
        std::function<QString(const QString& path)> writeOnFullDisk;
    };
    // A side of 20 gives a small PNG, while 400 gives 400 × 400 × 3 = 480000 bytes of noise, far
    // beyond the 8192 bytes left.
    const auto saveImage = [](int side) {
        return
            [side](const QString& path) { return SaveImageFile(noise(side, side), path).Message; };
    };
    const auto saveAlbum = [](int entries) {
        return [entries](const QString& path) {
            return SaveAlbumFile(path, album(entries, 4000), false, QString(), false).Reason();
        };
    };
    const auto storeSettings = [](int length) {
        // The path is unused: the store's file is reached through XDG_CONFIG_HOME, which the loop
        // points at the small disk, hence the case's name Quillane/quillane.ini.
        return [length](const QString&) {
            try {
                TSettingsStore store;
                store.WriteString(QStringLiteral("Options"), QStringLiteral("Big"),
                                  QString(length, u'x'));
                store.WriteInteger(QStringLiteral("Viewer"), QStringLiteral("Kept"), 1);
                return QString();
            } catch (const SettingsWriteError& e) {
                return QString::fromStdString(e.what());
            }
        };
    };
    // Records cycle through the pictures (i % size) and each gets a 200-character label, so 400
    // records carry 80000 label characters.
    const auto saveLayout = [this](int records) {
        return [this, records](const QString& path) {
            TPictureList pictures;
            for (int i = 0; i < records; ++i) {
                pictures << list_[i % list_.size()];
                pictures.last().LabelTexts[0] = QString(200, u'l');
            }
            TLayoutSettings settings = DefaultLayoutSettings();
            try {
                WriteLayoutFile(path, pictures, pictures_.path(), settings, std::nullopt);
                return QString();
            } catch (const DataFileError& e) {
                return e.message();
            }
        };
    };
    // The full-disk run opens the file that already holds six presets and adds seven more under
    // the same names.
    const auto savePresets = [](int count) {
        return [count](const QString& path) {
            TPresets presets(path);
            TLayoutSettings settings = DefaultLayoutSettings();
            try {
                for (int i = 0; i < count; ++i)
                    presets.AddPreset(QStringLiteral("Preset %1").arg(i), settings, std::nullopt);
                return QString();
            } catch (const DataFileError& e) {
                return e.message();
            }
        };
    };
    // Forty keys of 200 characters, about 8000 characters in section S, for the older file of both
    // record cases.
    const auto fillRecords = [](TDataFile& file) {
        for (int i = 0; i < 40; ++i)
            file.WriteString(QStringLiteral("S"), QStringLiteral("k%1").arg(i), QString(200, u'r'));
    };
    for (const Case& c : std::initializer_list<Case>{
             {"PDF", "album.pdf",
              [this](const QString& path) {
                  list_.resize(1);
                  return writePdf(path);
              },
              [this](const QString& path) {
                  // Starting from one picture, the first append gives two and the second appends
                  // those two, giving four.
                  list_ << list_ << list_;
                  return writePdf(path);
              }},
             {"PDF printed to a file", "printed.pdf",
              [this](const QString& path) {
                  list_.resize(1);
                  return printToFile(path);
              },
              [this](const QString& path) {
                  list_ << list_ << list_;
                  return printToFile(path);
              }},
             {"image", "index(1-1).png", saveImage(20), saveImage(400)},
             {"settings", "Quillane/quillane.ini", storeSettings(10), storeSettings(50000)},
             {"album", "thumbs.album", saveAlbum(1), saveAlbum(40)},
             {"layout file", "job.qly", saveLayout(1), saveLayout(400)},
             {"presets", "presets.dat", savePresets(6), savePresets(7)},
             {"record file rewrite", "presets.dat",
              [&](const QString& path) { return recordChange(path, fillRecords); },
              [](const QString& path) {
                  // The new value is shorter than the 200 characters it replaces, yet the case
                  // expects the disk-full error and an untouched file.
                  return recordChange(path, [](TDataFile& file) {
                      file.WriteString(QStringLiteral("S"), QStringLiteral("k0"),
                                       QStringLiteral("new"));
                  });
              }},
             {"record file append", "layout.qly",
              [&](const QString& path) { return recordChange(path, fillRecords); },
              [](const QString& path) {
                  // A new section with a 20000-character value, more than the 8192 bytes left.
                  return recordChange(path, [](TDataFile& file) {
                      file.WriteString(QStringLiteral("T"), QStringLiteral("new"),
                                       QString(20000, u'n'));
                  });
              }},
         }) {
        SCOPED_TRACE(c.what);
        // A new small disk for each case, so one case's filling does not reach the next; when none
        // can be mounted the whole test is skipped.
        SmallDisk disk;
        if (!disk.Mounted())
            GTEST_SKIP() << disk.SkipReason().toStdString();
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(disk.file(QString())));
        const QString path = disk.file(QString::fromLatin1(c.fileName));
        // Creates the subfolder the settings case names before anything is written.
        QDir().mkpath(QFileInfo(path).absolutePath());

        ASSERT_EQ(c.writeOlder(path), QString());
        const QByteArray older = readFile(path);
        ASSERT_FALSE(older.isEmpty());
        // Room for the first blocks of the new file, not for all of it.
        disk.Fill(8192);
        const QString error = c.writeOnFullDisk(path);
        EXPECT_TRUE(error.contains(QStringLiteral("No space left on device")))
            << error.toStdString();
        EXPECT_EQ(readFile(path), older);
        // Hidden files are listed too, so a dot-named temporary file left next to the target still
        // fails the check; only the disk's filler and the target itself are allowed.
        QStringList others =
            QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        others.removeAll(QStringLiteral("filler"));
        others.removeAll(QFileInfo(path).fileName());
        EXPECT_EQ(others, QStringList()) << "a temporary file was left behind";
    }
}

// A layout is made beside its target: a full temporary folder does not stop a save to a
// disk that has room.
TEST_F(FullDiskTest, FullTemporaryFolderDoesNotStopALayoutSave) {
    // Only the temporary folder is full, with no room left at all; the layout goes to the
    // pictures' folder, which has room, and reading it back must give every picture.
    SmallDisk temporary;
    if (!temporary.Mounted())
        GTEST_SKIP() << temporary.SkipReason().toStdString();
    temporary.Fill(0);
    ScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(temporary.file(QString())));
    const QString path = pictures_.file(QStringLiteral("job.qly"));
    try {
        WriteLayoutFile(path, list_, pictures_.path(), DefaultLayoutSettings(), std::nullopt);
    } catch (const DataFileError& e) {
        FAIL() << e.message().toStdString();
    }
    EXPECT_EQ(ReadLayoutFile(path, DefaultLayoutSettings()).Pictures.size(), list_.size());
}

} // namespace
