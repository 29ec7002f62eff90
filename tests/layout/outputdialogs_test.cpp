#include "engine/layoutstate.h"
#include "layout/outputdialogs.h"
#include "layout/printdialogparts.h"
#include "layout/progress.h"
#include "openedfiles.h"
#include "platform/picturefile.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Answers the next modal dialog of type D with the given action, once it is shown.
template <typename D> class Answer {
public:
    explicit Answer(std::function<void(D*)> act) {
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                timer_.stop();
                Seen = true;
                act(dialog);
            }
        });
        timer_.start(10);
    }
    bool Seen = false;

private:
    QTimer timer_;
};

class OutputDialogsTest : public testing::Test {
protected:
    // Records what the outputs asked of the window.
    class Hooks : public TOutputHooks {
    public:
        explicit Hooks(OutputDialogsTest& test) : test_(test) {}
        void SetBusy(bool busy) override { test_.busyCalls_ << busy; }
        void PageChanged() override { ++test_.pageChanges_; }
        void CancelCustomSpacing() override { ++test_.cancelled_; }

    private:
        OutputDialogsTest& test_;
    };

    void SetUp() override {
        layout_ = DefaultLayoutSettings();
        layout_.Columns = layout_.Rows = 1;
        for (int i = 0; i < 3; ++i) {
            QImage image(160, 120, QImage::Format_RGB888);
            image.fill(QColor::fromHsv(i * 100, 200, 200));
            const QString path = folder_.file(QStringLiteral("p%1.png").arg(i));
            image.save(path);
            TPictureRec rec;
            InitPictureRec(rec, path);
            pictures_ << rec;
        }
    }

    // The list paginated as the layout window paginates it before an output starts.
    TOutputSource source(int currentPage) {
        paged_ = TLayoutState(layout_);
        paged_.Paginate(pictures_);
        return TOutputSource{pictures_, layout_,        paged_.PageGrid, paged_.LastPage,
                             output_,   folder_.path(), currentPage};
    }

    TempFolder folder_;
    TPictureList pictures_;
    TLayoutSettings layout_;
    TLayoutState paged_;
    TOutputSettings output_;
    Hooks hooks_{*this};
    QList<bool> busyCalls_;
    int cancelled_ = 0;
    int pageChanges_ = 0;
    TProgressForm progress_;
    OpenedFiles opened_;
};

// The print dialog's choice of pages on a layout of 5 pages with page 3 on view: the page
// indexes printed in their order, or the message that refuses the choice, and the note of
// pages left out; the expected values as a user reads the dialog.
TEST(PagesToPrint, DialogChoicesMapToPageIndexes) {
    using TSet = TPageChoice::TSet;
    struct Case {
        const char* what;
        TPageChoice choice;
        QList<int> pages;
        const char* refusal; // "": printed
        const char* leftOut; // "": nothing left out
    };
    const auto typed = [](const char* text, TSet set = TSet::All, bool reverse = false) {
        TPageChoice choice;
        choice.Range = QPrinter::PageRange;
        choice.Typed = QString::fromLatin1(text);
        choice.Set = set;
        choice.Reverse = reverse;
        return choice;
    };
    const auto copies = [](int count, bool collate, bool reverse = false) {
        TPageChoice choice;
        choice.Copies = count;
        choice.Collate = collate;
        choice.Reverse = reverse;
        return choice;
    };
    TPageChoice onView;
    onView.Range = QPrinter::CurrentPage;
    TPageChoice selection;
    selection.Range = QPrinter::Selection;
    TPageChoice everyOdd;
    everyOdd.Set = TSet::Odd;
    const Case cases[] = {
        {"all pages", TPageChoice{}, {0, 1, 2, 3, 4}, "", ""},
        {"the page on view", onView, {2}, "", ""},
        {"selection: the page on view", selection, {2}, "", ""},
        {"2", typed("2"), {1}, "", ""},
        {"2-3", typed("2-3"), {1, 2}, "", ""},
        {"1,3", typed("1,3"), {0, 2}, "", ""},
        {"3-3,1 in order, once each", typed("3-3,1"), {0, 2}, "", ""},
        {"spaces around the parts", typed(" 1 - 2 , 4 "), {0, 1, 3}, "", ""},
        {"3- to the last page", typed("3-"), {2, 3, 4}, "", ""},
        {"-2 from the first page", typed("-2"), {0, 1}, "", ""},
        {"0", typed("0"), {}, "The pages \"0\" cannot be read", ""},
        {"2-1 backwards", typed("2-1"), {}, "The pages \"2-1\" cannot be read", ""},
        {"abc", typed("abc"), {}, "The pages \"abc\" cannot be read", ""},
        {"nothing typed", typed(""), {}, "The pages \"\" cannot be read", ""},
        {"a lone dash", typed("-"), {}, "The pages \"-\" cannot be read", ""},
        {"1 2 without a comma", typed("1 2"), {}, "The pages \"1 2\" cannot be read", ""},
        {"an empty part", typed("1,,2"), {}, "The pages \"1,,2\" cannot be read", ""},
        {"7-9 past the last page", typed("7-9"), {}, "\"7-9\" names no page of the layout", ""},
        {"a number beyond any int",
         typed("99999999999"),
         {},
         "\"99999999999\" names no page of the layout",
         ""},
        {"2-9 partly past the last page",
         typed("2-9"),
         {1, 2, 3, 4},
         "",
         "Pages 6-9 are past the end of the layout and were left out."},
        {"2-6, one page past the last",
         typed("2-6"),
         {1, 2, 3, 4},
         "",
         "Page 6 is past the end of the layout and was left out."},
        {"4,7,8-9,12",
         typed("4,7,8-9,12"),
         {3},
         "",
         "Pages 7-9, 12 are past the end of the layout and were left out."},
        {"odd pages of 2-4", typed("2-4", TSet::Odd), {2}, "", ""},
        {"even pages of 1-4", typed("1-4", TSet::Even), {1, 3}, "", ""},
        {"odd pages of all", everyOdd, {0, 2, 4}, "", ""},
        {"even pages of 3",
         typed("3", TSet::Even),
         {},
         "No even page is among the pages chosen",
         ""},
        {"2-4 reversed", typed("2-4", TSet::All, true), {3, 2, 1}, "", ""},
        {"odd pages reversed", typed("1-5", TSet::Odd, true), {4, 2, 0}, "", ""},
        {"two copies collated", copies(2, true), {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, "", ""},
        {"two copies not collated", copies(2, false), {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, "", ""},
        {"two copies collated, reversed",
         copies(2, true, true),
         {4, 3, 2, 1, 0, 4, 3, 2, 1, 0},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TChosenPages chosen = PagesToPrint(c.choice, 2, 4);
        EXPECT_EQ(chosen.Pages, c.pages);
        if (*c.refusal)
            EXPECT_TRUE(chosen.Refusal.startsWith(QString::fromLatin1(c.refusal)))
                << chosen.Refusal.toStdString();
        else
            EXPECT_EQ(chosen.Refusal, QString());
        if (*c.leftOut)
            EXPECT_TRUE(chosen.LeftOut.startsWith(QString::fromLatin1(c.leftOut)))
                << chosen.LeftOut.toStdString();
        else
            EXPECT_EQ(chosen.LeftOut, QString());
    }
    // The message names the pages there are.
    EXPECT_TRUE(PagesToPrint(typed("7-9"), 0, 3)
                    .Refusal.endsWith(QStringLiteral("The layout has pages 1 to 4.")));
    EXPECT_TRUE(PagesToPrint(typed("abc"), 0, 0)
                    .Refusal.endsWith(QStringLiteral("The layout has one page.")));
}

// A dialog without the widgets of Qt's own print dialogs (another Qt version may name or build
// them otherwise): nothing is found, nothing breaks, and the pages are read as Qt reads them.
TEST(PrintDialogParts, ADialogWithoutQtsWidgetsLeavesQtsOwnReading) {
    QDialog dialog;
    new QComboBox(&dialog);
    new QLineEdit(&dialog);
    EXPECT_EQ(TypedPages(dialog), std::nullopt);
    EXPECT_EQ(ChosenPageSet(dialog), std::nullopt);
    EXPECT_EQ(QueueShown(dialog), std::nullopt);
    EXPECT_FALSE(OffersChoices(dialog));
    ShowChoices(dialog, {QStringLiteral("number-up"), QStringLiteral("2"),
                         QStringLiteral("job-priority"), QStringLiteral("70")});

    QPrinter printer;
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
    printer.setPageOrder(QPrinter::LastPageFirst);
    const TPageChoice choice = ReadPageChoice(dialog, printer);
    EXPECT_EQ(choice.Range, QPrinter::PageRange);
    EXPECT_EQ(choice.Typed, QStringLiteral("2-3"));
    EXPECT_EQ(choice.Set, TPageChoice::TSet::All);
    EXPECT_TRUE(choice.Reverse);
}

TEST(ProposedImageName, CountThenPageNumber) {
    EXPECT_EQ(ProposedImageName(2, 1), QStringLiteral("index(3-2)"));
    EXPECT_EQ(ProposedImageName(0, 0), QStringLiteral("index(1-1)"));
    EXPECT_EQ(ProposedImageName(11, 9), QStringLiteral("index(12-10)"));
}

TEST_F(OutputDialogsTest, SavePdfProposesAlbumWritesOpensAndKeepsTheName) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (Debian package poppler-utils) is not installed";
    QString lastName;
    const QString file = folder_.file(QStringLiteral("mine.pdf"));
    QString proposed;
    Answer<QFileDialog> answer([&](QFileDialog* d) {
        proposed = d->selectedFiles().value(0);
        // Typed, as selectFile leaves a name box that has the focus alone.
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
        QMetaObject::invokeMethod(d, "accept");
    });
    SavePdfWithDialog(nullptr, lastName, source(0), progress_, hooks_);
    ASSERT_TRUE(answer.Seen);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/album.pdf"))) << proposed.toStdString();
    EXPECT_EQ(lastName, file);
    EXPECT_EQ(busyCalls_, (QList<bool>{true, false}));
    EXPECT_EQ(opened_.Urls, QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_FALSE(progress_.isVisible());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << text.toStdString();
}

TEST_F(OutputDialogsTest, SaveImageProposesIndexNameAndSavesThePageOnView) {
    output_.OutImageWidth = 500;
    output_.OutImageHeight = 700;
    QString proposed;
    QString chosen;
    Answer<QFileDialog> answer([&](QFileDialog* d) {
        proposed = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        // The user picks the PNG type and keeps the proposed name without an extension.
        auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types->setCurrentIndex(4);
        emit types->activated(4);
        emit types->textActivated(types->currentText());
        chosen = folder_.file(proposed);
        d->selectFile(chosen);
        QMetaObject::invokeMethod(d, "accept");
    });
    QString lastName;
    SaveImageWithDialog(nullptr, lastName, source(1), progress_, hooks_);
    ASSERT_TRUE(answer.Seen);
    EXPECT_EQ(proposed, QStringLiteral("index(3-2)"));
    // No extension typed: the chosen type's is added.
    const picturefile::PictureInfo info =
        picturefile::ProbePicture(chosen + QStringLiteral(".png"));
    EXPECT_EQ(info.format, QStringLiteral("png"));
    EXPECT_EQ(QSize(info.width, info.height), QSize(500, 700));
    EXPECT_EQ(busyCalls_, (QList<bool>{true, false}));
    EXPECT_TRUE(opened_.Urls.isEmpty());
}

// A picture on the page on view that cannot be read: the warning is shown, and the page
// drawn only in part is never offered for saving, so no older file can be replaced by it.
TEST_F(OutputDialogsTest, SaveImageOfAFailedPageShowsTheWarningAndSavesNothing) {
    pictures_[1].FileName = folder_.write(QStringLiteral("damaged.png"), "not a picture at all");
    QString warning;
    Answer<QMessageBox> box([&](QMessageBox* b) {
        warning = b->text();
        b->accept();
    });
    Answer<QFileDialog> save([](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject"); });
    QString lastName;
    SaveImageWithDialog(nullptr, lastName, source(1), progress_, hooks_);
    EXPECT_TRUE(box.Seen);
    EXPECT_EQ(warning, QStringLiteral("An error occured on page 2.\nProcess aborted."));
    QApplication::processEvents();
    EXPECT_FALSE(save.Seen);
    EXPECT_EQ(busyCalls_, (QList<bool>{true, false}));
}

} // namespace

namespace {

// A printer that writes a file, holding the page.
TPrinterPage FilePrinterPage(QPrinter& printer, QPageSize::PageSizeId paper,
                             QPageLayout::Orientation orientation) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    TPrinterPage page;
    page.Layout =
        QPageLayout(QPageSize(paper), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    page.Resolution = 300;
    PutPage(printer, page);
    page.Layout = printer.pageLayout();
    return page;
}

} // namespace

// What a confirmed dialog leaves in the printer: its own paper (the queue's default it opened
// on) is no choice, a paper picked from its list is, and so is the orientation it holds.
TEST(PageAfterDialog, OnlyAPickedPaperChangesThePaper) {
    const struct {
        const char* what;
        QPageSize::PageSizeId held; // what the dialog left in the printer
        QPageLayout::Orientation turned;
        std::optional<QPageSize::PageSizeId> picked;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {"opened on the queue's A4", QPageSize::A4, QPageLayout::Portrait, std::nullopt,
         QPageSize::Letter, QPageLayout::Portrait},
        {"Legal picked", QPageSize::A4, QPageLayout::Portrait, QPageSize::Legal, QPageSize::Legal,
         QPageLayout::Portrait},
        {"turned to landscape", QPageSize::A4, QPageLayout::Landscape, std::nullopt,
         QPageSize::Letter, QPageLayout::Landscape},
        {"A5 picked and turned", QPageSize::Letter, QPageLayout::Landscape, QPageSize::A5,
         QPageSize::A5, QPageLayout::Landscape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPrinter printer(QPrinter::HighResolution);
        const TPrinterPage before =
            FilePrinterPage(printer, QPageSize::Letter, QPageLayout::Portrait);
        printer.setPageSize(QPageSize(c.held));
        printer.setPageOrientation(c.turned);
        std::optional<QPageSize> picked;
        if (c.picked)
            picked = QPageSize(*c.picked);
        const TPrinterPage after = PageAfterDialog(printer, before, TDialogPicks{picked});
        EXPECT_EQ(after.Layout.pageSize().id(), c.paper);
        EXPECT_EQ(after.Layout.orientation(), c.orientation);
        EXPECT_EQ(after.Resolution, 300);
        // The printer holds the page for the job.
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.paper);
        EXPECT_EQ(ReadPrinterPage(printer), TargetOf(after));
    }
}

// Another paper picked in the print dialog while custom spacing is on: custom spacing is
// cancelled and nothing is printed, but the window takes the page; the same paper prints.
TEST_F(OutputDialogsTest, PaperPickedInThePrintDialogCancelsCustomSpacing) {
    layout_.CustomSpacing = true;
    const QString file = folder_.file(QStringLiteral("printed.pdf"));
    for (const QPageSize::PageSizeId picked : {QPageSize::Legal, QPageSize::Letter}) {
        QPrinter printer(QPrinter::HighResolution);
        TPrinterPage page = FilePrinterPage(printer, QPageSize::Letter, QPageLayout::Portrait);
        printer.setOutputFileName(file);
        const TOutputJob job(source(0));
        const TOutputResult result = PrintChosen(
            printer, page, job, TPageChoice{}, TDialogPicks{QPageSize(picked)}, progress_, hooks_);
        EXPECT_EQ(page.Layout.pageSize().id(), picked);
        if (picked == QPageSize::Legal) {
            EXPECT_EQ(cancelled_, 1);
            EXPECT_EQ(pageChanges_, 1);
            EXPECT_EQ(result.PagesDone, 0);
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(cancelled_, 1);
            EXPECT_EQ(pageChanges_, 1);
            EXPECT_EQ(result.Status, TOutputStatus::Done) << result.Message.toStdString();
            EXPECT_EQ(result.PagesDone, 3);
            EXPECT_TRUE(QFileInfo::exists(file));
        }
    }
}

namespace {

QComboBox* PaperList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    for (const QPageSize::PageSizeId id : {QPageSize::Letter, QPageSize::A4, QPageSize::Legal})
        list->addItem(QPageSize::name(id), QVariant::fromValue(QPageSize(id)));
    return list;
}

} // namespace

// Every paper list of a dialog opens on the printer page's paper, in the dialog itself and in a
// properties dialog it opens later. Only a paper the user picks from a list counts; a list
// set up by the dialog, or one whose dialog went away (a properties dialog cancelled and
// discarded), picks nothing.
TEST(PaperPicks, OnlyTheUsersPickFromAListStillThereCounts) {
    QDialog dialog;
    QComboBox* own = PaperList(&dialog);
    TPrinterPage page;
    page.Layout = QPageLayout(QPageSize(QPageSize::Legal), QPageLayout::Portrait, QMarginsF());
    const TDialogWatch watch(dialog, page);
    // The list shows the paper given, which is no pick.
    EXPECT_EQ(own->currentIndex(), 2);
    EXPECT_EQ(watch.Picks().Paper, std::nullopt);
    own->setCurrentIndex(1);
    emit own->activated(1);
    ASSERT_TRUE(watch.Picks().Paper);
    EXPECT_EQ(watch.Picks().Paper->id(), QPageSize::A4);

    auto* properties = new QDialog(&dialog);
    QComboBox* inner = PaperList(properties);
    properties->show();
    EXPECT_EQ(inner->currentIndex(), 2);
    EXPECT_EQ(watch.Picks().Paper->id(), QPageSize::A4);
    inner->setCurrentIndex(2);
    emit inner->activated(2);
    ASSERT_TRUE(watch.Picks().Paper);
    EXPECT_EQ(watch.Picks().Paper->id(), QPageSize::Legal);
    properties->hide();
    delete properties;
    EXPECT_EQ(watch.Picks().Paper, std::nullopt);
}
