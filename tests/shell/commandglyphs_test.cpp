#include "shell/commandglyphs.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

// Each command's own drawing is a picture of its own: no two commands look alike, and none
// is empty, whatever icon theme the desktop has.
TEST(Glyph, EveryCommandHasADistinctPicture) {
    QSet<QByteArray> seen;
    for (int g = int(TGlyph::List); g <= int(TGlyph::UnmarkSelected); ++g) {
        const QImage drawn = DrawnGlyph(TGlyph(g)).pixmap(32, 32).toImage();
        ASSERT_FALSE(drawn.isNull()) << g;
        const QByteArray bytes(reinterpret_cast<const char*>(drawn.constBits()),
                               drawn.sizeInBytes());
        EXPECT_FALSE(seen.contains(bytes)) << "glyph " << g << " looks like another";
        seen.insert(bytes);
        EXPECT_FALSE(Glyph(TGlyph(g)).isNull()) << g;
    }
}
