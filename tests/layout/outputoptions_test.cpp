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
TEST_F(OutputOptionsTest, StoredColourRoundTrip) {
    const QColor orange(0xFF, 0x99, 0x00);
    EXPECT_EQ(ValueFromColor(orange), 0x0099FF);
    EXPECT_EQ(ColorFromValue(0x0099FF), orange);

    TOutputSettings output;
    TImageOptionsForm form(output);
    form.show();
    form.SelectSwatch(17); // the orange swatch
    EXPECT_EQ(clickOkAnsweringMessages(Child<QPushButton>(form, "okButton")), QString());
    EXPECT_EQ(stored("OutImageColor"), 0x0099FF);
    EXPECT_EQ(ColorFromValue(ReadOutputSettings(TSettingsStore()).OutImageColor), orange);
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

TEST_F(OutputOptionsTest, ImageDialogRefusesZeroAndStaysOpen) {
    TOutputSettings output;
    TImageOptionsForm form(output);
    form.show();
    Child<QLineEdit>(form, "widthEdit")->setText(QStringLiteral("300"));
    Child<QLineEdit>(form, "heightEdit")->setText(QStringLiteral("0"));
    EXPECT_EQ(clickOkAnsweringMessages(Child<QPushButton>(form, "okButton")),
              QStringLiteral("Zero values not allowed!"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(output, TOutputSettings{});
    EXPECT_EQ(stored("OutImageWidth"), -12345);

    Child<QLineEdit>(form, "heightEdit")->setText(QStringLiteral("400"));
    Child<QLineEdit>(form, "resolutionEdit")->setText(QStringLiteral("20"));
    EXPECT_EQ(clickOkAnsweringMessages(Child<QPushButton>(form, "okButton")), QString());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(output.OutImageWidth, 500);
    EXPECT_EQ(output.OutImageHeight, 500);
    EXPECT_EQ(output.OutImageDpi, 50);
    EXPECT_EQ(stored("OutImageWidth"), 500);
    EXPECT_EQ(stored("OutImageHeight"), 500);
    EXPECT_EQ(stored("OutImageDpi"), 50);
    EXPECT_EQ(stored("OutImageColor"), 0xFFFFFF);
}

// What was typed or picked before Cancel must not come back at the next showing.
TEST_F(OutputOptionsTest, ImageDialogShowsTheValuesInForceAtEveryShowing) {
    TOutputSettings output;
    TImageOptionsForm form(output);
    form.show();
    EXPECT_EQ(Child<QLineEdit>(form, "widthEdit")->text(), QStringLiteral("768"));
    EXPECT_EQ(Child<QLineEdit>(form, "heightEdit")->text(), QStringLiteral("1024"));
    EXPECT_EQ(Child<QLineEdit>(form, "resolutionEdit")->text(), QStringLiteral("96"));
    Child<QLineEdit>(form, "widthEdit")->setText(QStringLiteral("1234"));
    form.SelectSwatch(0);
    Child<QPushButton>(form, "cancelButton")->click();
    EXPECT_EQ(output, TOutputSettings{});

    form.show();
    EXPECT_EQ(Child<QLineEdit>(form, "widthEdit")->text(), QStringLiteral("768"));
    EXPECT_EQ(form.SelectedColor(), 0xFFFFFF);
    Child<QPushButton>(form, "okButton")->click();
    EXPECT_EQ(output, TOutputSettings{});
}

// A stored 200 dpi is not offered; the dialog shows the 150 entry and OK stores 150.
TEST_F(OutputOptionsTest, PdfDialogMapsAnUnofferedResolutionTo150) {
    TOutputSettings output;
    output.PdfDpi = 200;
    TLayoutSettings layout;
    TPDFOptionsForm form(output, layout);
    form.show();
    EXPECT_EQ(Child<QComboBox>(form, "resolutionCombo")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>(form, "resolutionCombo")->currentText(),
              QStringLiteral("150 (Default)"));
    EXPECT_EQ(Child<QComboBox>(form, "paperSizeCombo")->count(), 11);
    EXPECT_EQ(Child<QComboBox>(form, "paperSizeCombo")->currentText(), QStringLiteral("A4"));
    Child<QPushButton>(form, "okButton")->click();
    EXPECT_EQ(output.PdfDpi, 150);
    EXPECT_EQ(stored("PdfDpi"), 150);
    EXPECT_EQ(stored("PDFSizeIndex"), 1);
}

// A paper chosen and then cancelled is gone at the next showing; OK then keeps A4.
TEST_F(OutputOptionsTest, PdfDialogForgetsACancelledChoice) {
    TOutputSettings output;
    TLayoutSettings layout;
    TPDFOptionsForm form(output, layout);
    form.show();
    Child<QComboBox>(form, "paperSizeCombo")->setCurrentIndex(0); // "Letter"
    Child<QComboBox>(form, "resolutionCombo")->setCurrentIndex(4);
    Child<QRadioButton>(form, "landscapeRadio")->setChecked(true);
    Child<QPushButton>(form, "cancelButton")->click();
    EXPECT_EQ(output, TOutputSettings{});
    EXPECT_FALSE(layout.Landscape);

    form.show();
    EXPECT_EQ(Child<QComboBox>(form, "paperSizeCombo")->currentText(), QStringLiteral("A4"));
    EXPECT_TRUE(Child<QRadioButton>(form, "portraitRadio")->isChecked());
    Child<QPushButton>(form, "okButton")->click();
    EXPECT_EQ(stored("PDFSizeIndex"), 1);
    EXPECT_EQ(stored("PdfDpi"), 150);
}

TEST_F(OutputOptionsTest, PdfDialogWritesPaperResolutionAndOrientation) {
    TOutputSettings output;
    TLayoutSettings layout;
    TPDFOptionsForm form(output, layout);
    form.show();
    Child<QComboBox>(form, "paperSizeCombo")->setCurrentIndex(2); // "A3"
    Child<QComboBox>(form, "resolutionCombo")->setCurrentIndex(3);
    Child<QRadioButton>(form, "landscapeRadio")->setChecked(true);
    Child<QPushButton>(form, "okButton")->click();
    EXPECT_EQ(output.PDFSizeIndex, 2);
    EXPECT_EQ(output.PdfDpi, 600);
    EXPECT_TRUE(layout.Landscape);
    EXPECT_EQ(stored("PDFSizeIndex"), 2);
    EXPECT_EQ(stored("PdfDpi"), 600);
    // The orientation travels with the layout settings, not with the output values.
    EXPECT_FALSE(
        TSettingsStore().ValueExists(QStringLiteral("Layout"), QStringLiteral("Landscape")));
    form.show();
    EXPECT_TRUE(Child<QRadioButton>(form, "landscapeRadio")->isChecked());
    EXPECT_EQ(Child<QComboBox>(form, "paperSizeCombo")->currentText(), QStringLiteral("A3"));
}

} // namespace
