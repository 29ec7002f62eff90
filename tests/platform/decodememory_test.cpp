// What the picture readers allocate for the size a file claims stays within what they
// reserved from the decode budget first.

#include "platform/decodebudget.h"
#include "platform/picturefile.h"
#include "platform/picturefile/internal.h"

#include "allocationmeter.h"
#include "picturefixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fixtures;
using picturefile::PictureError;
using picturefile::detail::RowReducer;

namespace {

// The reported file's width, wider than any picture a QImage can hold (refused), and a
// width that one can hold.
constexpr int ReportedWidth = 134'217'731;
constexpr int WideRow = 60'000'000;

} // namespace

// The reducer holds a row of sums only when it reduces: a picture taken whole row by row
// costs its result and nothing more, however wide its rows.
TEST(DecodeMemoryTest, RowReducerAllocatesWhatItsBytesSay) {
    const struct {
        QSize picture;
        int factor;
        QImage::Format rows;
    } cases[] = {
        {{WideRow, 1}, 1, QImage::Format_RGB32},
        {{WideRow, 1}, 1, QImage::Format_ARGB32},
        {{1000, 10}, 4, QImage::Format_RGB32},
        {{1000, 10}, 3, QImage::Format_ARGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.picture.width() << " x " << c.picture.height() << " by " << c.factor);
        const AllocationMeter meter(size_t(1) << 30);
        RowReducer reducer(c.picture.width(), c.picture.height(), c.factor, c.rows);
        ASSERT_FALSE(reducer.isNull());
        // Beside the result (which QImage takes with malloc), the row of sums and small
        // fixed parts.
        const int64_t besideResult =
            RowReducer::bytesFor(c.picture, c.factor) - reducer.image().sizeInBytes();
        EXPECT_LE(int64_t(meter.Largest()), besideResult + 4096);
    }
}

// Rows taken whole with alpha come out premultiplied, as reduced ones do.
TEST(DecodeMemoryTest, RowReducerPremultipliesRowsTakenWhole) {
    QImage row(3, 1, QImage::Format_ARGB32);
    row.setPixel(0, 0, qRgba(200, 100, 50, 128));
    row.setPixel(1, 0, qRgba(255, 255, 255, 0));
    row.setPixel(2, 0, qRgba(10, 20, 30, 255));
    RowReducer reducer(3, 1, 1, QImage::Format_ARGB32);
    reducer.addRow(row.constScanLine(0));
    const QImage expected = row.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(reducer.image().format(), QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(reducer.image().pixel(x, 0), expected.pixel(x, 0)) << "at " << x;
}

// TIFFs of a few hundred bytes that claim one row of many millions of pixels: the decode
// allocates nothing in one piece beyond what it reserved, but for small fixed buffers, and
// the file is refused (too wide to show at all, or for its missing data). The first is the
// picture of the report, whose reducer took 4 GB for its row of sums, reserved by nothing,
// before the picture was refused.
TEST(DecodeMemoryTest, AClaimedTiffRowIsReservedBeforeItIsAllocated) {
    constexpr size_t FixedBuffers = size_t(1) << 20;
    TempFolder dir;
    // The budget of a machine with 8 GB or more, whatever this one has.
    TDecodeBudget& budget = TDecodeBudget::Program();
    const int64_t capacity = budget.Capacity();
    budget.SetCapacity(TDecodeBudget::MaxCapacity);
    for (const int width : {ReportedWidth, WideRow}) {
        SCOPED_TRACE(width);
        const QByteArray claim =
            tiffFile(width, 1, {tiffShort(258, {8}), tiffShort(262, {1})}, {QByteArray(8, '\0')});
        ASSERT_LT(claim.size(), 256);
        const QString path = dir.write("claims-a-wide-row.tif", claim);
        budget.ResetPeak();
        const AllocationMeter meter(size_t(1) << 30);
        EXPECT_THROW(picturefile::LoadPicture(path), PictureError);
        EXPECT_LE(int64_t(meter.Largest()), budget.Peak() + int64_t(FixedBuffers));
    }
    budget.SetCapacity(capacity);
}

// Qt's GIF reader reports the extent of the first frame but makes its picture as large as
// the logical screen: a GIF of a 4000 x 3000 screen and one frame of 2 x 2 needs the
// screen's memory, which a budget of 16 MB does not have.
TEST(DecodeMemoryTest, AGifIsReservedAtTheSizeOfItsScreen) {
    TempFolder dir;
    Bytes gif;
    gif.text("GIF89a").le16(4000).le16(3000).u8(0x80).u8(0).u8(0);
    gif.u8(0).u8(0).u8(0).u8(255).u8(255).u8(255); // black, white
    gif.u8(0x2C).le16(0).le16(0).le16(2).le16(2).u8(0);
    gif.u8(2).u8(2).u8(0x44).u8(0x01).u8(0).text(";");
    const QString path = dir.write("small-frame-big-screen.gif", gif.data);
    TDecodeBudget& budget = TDecodeBudget::Program();
    const int64_t capacity = budget.Capacity();
    budget.SetCapacity(int64_t(16) << 20);
    EXPECT_THROW(picturefile::LoadPicture(path), PictureError);
    budget.SetCapacity(capacity);
    const QImage image = picturefile::LoadPicture(path);
    EXPECT_EQ(image.size(), QSize(4000, 3000));
}

// A JPEG 2000 code stream of about a hundred bytes whose header announces 13,280 tiles of 8 x 6
// pixels: OpenJPEG would make a record of every tile (some 150 MB) while it reads the
// header. A file that could not hold a tile-part header for each is refused at once.
TEST(DecodeMemoryTest, ACodeStreamThatAnnouncesMoreTilesThanItsFileHoldsIsRefused) {
    TempFolder dir;
    Bytes j2k;
    j2k.be16(0xFF4F);                  // start of code stream
    j2k.be16(0xFF51).be16(47).be16(0); // image and tile size, 3 components
    j2k.be32(1280).be32(496).be32(0).be32(0).be32(8).be32(6).be32(0).be32(0).be16(3);
    for (int c = 0; c < 3; ++c)
        j2k.u8(7).u8(1).u8(1);                           // 8 bits, no subsampling
    j2k.be16(0xFF52).be16(12).u8(0).u8(0).be16(1).u8(0); // coding style: one layer
    j2k.u8(5).u8(4).u8(4).u8(0).u8(1);                   // 5 levels, 64 x 64 blocks, 5-3
    j2k.be16(0xFF5C).be16(19).u8(0x40);                  // no quantisation
    for (int band = 0; band < 16; ++band)
        j2k.u8(0x48);
    j2k.be16(0xFF90).be16(10).be16(0).be32(0).u8(0).u8(1); // the first tile-part
    j2k.be16(0xFF93).be16(0xFFD9);
    const QString path = dir.write("announces-13280-tiles.j2k", j2k.data);
    EXPECT_TRUE(picturefile::ProbePicture(path).format.isEmpty());
    EXPECT_THROW(picturefile::LoadPicture(path), PictureError);
}
