/*
 * Checks that SetIniValue spells a value byte for byte as QSettings writes it, and that QSettings
 * reads that text back to the same value. A fixture gives every file written or read its own name
 * in a temporary folder, so QSettings never answers from a file it parsed earlier under that name.
 * The second test edits a hand-written file and checks that only the lines of the named key
 * change, while comments, blank lines and other sections stay as they were.
 */
#include "platform/initext.h"
#include "testsupport.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

class IniTextTest : public testing::Test {
protected:
    // QSettings keeps parsed files by name: every file read here gets a name of its own.
    QString freshName() { return folder_.file(QStringLiteral("s%1.ini").arg(++files_)); }

    // The QSettings object lives in its own scope so that its destructor writes the file before it
    // is read back. A file that cannot be opened gives a marker text, which fails the comparison
    // visibly instead of matching empty output.
    QByteArray writtenByQSettings(const QString& key, const QVariant& value) {
        const QString path = freshName();
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(key, value);
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not written>");
    }

    // A failed or short write returns a marker string, so the test fails on a mismatch rather than
    // on an invalid QVariant.
    QVariant readByQSettings(const QByteArray& text, const QString& key) {
        const QString path = freshName();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QStringLiteral("<not written>");
        // The file is closed before QSettings opens the same path.
        file.close();
        return QSettings(path, QSettings::IniFormat).value(key);
    }

    TempFolder folder_;
    // Counts upward, so names run s1.ini, s2.ini and so on.
    int files_ = 0;
};

// The store writes the file itself but QSettings reads it, and other tools may have
// written it with QSettings: a value must come out exactly as QSettings writes it.
TEST_F(IniTextTest, ValueIsSpelledAsQSettingsSpellsIt) {
    // Holds all 256 byte values, 0 to 255, so the binary block covers every byte the encoding must
    // handle.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    struct Case {
        const char* what;
        QString section;
        QString name;
        QVariant value;
    };
    const QString o = QStringLiteral("Options");
    for (const Case& c : std::initializer_list<Case>{
             {"plain text", o, QStringLiteral("Language"), QStringLiteral("de")},
             {"number as text", o, QStringLiteral("ThumbsWidth"), QStringLiteral("125")},
             {"marked text", o, QStringLiteral("Preset"), QStringLiteral("'2024")},
             {"empty text", o, QStringLiteral("Empty"), QString()},
             {"leading at sign", o, QStringLiteral("At"), QStringLiteral("@home")},
             {"list separators", o, QStringLiteral("List"), QStringLiteral("a, b; c=d")},
             {"outer spaces", o, QStringLiteral("Spaces"), QStringLiteral(" x ")},
             {"quotes and backslashes", o, QStringLiteral("Path"), QStringLiteral("C:\\a \"b\"")},
             {"line breaks and tabs", o, QStringLiteral("Lines"), QStringLiteral("a\nb\r\tc")},
             {"control character before a hex digit", o, QStringLiteral("Ctl"),
              QStringLiteral("\x01"
                             "a1")},
             {"NUL inside", o, QStringLiteral("Nul"),
              QString(QStringLiteral("a") + QChar(0) + "b")},
             {"other scripts", o, QStringLiteral("Folder"),
              QStringLiteral("/home/jörg/Bilder/日本/\U0001F600")},
             {"binary block", QStringLiteral("Restore"), QStringLiteral("LastFolder"), everyByte},
             {"key and section that need escapes", QStringLiteral("My Section"),
              QStringLiteral("Last Folder%"), QStringLiteral("v")},
         }) {
        SCOPED_TRACE(c.what);
        const QString key = c.section + u'/' + c.name;
        // Starting from empty text, SetIniValue must make the section header and the key line just
        // as QSettings does for a new file.
        const QByteArray ours = SetIniValue(QByteArray(), c.section, c.name, c.value);
        EXPECT_EQ(ours, writtenByQSettings(key, c.value));
        // The round trip must keep values such as the NUL inside text and the 256-byte block
        // intact.
        EXPECT_EQ(readByQSettings(ours, key), c.value);
    }
}

TEST_F(IniTextTest, EditTouchesOnlyTheLinesOfItsKey) {
    const QByteArray text = "; written by hand\n"
                            "[Options]\n"
                            "ThumbsWidth=125\n"
                            "Language=de ; a comment\n"
                            "\n"
                            "[Viewer]\n"
                            "Long=\"first \\\n"
                            "second\"\n"
                            "ThumbsWidth=7\n"
                            "\n"
                            "[Options]\n"
                            "ThumbsWidth=99\n";
    const QString o = QStringLiteral("Options");
    const QString v = QStringLiteral("Viewer");

    // The first ThumbsWidth under Options is replaced in place. The later duplicate in the second
    // [Options] section is dropped, leaving only its header. Viewer's ThumbsWidth=7 and the
    // comment after Language stay untouched.
    EXPECT_EQ(SetIniValue(text, o, QStringLiteral("ThumbsWidth"), QStringLiteral("200")),
              "; written by hand\n"
              "[Options]\n"
              "ThumbsWidth=200\n"
              "Language=de ; a comment\n"
              "\n"
              "[Viewer]\n"
              "Long=\"first \\\n"
              "second\"\n"
              "ThumbsWidth=7\n"
              "\n"
              "[Options]\n");

    const QByteArray added = SetIniValue(text, o, QStringLiteral("New"), QStringLiteral("x"));
    // The new key goes after the last line of the section's first occurrence, before the blank
    // line.
    EXPECT_EQ(added, QByteArray(text).replace("a comment\n", "a comment\nNew=x\n"));

    const QByteArray removed = SetIniValue(text, v, QStringLiteral("Long"), std::nullopt);
    // Both physical lines of the value joined by the backslash go together.
    EXPECT_EQ(removed, QByteArray(text).replace("Long=\"first \\\nsecond\"\n", ""));

    const QByteArray newSection = SetIniValue("[Options]\nA=1", QStringLiteral("Layout"),
                                              QStringLiteral("B"), QStringLiteral("2"));
    // Text without a final line break gets one, then a blank line and the new section.
    EXPECT_EQ(newSection, "[Options]\nA=1\n\n[Layout]\nB=2\n");
    EXPECT_EQ(readByQSettings(newSection, QStringLiteral("Options/A")), QStringLiteral("1"));
    EXPECT_EQ(readByQSettings(newSection, QStringLiteral("Layout/B")), QStringLiteral("2"));

    // Removing a key that is not there returns the text unchanged.
    EXPECT_EQ(SetIniValue(text, o, QStringLiteral("Missing"), std::nullopt), text);
}

} // namespace
