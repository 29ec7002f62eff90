#include "engine/colorvalue.h"
#include "layout/imageoptions.h"
#include "layout/outputsettingsio.h"
#include "layout/pdfoptions.h"
#include "layout/widgetlookup.h"
#include "platform/settingsstore.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Points the settings store at a temporary home, so that no test touches the user's own.
class OutputOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = qgetenv("XDG_CONFIG_HOME");
        wasSet_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
        ASSERT_TRUE(TSettingsStore::StorePath().startsWith(home_.path()));
    }
    void TearDown() override {
        if (wasSet_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    static void store(const char* name, int32_t value) {
        TSettingsStore s;
        s.WriteInteger(QStringLiteral("Layout"), QString::fromLatin1(name), value);
    }
    static int32_t stored(const char* name) {
        return TSettingsStore().ReadInteger(QStringLiteral("Layout"), QString::fromLatin1(name),
                                            -12345);
    }

    // Clicks OK while answering the message box that it may raise; returns the box's text.
    static QString clickOkAnsweringMessages(QPushButton* ok) {
        QString message;
        // Owned here, so that a box that never comes leaves no answer pending for later.
        QTimer answer;
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&message] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        answer.start(0);
        ok->click();
        return message;
    }

    TempFolder home_;
    QByteArray saved_;
    bool wasSet_ = false;
};

TEST_F(OutputOptionsTest, FirstUseReadsTheDefaults) {
    EXPECT_EQ(ReadOutputSettings(TSettingsStore()), TOutputSettings{});
    const TOutputSettings d;
    EXPECT_EQ(d.PDFSizeIndex, 1);
    EXPECT_EQ(d.PdfDpi, 150);
    EXPECT_EQ(d.OutImageWidth, 768);
    EXPECT_EQ(d.OutImageHeight, 1024);
    EXPECT_EQ(d.OutImageDpi, 96);
    EXPECT_EQ(d.OutImageColor, 0xFFFFFF);
}

// Values from a damaged or hand-edited store are brought into range when read, so that no
// output indexes past the page-size table or allocates from a negative size.
TEST_F(OutputOptionsTest, StoredValuesOutOfRangeAreBroughtIntoRange) {
    struct Case {
        const char* name;
        int32_t storedValue;
        int32_t read;
    };
    const Case cases[] = {
        {"PDFSizeIndex", 11, 1},
        {"PDFSizeIndex", -1, 1},
        {"PDFSizeIndex", 10, 10},
        {"PdfDpi", 200, 150},
        {"PdfDpi", 0, 150},
        {"PdfDpi", 1200, 1200},
        {"OutImageWidth", 0, 500},
        {"OutImageWidth", -20, 500},
        {"OutImageWidth", 1000000, 99999},
        {"OutImageHeight", 499, 500},
        {"OutImageDpi", 0, 50},
        {"OutImageDpi", 5000, 1200},
        {"OutImageColor", -1, 0xFFFFFF},
        {"OutImageColor", 0x123456, 0x123456},
    };
    for (const Case& c : cases) {
        store(c.name, c.storedValue);
        const TOutputSettings s = ReadOutputSettings(TSettingsStore());
        const int32_t read = QByteArray(c.name) == "PDFSizeIndex"     ? s.PDFSizeIndex
                             : QByteArray(c.name) == "PdfDpi"         ? s.PdfDpi
                             : QByteArray(c.name) == "OutImageWidth"  ? s.OutImageWidth
                             : QByteArray(c.name) == "OutImageHeight" ? s.OutImageHeight
                             : QByteArray(c.name) == "OutImageDpi"    ? s.OutImageDpi
                                                                      : s.OutImageColor;
        EXPECT_EQ(read, c.read) << c.name << " stored as " << c.storedValue;
    }
}

// The colour is stored with red in the low byte; a swapped byte order would turn a chosen
// orange background blue after the next start.
TEST(StoredColour, RedIsInTheLowByte) {
    const QColor orange(0xFF, 0x99, 0x00);
    EXPECT_EQ(ValueFromColor(orange), 0x0099FF);
    EXPECT_EQ(ColorFromValue(0x0099FF), orange);
}

TEST(ImageOptionsSwatches, BlackFirstWhiteLast) {
    EXPECT_EQ(TImageOptionsForm::Swatches.front(), 0x000000);
    EXPECT_EQ(TImageOptionsForm::Swatches.back(), 0xFFFFFF);
}

TEST(ImageOptionsInput, ValidationTable) {
    TOutputSettings current;
    current.OutImageWidth = 800;
    current.OutImageHeight = 900;
    current.OutImageDpi = 120;
    struct Case {
        const char *width, *height, *dpi;
        bool refused;
        int32_t w, h, d;
    };
    const Case cases[] = {
        {"300", "0", "96", true, 0, 0, 0},         // zero height refused
        {"0", "600", "96", true, 0, 0, 0},         // zero width refused
        {"600", "600", "0", true, 0, 0, 0},        // zero resolution refused
        {"600", "600", "00", true, 0, 0, 0},       // still zero
        {"300", "400", "20", false, 500, 500, 50}, // raised to the least values
        {"2000", "3000", "4000", false, 2000, 3000, 1200},
        {"", "1500", "300", false, 800, 1500, 300}, // emptied edit keeps the width
        {"abc", "x1", "", false, 800, 900, 120},    // not numbers: current values
        {"99999", "500", "1200", false, 99999, 500, 1200},
        {"-5", "700", "-3", false, 500, 700, 50},
    };
    for (const Case& c : cases) {
        const auto result = ImageOptionsFromInput(current, QString::fromLatin1(c.width),
                                                  QString::fromLatin1(c.height),
                                                  QString::fromLatin1(c.dpi), 0x112233);
        SCOPED_TRACE(std::string(c.width) + " x " + c.height + " at " + c.dpi);
        ASSERT_EQ(!result.has_value(), c.refused);
        if (!result)
            continue;
        EXPECT_EQ(result->OutImageWidth, c.w);
        EXPECT_EQ(result->OutImageHeight, c.h);
        EXPECT_EQ(result->OutImageDpi, c.d);
        EXPECT_EQ(result->OutImageColor, 0x112233);
    }
}

// What the user leaves in the image settings dialog before pressing a button.
struct ImageDialogUse {
    const char* width = nullptr; // typed; nullptr: left as shown
    const char* height = nullptr;
    const char* resolution = nullptr;
    int swatch = -1; // picked, 0 to 39; -1: none
    bool ok = true;  // OK, else Cancel
};

// The image settings dialog as the user meets it, from the values in force at the first use:
// what is typed or picked and confirmed or cancelled, the message that answers OK, whether the
// dialog stays open, and then the values in force, stored, and shown at the next opening.
TEST_F(OutputOptionsTest, ImageDialogTakesWhatWasConfirmedAndNothingElse) {
    // What the dialog shows when it opens, and what the store holds (-12345: nothing).
    struct Shown {
        const char *width, *height, *resolution, *colour;
    };
    struct Stored {
        int32_t width, height, resolution, colour;
    };
    const Shown firstUse{"768", "1024", "96", "#ffffff"};
    const Stored nothing{-12345, -12345, -12345, -12345};
    const struct {
        const char* what;
        ImageDialogUse use;
        const char* message; // "": none
        bool staysOpen;
        Shown next; // at the next opening
        Stored stored;
    } cases[] = {
        {"a height of 0 is refused",
         {"300", "0"},
         "Zero values not allowed!",
         true,
         firstUse,
         nothing},
        {"too small, raised to the least values",
         {"300", "400", "20"},
         "",
         false,
         {"500", "500", "50", "#ffffff"},
         {500, 500, 50, 0xFFFFFF}},
        {"typed and picked, then cancelled",
         {"1234", nullptr, nullptr, 0, false},
         "",
         false,
         firstUse,
         nothing},
        // Stored with red in the low byte: a swapped order would turn it blue at the next
        // start.
        {"the orange swatch",
         {nullptr, nullptr, nullptr, 17},
         "",
         false,
         {"768", "1024", "96", "#ff9900"},
         {768, 1024, 96, 0x0099FF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(TSettingsStore::StorePath());
        TOutputSettings output;
        TImageOptionsForm form(output);
        form.show();
        if (c.use.width)
            Child<QLineEdit>(form, "widthEdit")->setText(QString::fromLatin1(c.use.width));
        if (c.use.height)
            Child<QLineEdit>(form, "heightEdit")->setText(QString::fromLatin1(c.use.height));
        if (c.use.resolution)
            Child<QLineEdit>(form, "resolutionEdit")
                ->setText(QString::fromLatin1(c.use.resolution));
        if (c.use.swatch >= 0)
            form.SelectSwatch(c.use.swatch);
        const QString message = clickOkAnsweringMessages(
            Child<QPushButton>(form, c.use.ok ? "okButton" : "cancelButton"));
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(form.isVisible(), c.staysOpen);
        EXPECT_EQ(stored("OutImageWidth"), c.stored.width);
        EXPECT_EQ(stored("OutImageHeight"), c.stored.height);
        EXPECT_EQ(stored("OutImageDpi"), c.stored.resolution);
        EXPECT_EQ(stored("OutImageColor"), c.stored.colour);
        // What is in force is what the dialog shows when it opens again.
        form.hide();
        form.show();
        EXPECT_EQ(Child<QLineEdit>(form, "widthEdit")->text(), QLatin1String(c.next.width));
        EXPECT_EQ(Child<QLineEdit>(form, "heightEdit")->text(), QLatin1String(c.next.height));
        EXPECT_EQ(Child<QLineEdit>(form, "resolutionEdit")->text(),
                  QLatin1String(c.next.resolution));
        EXPECT_EQ(ColorFromValue(form.SelectedColor()).name(), QLatin1String(c.next.colour));
        EXPECT_EQ(ColorFromValue(output.OutImageColor).name(), QLatin1String(c.next.colour));
    }
}

// What the user leaves in the PDF settings dialog before pressing a button.
struct PdfDialogUse {
    const char* paper = nullptr; // picked from its list; nullptr: left as shown
    const char* resolution = nullptr;
    bool landscape = false; // "Horizontal" picked
    bool ok = true;         // OK, else Cancel
};

// The PDF settings dialog as the user meets it: what it shows on opening from the values in
// force, and after what the user picks there and confirms or cancels, what it shows at the
// next opening and what is stored. Papers and resolutions are named as their lists show them.
TEST_F(OutputOptionsTest, PdfDialogShowsWhatIsInForceAndKeepsWhatWasConfirmed) {
    const struct {
        const char* what;
        int32_t pdfDpi; // in force at the opening (the paper is A4, upright)
        const char* shownResolution;
        PdfDialogUse use;
        const char* paperAfter; // shown at the next opening
        const char* resolutionAfter;
        bool landscapeAfter;
        int32_t storedPaper; // its row in the list from 0; -12345: nothing stored
        int32_t storedResolution;
    } cases[] = {
        {"a stored 200 dpi is not offered: 150 is shown and kept",
         200,
         "150 (Default)",
         {},
         "A4",
         "150 (Default)",
         false,
         1,
         150},
        {"paper, resolution and orientation picked and confirmed",
         150,
         "150 (Default)",
         {"A3", "600", true},
         "A3",
         "600",
         true,
         2,
         600},
        {"picked, then cancelled",
         150,
         "150 (Default)",
         {"Letter", "1200", true, false},
         "A4",
         "150 (Default)",
         false,
         -12345,
         -12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(TSettingsStore::StorePath());
        TOutputSettings output;
        output.PdfDpi = c.pdfDpi;
        TLayoutSettings layout;
        TPDFOptionsForm form(output, layout);
        form.show();
        auto* papers = Child<QComboBox>(form, "paperSizeCombo");
        auto* resolutions = Child<QComboBox>(form, "resolutionCombo");
        EXPECT_EQ(papers->currentText(), QStringLiteral("A4"));
        EXPECT_EQ(resolutions->currentText(), QLatin1String(c.shownResolution));
        EXPECT_TRUE(Child<QRadioButton>(form, "portraitRadio")->isChecked());
        if (c.use.paper)
            papers->setCurrentIndex(papers->findText(QLatin1String(c.use.paper)));
        if (c.use.resolution)
            resolutions->setCurrentIndex(resolutions->findText(QLatin1String(c.use.resolution)));
        if (c.use.landscape)
            Child<QRadioButton>(form, "landscapeRadio")->setChecked(true);
        Child<QPushButton>(form, c.use.ok ? "okButton" : "cancelButton")->click();

        EXPECT_EQ(stored("PDFSizeIndex"), c.storedPaper);
        EXPECT_EQ(stored("PdfDpi"), c.storedResolution);
        // The orientation travels with the layout settings, not with the output values.
        EXPECT_FALSE(
            TSettingsStore().ValueExists(QStringLiteral("Layout"), QStringLiteral("Landscape")));
        EXPECT_EQ(layout.Landscape, c.landscapeAfter);
        form.show();
        EXPECT_EQ(papers->currentText(), QLatin1String(c.paperAfter));
        EXPECT_EQ(resolutions->currentText(), QLatin1String(c.resolutionAfter));
        EXPECT_EQ(Child<QRadioButton>(form, "landscapeRadio")->isChecked(), c.landscapeAfter);
    }
}

} // namespace
