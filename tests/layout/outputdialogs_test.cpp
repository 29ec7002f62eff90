#include "engine/layoutstate.h"
#include "layout/outputdialogs.h"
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

TEST(PagesToPrint, DialogChoicesMapToPageIndexes) {
    QPageRanges twoToThree;
    twoToThree.addRange(2, 3);
    QPageRanges oneAndThree;
    oneAndThree.addPage(1);
    oneAndThree.addPage(3);
    QPageRanges beyond;
    beyond.addRange(4, 9);
    struct Case {
        const char* what;
        QPrinter::PrintRange range;
        QPageRanges ranges;
        QList<int> pages;
    };
    const Case cases[] = {
        {"all pages", QPrinter::AllPages, {}, {0, 1, 2, 3, 4}},
        {"the page on view", QPrinter::CurrentPage, {}, {2}},
        {"selection: the page on view", QPrinter::Selection, {}, {2}},
        {"pages 2 to 3 of 5", QPrinter::PageRange, twoToThree, {1, 2}},
        {"pages 1 and 3", QPrinter::PageRange, oneAndThree, {0, 2}},
        {"a range past the last page", QPrinter::PageRange, beyond, {3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PagesToPrint(c.range, c.ranges, 2, 4), c.pages) << c.what;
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
        const TPrinterPage after = PageAfterDialog(printer, before, picked);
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
        const TOutputResult result =
            PrintChosen(printer, page, job, QPageSize(picked), progress_, hooks_);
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
    const TPaperPicks picks(dialog, QPageSize(QPageSize::Legal));
    // The list shows the paper given, which is no pick.
    EXPECT_EQ(own->currentIndex(), 2);
    EXPECT_EQ(picks.Picked(), std::nullopt);
    own->setCurrentIndex(1);
    emit own->activated(1);
    ASSERT_TRUE(picks.Picked());
    EXPECT_EQ(picks.Picked()->id(), QPageSize::A4);

    auto* properties = new QDialog(&dialog);
    QComboBox* inner = PaperList(properties);
    properties->show();
    EXPECT_EQ(inner->currentIndex(), 2);
    EXPECT_EQ(picks.Picked()->id(), QPageSize::A4);
    inner->setCurrentIndex(2);
    emit inner->activated(2);
    ASSERT_TRUE(picks.Picked());
    EXPECT_EQ(picks.Picked()->id(), QPageSize::Legal);
    properties->hide();
    delete properties;
    EXPECT_EQ(picks.Picked(), std::nullopt);
}
