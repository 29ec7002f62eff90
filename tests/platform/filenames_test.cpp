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

// A name that holds a line break or a tab stays on its line where it is shown; every other
// character, accents and symbols included, stays as it is.
TEST(FileNames, ANameIsShownOnOneLine) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"new\nline.jpg", "new\xef\xbf\xbdline.jpg"},
        {"tab\there.png", "tab\xef\xbf\xbdhere.png"},
        {"cr\r.gif", "cr\xef\xbf\xbd.gif"},
        {"Strandk\xc3\xb6rbe am Abend \xe2\x80\x94 1.jpg",
         "Strandk\xc3\xb6rbe am Abend \xe2\x80\x94 1.jpg"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneLineName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

} // namespace
