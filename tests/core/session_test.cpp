/*
 * Tests of TSession's print list and option setters. A rebuild hands a collect callback the marked
 * list, the pool and the multi-folder switch. In single-folder mode the marked records move into
 * the pool and the list starts empty, so a ticked path takes back its own record, rotation
 * included. Whatever stays in the pool is then dropped. In multi-folder mode the list is kept as
 * it is and the pool is empty. Picture builds a one-cell record, and Tick plays the collecting
 * side.
 */
#include "core/session.h"

#include <gtest/gtest.h>

namespace {

// RowSpan and ColSpan are set to 1, as for a freshly initialised record.
TPictureRec Picture(const char* path, int rotation = 0) {
    TPictureRec rec;
    rec.FileName = QString::fromLatin1(path);
    rec.RowSpan = rec.ColSpan = 1;
    rec.Rotation = rotation;
    return rec;
}

// Stands in for the main window's collecting of ticks: takes back a pooled record for each
// ticked path, else makes a fresh one.
TSession::TCollect Tick(const QStringList& ticked) {
    // takeAt moves the record out of the pool, so it is not dropped with the leftovers. A path
    // that is not pooled gets a fresh record with rotation 0.
    return [ticked](TPictureList& marked, TPictureList& pool, bool) {
        for (const QString& path : ticked) {
            const int pooled = IndexOfPictureFile(pool, path);
            marked.append(pooled >= 0 ? pool.takeAt(pooled) : Picture(qPrintable(path)));
        }
    };
}

// /a.jpg with rotation 1 and /b.jpg with rotation 2 are marked. Ticking /b.jpg and /c.jpg gives
// b's own record first and then a fresh c, and a's record is dropped.
TEST(Session, SingleFolderRebuildKeepsTheRecordOfAPictureTickedAgainAndDropsTheRest) {
    TSession session;
    session.ReplaceMarkedPictures({Picture("/a.jpg", 1), Picture("/b.jpg", 2)});
    bool seenMultiFolder = true;
    TPictureList poolDuringCollect;
    session.RebuildMarkedPictures([&](TPictureList& marked, TPictureList& pool, bool multi) {
        seenMultiFolder = multi;
        // The pool is copied here because it is already empty by the time RebuildMarkedPictures
        // returns.
        poolDuringCollect = pool;
        EXPECT_TRUE(marked.isEmpty()) << "the list starts again from the ticks";
        Tick({QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")})(marked, pool, multi);
    });
    EXPECT_FALSE(seenMultiFolder);
    EXPECT_EQ(poolDuringCollect.size(), 2) << "the previous records wait in the pool";
    ASSERT_EQ(session.MarkedPictures().size(), 2);
    EXPECT_EQ(session.MarkedPictures()[0].Rotation, 2) << "its own record, rotation kept";
    EXPECT_EQ(session.MarkedPictures()[1].FileName, QStringLiteral("/c.jpg"));
    EXPECT_TRUE(session.PicturePool().isEmpty()) << "what was not taken back is dropped";
}

// The record from the other folder stays at index 0 with its rotation 1, and the newly ticked
// /b.jpg is appended after it.
TEST(Session, MultiFolderRebuildChangesTheListInPlace) {
    TSession session;
    session.SetMultiFolderMode(true);
    session.ReplaceMarkedPictures({Picture("/other/a.jpg", 1)});
    bool seenMultiFolder = false;
    session.RebuildMarkedPictures([&](TPictureList& marked, TPictureList& pool, bool multi) {
        seenMultiFolder = multi;
        EXPECT_EQ(marked.size(), 1) << "records of other folders stay";
        EXPECT_TRUE(pool.isEmpty());
        Tick({QStringLiteral("/b.jpg")})(marked, pool, multi);
    });
    EXPECT_TRUE(seenMultiFolder);
    ASSERT_EQ(session.MarkedPictures().size(), 2);
    EXPECT_EQ(session.MarkedPictures()[0].Rotation, 1);
    EXPECT_TRUE(session.PicturePool().isEmpty());
}

// ClearPrintLists empties both the marked list and the pool but leaves multi-folder mode on.
TEST(Session, ClearingEmptiesThePrintListAndKeepsTheSwitch) {
    TSession session;
    session.SetMultiFolderMode(true);
    session.AppendToMarkedPictures(Picture("/a.jpg"));
    ASSERT_EQ(session.MarkedPictures().size(), 1);
    session.ClearPrintLists();
    EXPECT_TRUE(session.MarkedPictures().isEmpty());
    EXPECT_TRUE(session.PicturePool().isEmpty());
    EXPECT_TRUE(session.MultiFolderMode());
}

// Each case starts from a fresh session and compares the whole TOptions with a default one changed
// in a single field. A setter that touched any other field would fail here.
TEST(Session, EachOptionWriterChangesItsOwnOptionOnly) {
    const struct {
        const char* what;
        std::function<void(TSession&)> write;
        std::function<void(TOptions&)> expected;
    } cases[] = {
        {"viewer switch", [](TSession& s) { s.SetViewerSwitch(&TOptions::ShowFileData, false); },
         [](TOptions& o) { o.ShowFileData = false; }},
        {"print mark", [](TSession& s) { s.SetViewerSwitch(&TOptions::ShowPrintMark, false); },
         [](TOptions& o) { o.ShowPrintMark = false; }},
        {"preview pane", [](TSession& s) { s.SetShowPicture(false); },
         [](TOptions& o) { o.ShowPicture = false; }},
        {"cache folder", [](TSession& s) { s.SetCacheFileLocation(QStringLiteral("/cache/")); },
         [](TOptions& o) { o.CacheFileLocation = QStringLiteral("/cache/"); }},
    };
    for (const auto& c : cases) {
        TSession session;
        c.write(session);
        TOptions expected;
        c.expected(expected);
        EXPECT_EQ(session.Options(), expected) << c.what;
    }
}

} // namespace
