#include "platform/filenames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNames, ExtensionIsTakenFromTheFileNameAlone) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/photos/Holiday.2008.JPG", ".JPG"},
        {"plain.png", ".png"},
        {"/home/ann/.profile", ".profile"},
        {"/photos/trailing.", "."},
        {"/photos/readme", ""},
        {"/photos.2008/readme", ""}, // a dot in a folder's name is no extension
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(FileExtension(path), QString::fromUtf8(c.extension)) << c.path;
        EXPECT_EQ(LowerExtension(path), QString::fromUtf8(c.extension).toLower()) << c.path;
    }
}

} // namespace
