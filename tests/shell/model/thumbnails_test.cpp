#include "browsertestsupport.h"
#include "platform/decodebudget.h"
#include "shell/model/picturelistmodel.h"
#include "shell/model/thumbcache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int PictureCount = 6;

// Thumbnails of the folder left behind: made (past the gate) and released by the manager.
struct MakeCounts {
    std::atomic<int> started{0};
    std::atomic<int> made{0};
    std::atomic<int> released{0};
};

QImage SolidImage(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A thumbnail in one colour whose pixels count one release when its last copy goes, which
// happens where the manager lets go of the result. The box-sized picture in the format
// thumbnails are kept in is passed on as it is, never copied.
QImage CountedImage(QSize size, QColor colour, const std::shared_ptr<MakeCounts>& counts) {
    struct Pixels {
        std::vector<uint32_t> data;
        std::shared_ptr<MakeCounts> counts;
    };
    auto* pixels = new Pixels{
        std::vector<uint32_t>(size_t(size.width()) * size_t(size.height()), colour.rgb()), counts};
    return QImage(
        reinterpret_cast<uchar*>(pixels->data.data()), size.width(), size.height(),
        size.width() * 4, QImage::Format_RGB32,
        [](void* info) {
            auto* released = static_cast<Pixels*>(info);
            ++released->counts->released;
            delete released;
        },
        pixels);
}

class ThumbnailsTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < PictureCount; ++i)
            writeJpeg(pictures_, QStringLiteral("p%1.jpg").arg(i), 160, 120);
        options_.box = QSize(64, 64);
        options_.cacheFolder = cache_.path();
        options_.loadAll = true;
    }

    // A list on the picture folder whose picture decodes are counted in decodes_.
    std::unique_ptr<TPictureListModel> visit(const TThumbnailOptions& options) {
        auto model = std::make_unique<TPictureListModel>();
        const auto counter = decodes_;
        model->Thumbnails().SetMaker([counter](const QString& path, QSize box, bool exif) {
            ++*counter;
            return MakeThumbnail(path, box, exif);
        });
        model->Thumbnails().SetOptions(options);
        EXPECT_TRUE(model->BrowseTo(pictures_.path()));
        return model;
    }
    static bool allShown(const TPictureListModel& model) {
        for (int row = 0; row < model.ItemCount(); ++row) {
            if (model.data(model.index(row, 0), TPictureListModel::ThumbnailRole).isNull())
                return false;
        }
        return true;
    }
    // Visits the folder, waits for every thumbnail and writes the album.
    void visitAndWait(const TThumbnailOptions& options) {
        auto model = visit(options);
        ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle() && allShown(*model); }));
        model->Thumbnails().SaveAlbum();
    }
    QString albumPath() const { return AlbumPath(pictures_.path(), true, cache_.path()); }

    TemporaryUserFolders home_;
    TempFolder pictures_;
    TempFolder cache_;
    TThumbnailOptions options_;
    std::shared_ptr<std::atomic<int>> decodes_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(ThumbnailsTest, ASecondVisitIsServedFromTheCacheWithoutDecoding) {
    visitAndWait(options_);
    EXPECT_EQ(*decodes_, PictureCount);
    EXPECT_TRUE(QFileInfo::exists(albumPath()));
    const QByteArray index = cache_.read(QString::fromLatin1(AlbumListName));
    EXPECT_EQ(QString::fromUtf8(index).trimmed(),
              QFileInfo(albumPath()).fileName() + u'\t' + QDir::cleanPath(pictures_.path()));

    *decodes_ = 0;
    auto model = visit(options_);
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle() && allShown(*model); }));
    EXPECT_EQ(*decodes_, 0);
    const QImage thumb =
        model->data(model->index(0, 0), TPictureListModel::ThumbnailRole).value<QImage>();
    EXPECT_EQ(thumb.size(), QSize(64, 48));
}

TEST_F(ThumbnailsTest, AChangedFileIsMadeAgainAndTheRestComeFromTheCache) {
    visitAndWait(options_);
    *decodes_ = 0;
    writeJpeg(pictures_, QStringLiteral("p0.jpg"), 100, 100);
    auto model = visit(options_);
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle() && allShown(*model); }));
    EXPECT_EQ(*decodes_, 1);
    const int row = model->IndexOfPath(pictures_.file(QStringLiteral("p0.jpg")));
    EXPECT_EQ(
        model->data(model->index(row, 0), TPictureListModel::ThumbnailRole).value<QImage>().size(),
        QSize(64, 64));
}

TEST_F(ThumbnailsTest, ALargerBoxMakesThumbnailsAgain) {
    visitAndWait(options_);
    *decodes_ = 0;
    options_.box = QSize(120, 120);
    visitAndWait(options_);
    EXPECT_EQ(*decodes_, PictureCount);
    *decodes_ = 0;
    options_.box = QSize(32, 32); // a smaller box is served by scaling the cached ones down
    visitAndWait(options_);
    EXPECT_EQ(*decodes_, 0);
}

TEST_F(ThumbnailsTest, ADamagedAlbumIsRebuiltNeverTrusted) {
    const struct {
        const char* damage;
        std::function<void(QByteArray&)> apply;
        int remade;
    } cases[] = {
        {"bad magic", [](QByteArray& b) { b[0] = 'X'; }, PictureCount},
        {"truncated", [](QByteArray& b) { b.truncate(b.size() / 2); }, PictureCount},
        {"index byte flipped", [](QByteArray& b) { b[40] = char(b[40] ^ 0x55); }, PictureCount},
        {"huge entry count",
         [](QByteArray& b) {
             b[16] = char(0xff);
             b[19] = char(0x7f);
         },
         PictureCount},
        {"empty file", [](QByteArray& b) { b.clear(); }, PictureCount},
        {"one thumbnail damaged", [](QByteArray& b) { b[b.size() - 10] ^= 0x55; }, 1},
    };
    for (const auto& c : cases) {
        QFile::remove(albumPath());
        visitAndWait(options_);
        QByteArray bytes = cache_.read(QFileInfo(albumPath()).fileName());
        c.apply(bytes);
        cache_.write(QFileInfo(albumPath()).fileName(), bytes);

        *decodes_ = 0;
        visitAndWait(options_);
        EXPECT_EQ(*decodes_, c.remade) << c.damage;
        TAlbum album;
        EXPECT_TRUE(ParseAlbum(cache_.read(QFileInfo(albumPath()).fileName()), album)) << c.damage;
        EXPECT_EQ(album.size(), PictureCount) << c.damage;
    }
}

// A FIFO or a folder in the album's place (a hostile picture folder holds "thumbs.album"): the
// album reads as empty at once, and saving never puts a file in its place.
TEST(ThumbnailAlbum, WhatIsNoRegularFileReadsAsNoAlbumAndStays) {
    TempFolder folder;
    const QString fifo = folder.file(QStringLiteral("thumbs.album"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString directory = folder.file(QStringLiteral("sub/thumbs.album"));
    QDir().mkpath(directory);
    TAlbum album;
    album.insert(QStringLiteral("p.jpg"), {});
    for (const QString& path : {fifo, directory}) {
        TAlbum read;
        read.insert(QStringLiteral("stale"), {});
        EXPECT_TRUE(EndsWithoutWaitingOnFifo(fifo, [&] { read = LoadAlbumFile(path); }));
        EXPECT_TRUE(read.isEmpty());
        EXPECT_FALSE(SaveAlbumFile(path, album, false, folder.path(), false));
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
}

// Another user who may write into a picture folder (a shared one) puts "thumbs.album" there as
// a link to a file of the user's; the cache is no reason to write through anyone's link but
// the user's own. Making a link of another user's takes root.
TEST(ThumbnailAlbum, NoAlbumIsWrittenThroughALinkOfAnotherUsers) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link that another user owns can only be made as root";
    TempFolder folder;
    const QString victim = folder.write(QStringLiteral("letter.txt"), "mine");
    TAlbum album;
    TAlbumEntry entry;
    entry.width = entry.height = 1;
    entry.encoded = "x";
    album.insert(QStringLiteral("p.jpg"), entry);
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "an album in the cache folder" : "an album in the picture folder");
        const QString place =
            folder.file(single ? QStringLiteral("cache") : QStringLiteral("pics"));
        QDir().mkpath(place);
        const QString link =
            place + u'/' +
            (single ? QString::fromLatin1(AlbumListName) : QStringLiteral("thumbs.album"));
        ASSERT_TRUE(QFile::link(victim, link));
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        const QString albumPath = single ? place + QStringLiteral("/pics.album") : link;
        const TOutcome saved = SaveAlbumFile(albumPath, album, false, place, single);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(saved.Reason().contains(link)) << saved.Reason().toStdString();
        EXPECT_EQ(folder.read(QStringLiteral("letter.txt")), "mine");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

TEST(ThumbnailAlbum, EveryTruncationIsRejectedAndCompressionRoundTrips) {
    TAlbum album;
    for (int i = 0; i < 3; ++i) {
        TAlbumEntry entry;
        entry.fileSize = int64_t{5} << 30;
        entry.modifiedMs = 1700000000000 + i;
        entry.width = 64;
        entry.height = 48;
        entry.whole = i == 1;
        entry.encoded = QByteArray(100 + i, char('a' + i));
        entry.crc = AlbumChecksum(entry.encoded);
        album.insert(QStringLiteral("bild-%1-äö.jpg").arg(i), entry);
    }
    for (const bool compress : {false, true}) {
        const QByteArray bytes = SerializeAlbum(album, compress);
        TAlbum read;
        ASSERT_TRUE(ParseAlbum(bytes, read));
        ASSERT_EQ(read.size(), album.size());
        for (auto it = album.cbegin(); it != album.cend(); ++it) {
            const TAlbumEntry& e = read.value(it.key());
            EXPECT_EQ(e.fileSize, it->fileSize);
            EXPECT_EQ(e.modifiedMs, it->modifiedMs);
            EXPECT_EQ(e.whole, it->whole);
            EXPECT_EQ(e.encoded, it->encoded);
            EXPECT_TRUE(AlbumEntryIntact(e));
        }
        for (qsizetype length = 0; length < bytes.size(); ++length)
            EXPECT_FALSE(ParseAlbum(bytes.left(length), read)) << length;
    }
}

TEST_F(ThumbnailsTest, AlbumsInThePictureFolderAreNotListed) {
    options_.singleFolder = false;
    visitAndWait(options_);
    const QString album = pictures_.file(QStringLiteral("thumbs.album"));
    EXPECT_TRUE(QFileInfo::exists(album));
    EXPECT_FALSE(QFileInfo::exists(cache_.file(QString::fromLatin1(AlbumListName))));
    *decodes_ = 0;
    auto model = visit(options_);
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle() && allShown(*model); }));
    EXPECT_EQ(model->ItemCount(), PictureCount);
    EXPECT_EQ(*decodes_, 0);
}

TEST_F(ThumbnailsTest, WithoutCachingNoAlbumIsWrittenOrRead) {
    options_.cache = false;
    visitAndWait(options_);
    visitAndWait(options_);
    EXPECT_EQ(*decodes_, 2 * PictureCount);
    EXPECT_TRUE(QDir(cache_.path()).isEmpty());
}

TEST_F(ThumbnailsTest, OnlyThumbnailsAskedForAreMadeUnlessAllAreWanted) {
    options_.loadAll = false;
    auto model = visit(options_);
    const QModelIndex second = model->index(1, 0);
    EXPECT_TRUE(model->data(second, TPictureListModel::ThumbnailRole).isNull());
    int changes = 0;
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                         if (from == second && roles.contains(TPictureListModel::ThumbnailRole))
                             ++changes;
                     });
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle(); }));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(model->data(second, TPictureListModel::ThumbnailRole).isNull());
    EXPECT_EQ(*decodes_, 1);

    options_.loadAll = true;
    model->Thumbnails().SetOptions(options_);
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle() && allShown(*model); }));
    EXPECT_EQ(*decodes_, PictureCount);
}

TEST_F(ThumbnailsTest, RebuildForgetsTheCachedThumbnailsAndMakesThemAgain) {
    visitAndWait(options_);
    *decodes_ = 0;
    auto model = visit(options_);
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle() && allShown(*model); }));
    EXPECT_EQ(*decodes_, 0);
    model->Thumbnails().Rebuild();
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle() && allShown(*model); }));
    EXPECT_EQ(*decodes_, PictureCount);
}

// The first folder's thumbnails are made while the list moves on to a copy of the folder
// that kept names, sizes and times, so that nothing but their staleness tells them from the
// copy's. Each result the manager has done with is counted (its pixels are released), so
// the test waits for exactly those rather than for a while.
TEST_F(ThumbnailsTest, ThumbnailsOfAFolderLeftBehindNeverArrive) {
    TempFolder copy;
    for (const QString& name : QDir(pictures_.path()).entryList(QDir::Files)) {
        QFile original(pictures_.file(name));
        ASSERT_TRUE(original.copy(copy.file(name)));
        QFile copied(copy.file(name));
        ASSERT_TRUE(copied.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copied.setFileTime(QFileInfo(original).lastModified(),
                                       QFileDevice::FileModificationTime));
    }
    options_.cache = false;
    const auto counts = std::make_shared<MakeCounts>();
    std::promise<void> gate;
    bool gateOpen = false;
    const auto openGate = [&] {
        if (!std::exchange(gateOpen, true))
            gate.set_value();
    };
    const QString leftBehind = pictures_.path() + u'/';

    TPictureListModel model;
    // Declared after the model: the gate opens before the model waits for its workers.
    const auto openOnExit = qScopeGuard(openGate);
    model.Thumbnails().SetMaker([counts, leftBehind, opened = gate.get_future().share()](
                                    const QString& path, QSize box, bool) {
        if (!path.startsWith(leftBehind))
            return SolidImage(box, Qt::green);
        ++counts->started;
        // The test opens the gate, at the latest when it ends; a minute is its failure.
        opened.wait_for(std::chrono::minutes(1));
        QImage image = CountedImage(box, Qt::red, counts);
        ++counts->made;
        return image;
    });
    model.Thumbnails().SetOptions(options_);
    QStringList arrived;
    int staleArrived = 0;
    QObject::connect(&model.Thumbnails(), &TThumbnailManager::thumbnailReady,
                     [&](const QString& name, const QImage& image) {
                         arrived.append(name);
                         staleArrived += image.pixel(0, 0) == QColor(Qt::red).rgb();
                     });

    ASSERT_TRUE(model.BrowseTo(pictures_.path()));
    ASSERT_TRUE(waitUntil([&] { return counts->started > 0; }));
    ASSERT_TRUE(model.BrowseTo(copy.path()));
    openGate();
    ASSERT_TRUE(waitUntil([&] {
        return staleArrived > 0 ||
               (model.Thumbnails().IsIdle() && allShown(model) && counts->made == counts->started &&
                counts->released == counts->made);
    }));
    EXPECT_EQ(staleArrived, 0);
    arrived.sort();
    EXPECT_EQ(arrived, QDir(copy.path()).entryList(QDir::Files, QDir::Name));
    for (int row = 0; row < model.ItemCount(); ++row) {
        const QImage shown =
            model.data(model.index(row, 0), TPictureListModel::ThumbnailRole).value<QImage>();
        EXPECT_EQ(shown.pixel(0, 0), QColor(Qt::green).rgb()) << model.FileName(row).toStdString();
    }
}

// Arrowing through the tree past folders of huge pictures: their decodes, whether under way
// or waiting for memory, give way once their folder is left, so the small pictures of the
// folder finally opened come at once. A huge picture is played by a decode that takes all of
// the memory budget and works for a long while, stopping early only when no longer wanted,
// as the real decoders do.
TEST_F(ThumbnailsTest, AFolderOpenedAfterFoldersOfHugePicturesFillsAtOnce) {
    TDecodeBudget& budget = TDecodeBudget::Program();
    const int64_t capacity = budget.Capacity();
    const auto restore = qScopeGuard([&] { budget.SetCapacity(capacity); });
    constexpr int64_t MB = int64_t(1) << 20;
    budget.SetCapacity(64 * MB);

    std::vector<std::unique_ptr<TempFolder>> huge;
    for (int folder = 0; folder < 3; ++folder) {
        huge.push_back(std::make_unique<TempFolder>());
        for (int i = 0; i < 12; ++i)
            huge.back()->write(QStringLiteral("huge%1.jpg").arg(i), "x");
    }
    TempFolder small;
    for (int i = 0; i < 34; ++i)
        small.write(QStringLiteral("small%1.jpg").arg(i), "x");
    const auto hugeStarted = std::make_shared<std::atomic<int>>(0);
    const QString smallFolder = small.path() + u'/';

    const auto testOver = std::make_shared<std::atomic<bool>>(false);

    TPictureListModel model;
    // Declared after the model: the huge decodes end before the model waits for its workers.
    const auto endOnExit = qScopeGuard([testOver] { *testOver = true; });
    model.Thumbnails().SetMaker(
        [hugeStarted, smallFolder, testOver](const QString& path, QSize box, bool) {
            const bool isSmall = path.startsWith(smallFolder);
            std::optional<TDecodeBudget::TTicket> memory =
                TDecodeBudget::Program().Reserve(isSmall ? MB : 64 * MB);
            if (!memory)
                throw std::runtime_error("no memory");
            if (!isSmall) {
                ++*hugeStarted;
                QElapsedTimer working;
                working.start();
                while (working.elapsed() < 30000 && TDecodeWanted::Still() && !*testOver)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return SolidImage(box, isSmall ? Qt::green : Qt::red);
        });
    options_.cache = false;
    model.Thumbnails().SetOptions(options_); // every thumbnail of a folder at once
    for (const auto& folder : huge) {
        const int before = *hugeStarted;
        ASSERT_TRUE(model.BrowseTo(folder->path()));
        ASSERT_TRUE(waitUntil([&] { return *hugeStarted > before; }, 3000))
            << "the huge pictures of the folder left before wait for memory still";
    }
    QElapsedTimer opened;
    opened.start();
    ASSERT_TRUE(model.BrowseTo(small.path()));
    EXPECT_TRUE(waitUntil([&] { return model.Thumbnails().IsIdle() && allShown(model); }, 5000))
        << "the small pictures wait behind the huge ones";
    EXPECT_LT(opened.elapsed(), 5000);
}

TEST_F(ThumbnailsTest, AnUnreadablePictureGetsNoThumbnailAndDoesNotStopTheOthers) {
    pictures_.write(QStringLiteral("broken.jpg"), "not a picture");
    auto model = visit(options_);
    ASSERT_TRUE(waitUntil([&] { return model->Thumbnails().IsIdle(); }));
    for (int row = 0; row < model->ItemCount(); ++row) {
        const bool broken = model->FileName(row) == QStringLiteral("broken.jpg");
        const QModelIndex item = model->index(row, 0);
        EXPECT_EQ(model->data(item, TPictureListModel::ThumbnailRole).isNull(), broken);
        // The list draws a broken-picture mark for it, and the preview tells why.
        EXPECT_EQ(model->data(item, TPictureListModel::ThumbnailFailedRole).toBool(), broken);
        EXPECT_EQ(model->data(item, TPictureListModel::ThumbnailErrorRole).toString().isEmpty(),
                  !broken);
    }
}

} // namespace
