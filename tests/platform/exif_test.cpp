// The EXIF reader against blocks as cameras write them in both byte orders, and against the
// malformed ones it must shrug off (orientation 1, no thumbnail).

#include "picturefixtures.h"
#include "platform/picturefile/internal.h"

#include <gtest/gtest.h>

namespace {

using picturefile::detail::parseExif;

enum Type { Ascii = 2, Short = 3, Long = 4 };

// One EXIF block: IFD0 with a Make entry before the orientation (so the reader must walk
// the entries) and IFD1 pointing at a four-byte "thumbnail".
struct Block {
    bool motorola = false;
    int orientation = 1; // -1: no orientation entry
    Type type = Short;
    int keep = -1; // bytes of the block kept, -1 for all

    QByteArray bytes() const {
        fixtures::Bytes b;
        auto u16 = [&](int v) { motorola ? b.be16(v) : b.le16(v); };
        auto u32 = [&](quint32 v) { motorola ? b.be32(v) : b.le32(v); };
        const int entries = orientation >= 0 ? 2 : 1;
        const quint32 ifd1 = 8 + 2 + 12 * quint32(entries) + 4;
        const quint32 thumb = ifd1 + 2 + 2 * 12 + 4;
        b.text("Exif").zeros(2).text(motorola ? "MM" : "II");
        u16(42);
        u32(8);
        u16(entries);
        u16(0x010F); // Make, in the value field
        u16(Ascii);
        u32(4);
        b.text("Cam").zeros(1);
        if (orientation >= 0) {
            u16(0x0112);
            u16(type);
            if (type == Ascii) {
                u32(2);
                b.u8('0' + orientation).zeros(3);
            } else if (type == Long) {
                u32(1);
                u32(quint32(orientation));
            } else {
                u32(1);
                u16(orientation);
                u16(0);
            }
        }
        u32(ifd1);
        u16(2);
        u16(0x0201);
        u16(Long);
        u32(1);
        u32(thumb);
        u16(0x0202);
        u16(Long);
        u32(1);
        u32(5);
        u32(0);
        b.text("\xFF\xD8\xFF\xD9!");
        return keep < 0 ? b.data : b.data.left(keep);
    }
};

struct Case {
    const char* what;
    Block block;
    int orientation;
    bool thumbnail;
};

const Case Cases[] = {
    {"Intel, 6", {false, 6}, 6, true},
    {"Motorola, 6", {true, 6}, 6, true},
    {"Intel, 8", {false, 8}, 8, true},
    {"Motorola, 3", {true, 3}, 3, true},
    {"Motorola, 6 as LONG", {true, 6, Long}, 6, true},
    {"Intel, 6 as LONG", {false, 6, Long}, 6, true},
    {"Intel, 6 as text", {false, 6, Ascii}, 1, true},
    {"Motorola, 6 as text", {true, 6, Ascii}, 1, true},
    {"no orientation entry", {true, -1}, 1, true},
    {"0 (out of range)", {false, 0}, 1, true},
    {"9 (out of range)", {true, 9}, 1, true},
    {"cut inside IFD0", {false, 6, Short, 30}, 1, false},
    {"cut inside the thumbnail", {true, 6, Short, 76}, 6, false},
};

TEST(ExifTest, OrientationAndThumbnailInBothByteOrders) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        const QByteArray block = c.block.bytes();
        const auto exif =
            parseExif(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()));
        EXPECT_EQ(exif.orientation, c.orientation);
        ASSERT_EQ(exif.thumb != nullptr, c.thumbnail);
        if (c.thumbnail) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(exif.thumb), int(exif.thumbLength)),
                      QByteArray("\xFF\xD8\xFF\xD9!"));
        }
    }
}

TEST(ExifTest, ABlockWithoutTheExifHeaderIsIgnored) {
    QByteArray block = Block{false, 6}.bytes();
    block[0] = 'e';
    const auto exif =
        parseExif(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()));
    EXPECT_EQ(exif.orientation, 1);
    EXPECT_EQ(exif.thumb, nullptr);
}

// The hexadecimal text profile that ImageMagick writes into PNG text chunks, and the ways
// it can be broken: a profile that is not whole, or not what it says, gives nothing.
TEST(ExifTest, TextProfilesGiveTheirBytesOnlyWhenWhole) {
    const QByteArray bytes("Exif\0\0MM\0*", 10);
    const struct {
        const char* what;
        QByteArray text;
        QByteArray expected;
    } cases[] = {
        {"as ImageMagick writes it", "\nexif\n      10\n457869660000\n4d4d002a\n", bytes},
        {"upper-case digits, no line breaks",
         "\nAPP1\n10 457869660000"
         "4D4D002A",
         bytes},
        {"digits after the length are left", "\nexif\n      10\n4578696600004d4d002a00ff", bytes},
        {"fewer bytes than the length", "\nexif\n      11\n4578696600004d4d002a\n", {}},
        {"half a byte at the end", "\nexif\n      11\n4578696600004d4d002a0\n", {}},
        {"a length beyond any text", "\nexif\n999999999999999999999\n4578\n", {}},
        {"a character that is no digit", "\nexif\n      10\n4578696600004d4d00x2a\n", {}},
        {"no length", "\nexif\n\n4578696600004d4d002a\n", {}},
        {"a length of nothing", "\nexif\n0\n", {}},
        {"only a name", "\nexif", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picturefile::detail::rawProfileBytes(c.text).toHex().toStdString(),
                  c.expected.toHex().toStdString());
    }
}

} // namespace
