#include "colouredpictures.h"
#include "core/session.h"
#include "engine/layoutstate.h"
#include "layout/layout.h"
#include "layout/outputdialogs.h"
#include "layout/outputs.h"
#include "layout/printerpage.h"
#include "layout/progress.h"
#include "layout/widgetlookup.h"
#include "platform/printqueue.h"
#include "testsupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <algorithm>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString SetupScript = QStringLiteral(QUILLANE_TEST_DATA "/../layout/cups-setup.sh");

// Points this process's print system at a server. The environment serves a print system
// not yet connected; one that already is (another test made a printer before) is told
// through libcups itself, which the print plugin has loaded then.
void UseCupsServer(const QByteArray& socket) {
    if (socket.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", socket);
    if (void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        using SetServer = void (*)(const char*);
        if (auto setServer = reinterpret_cast<SetServer>(dlsym(cups, "cupsSetServer")))
            setServer(socket.isEmpty() ? nullptr : socket.constData());
        dlclose(cups);
    }
}

// A private CUPS server with a cups-pdf queue for one test, printing at dpi; stopped and
// removed with it.
class CupsPdfQueue {
public:
    // ppd: a driver description of the queue in place of cups-pdf's own.
    explicit CupsPdfQueue(int dpi = 300, const QString& paper = QStringLiteral("A4"),
                          const QString& ppd = {}) {
        QProcess p;
        p.start(QStringLiteral("bash"), {SetupScript, QStringLiteral("start"), folder_.path(),
                                         QString::number(dpi), paper, ppd});
        if (!p.waitForFinished(60000)) {
            error_ = QStringLiteral("the set-up script did not finish");
            return;
        }
        const QStringList out =
            QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(u' ');
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        started_ = true;
        if (p.exitCode() == 2) {
            unavailable_ = err;
        } else if (p.exitCode() != 0 || out.size() != 3) {
            error_ = QStringLiteral("set-up failed (%1): %2").arg(p.exitCode()).arg(err);
        } else {
            socket_ = out[0];
            queue_ = out[1];
            UseCupsServer(socket_.toLocal8Bit());
        }
    }
    ~CupsPdfQueue() {
        UseCupsServer({});
        if (started_)
            QProcess::execute(QStringLiteral("bash"),
                              {SetupScript, QStringLiteral("stop"), folder_.path()});
    }

    QString Unavailable() const { return unavailable_; }
    QString Error() const { return error_; }
    QString Queue() const { return queue_; }

    // The attributes of the queue's first job as the server keeps them, one "name (type) =
    // value" a line (ipptool's listing); empty when they cannot be read.
    QString FirstJobAttributes() const {
        QProcess list;
        list.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), socket_, QStringLiteral("-W"),
                                              QStringLiteral("all"), QStringLiteral("-o"), queue_});
        if (!list.waitForFinished(60000))
            return {};
        const QString jobs = QString::fromLocal8Bit(list.readAllStandardOutput());
        const QRegularExpressionMatch first =
            QRegularExpression(QStringLiteral("-(\\d+)\\s")).match(jobs);
        if (!first.hasMatch())
            return {};
        const QString test = folder_.write(QStringLiteral("job.test"), R"({
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job
  ATTR name requesting-user-name root
  ATTR keyword requested-attributes all
}
)");
        QString uri = socket_;
        uri.replace(u'/', QStringLiteral("%2F"));
        QProcess ipp;
        ipp.start(QStringLiteral("ipptool"),
                  {QStringLiteral("-tv"), QStringLiteral("ipp://%1/printers/%2").arg(uri, queue_),
                   QStringLiteral("-d"), QStringLiteral("job=") + first.captured(1), test});
        if (!ipp.waitForFinished(60000))
            return {};
        return QString::fromLocal8Bit(ipp.readAllStandardOutput());
    }

    // The PDF files the queue wrote once every job has finished.
    QStringList WaitForPdfs(QString& error) const {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {SetupScript, QStringLiteral("wait"), folder_.path(), QStringLiteral("60")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            error = QString::fromLocal8Bit(p.readAllStandardError());
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The documents the queue received, as the program handed them over.
    QStringList Received() const {
        QProcess p;
        p.start(QStringLiteral("bash"), {SetupScript, QStringLiteral("received"), folder_.path()});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    TempFolder folder_;
    bool started_ = false;
    QString unavailable_, error_, socket_, queue_;
};

// Presses Abort once the given page is announced (0: never).
class AbortingProgress : public TOutputProgress {
public:
    explicit AbortingProgress(int abortAt) : abortAt_(abortAt) {}
    void Start(int) override {}
    void SetText(const QString&) override { ++announced_; }
    void Step() override {}
    bool IsAborted() const override { return abortAt_ > 0 && announced_ >= abortAt_; }
    void Finish() override {}

private:
    int abortAt_;
    int announced_ = 0;
};

// A private print server with a cups-pdf queue, and a print list of two one-page pictures.
class PrinterOutput : public testing::Test {
protected:
    void SetUp() override {
        if (!cups_.Unavailable().isEmpty())
            GTEST_SKIP() << "no print server for this test: " << cups_.Unavailable().toStdString();
        ASSERT_TRUE(cups_.Error().isEmpty()) << cups_.Error().toStdString();
        for (int i = 0; i < 2; ++i) {
            QImage image(300, 200, QImage::Format_RGB888);
            image.fill(i == 0 ? Qt::darkRed : Qt::darkBlue);
            const QString path = pictures_.file(QStringLiteral("p%1.png").arg(i));
            ASSERT_TRUE(image.save(path));
            TPictureRec rec;
            InitPictureRec(rec, path);
            list_ << rec;
        }
        layout_.Columns = layout_.Rows = 1;
        printer_.setPrinterName(cups_.Queue());
        ASSERT_TRUE(printer_.isValid()) << "queue " << cups_.Queue().toStdString() << " not found";
        ASSERT_EQ(printer_.outputFormat(), QPrinter::NativeFormat);
        printer_.setPageSize(QPageSize(QPageSize::A4));
    }

    TOutputResult print(int abortAt) {
        TLayoutState paged(layout_);
        paged.Paginate(list_);
        const TOutputJob job(TOutputSource{list_, layout_, paged.PageGrid, paged.LastPage, output_,
                                           pictures_.path(), 0});
        AbortingProgress progress(abortAt);
        return PrintPages(job, printer_, job.AllPages(), progress);
    }

    CupsPdfQueue cups_;
    TempFolder pictures_;
    TPictureList list_;
    TLayoutSettings layout_ = DefaultLayoutSettings();
    TOutputSettings output_;
    QPrinter printer_{QPrinter::HighResolution};
};

// Two pages through a real print queue: the PDF that cups-pdf writes has two A4 pages.
TEST_F(PrinterOutput, TwoPagesThroughARealCupsQueue) {
    const TOutputResult result = print(0);
    ASSERT_EQ(result.Status, TOutputStatus::Done) << result.Message.toStdString();

    QString error;
    const QStringList pdfs = cups_.WaitForPdfs(error);
    ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdfs.first()});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << text.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    ASSERT_TRUE(size.hasMatch()) << text.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 595.0, 1.5);
    EXPECT_NEAR(size.captured(2).toDouble(), 842.0, 1.5);
}

// The finished file reaches the queue with what the printer was set to, as Qt's print engine
// would have passed it: paper, copies, collation, sides, and the print dialog's own options.
TEST_F(PrinterOutput, TheJobCarriesThePrintersChoices) {
    if (QStandardPaths::findExecutable(QStringLiteral("ipptool")).isEmpty())
        GTEST_SKIP() << "ipptool (Debian package cups-ipp-utils) is not installed";
    printer_.setCopyCount(2);
    printer_.setCollateCopies(true);
    printer_.printEngine()->setProperty(
        QPrintEngine::PrintEnginePropertyKey(0xfe00),
        QStringList{QStringLiteral("page-label"), QStringLiteral("quillane-test")});
    const TOutputResult result = print(0);
    ASSERT_EQ(result.Status, TOutputStatus::Done) << result.Message.toStdString();
    const QString attributes = cups_.FirstJobAttributes();
    for (const char* expected :
         {"job-name (nameWithoutLanguage) = Quillane", "media (keyword) = A4",
          "copies (integer) = 2", "Collate (boolean) = true", "sides (keyword) = one-sided",
          "page-label (nameWithoutLanguage) = quillane-test"})
        EXPECT_TRUE(attributes.contains(QLatin1String(expected))) << expected << "\n"
                                                                  << attributes.toStdString();
}

// Abort while page 1 was printed: the job is withdrawn, nothing is printed and nothing is
// left waiting in the queue.
TEST_F(PrinterOutput, AbortedJobPrintsNothing) {
    const TOutputResult result = print(2);
    ASSERT_EQ(result.Status, TOutputStatus::Aborted);
    EXPECT_EQ(result.PagesDone, 1);
    QString error;
    EXPECT_EQ(cups_.WaitForPdfs(error), QStringList()) << error.toStdString();
}

// A queue printing at 300 or 600 dpi and a printer built as the layout window builds it:
// the printer takes the queue's resolution, and the picture reaches the queue at the size of
// its cell at that resolution, not at the screen's 96 pixels per inch.
class PrinterResolution : public testing::TestWithParam<int> {
protected:
    PrinterResolution() : cups_(GetParam()) {}

    CupsPdfQueue cups_;
    TempFolder pictures_;
};

TEST_P(PrinterResolution, PicturesReachTheQueueAtItsResolution) {
    if (!cups_.Unavailable().isEmpty())
        GTEST_SKIP() << "no print server for this test: " << cups_.Unavailable().toStdString();
    ASSERT_TRUE(cups_.Error().isEmpty()) << cups_.Error().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages (Debian package poppler-utils) is not installed";
    const int dpi = GetParam();

    // Wider than the page at 600 dpi, so that its own pixels never limit what is embedded.
    QImage wide(6000, 1500, QImage::Format_RGB888);
    wide.fill(Qt::darkCyan);
    const QString path = pictures_.file(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(path));
    TPictureRec rec;
    InitPictureRec(rec, path);
    TPictureList list{rec};
    TLayoutSettings layout = DefaultLayoutSettings();
    layout.Columns = layout.Rows = 1;
    layout.Spacing = 0;
    layout.PictureBorder = 0;
    layout.DropShadow = false;
    layout.RotateBestFit = false;

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(cups_.Queue());
    ASSERT_TRUE(printer.isValid());
    const TPrinterPage page = QueuePage(printer, false);
    EXPECT_EQ(page.Resolution, dpi);
    EXPECT_EQ(printer.resolution(), dpi);
    EXPECT_EQ(ReadPrinterPage(printer).DpiX, dpi);
    EXPECT_TRUE(page.Layout.pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));

    TLayoutState paged(layout);
    paged.Paginate(list);
    const TOutputJob job(TOutputSource{list, layout, paged.PageGrid, paged.LastPage,
                                       TOutputSettings{}, pictures_.path(), 0});
    AbortingProgress progress(0);
    const TOutputResult result = PrintPages(job, printer, job.AllPages(), progress);
    ASSERT_EQ(result.Status, TOutputStatus::Done) << result.Message.toStdString();
    QString error;
    ASSERT_EQ(cups_.WaitForPdfs(error).size(), 1) << error.toStdString();

    const QStringList received = cups_.Received();
    ASSERT_EQ(received.size(), 1);
    QProcess lister;
    lister.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), received.first()});
    ASSERT_TRUE(lister.waitForFinished(60000));
    const QStringList lines =
        QString::fromLocal8Bit(lister.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    const QStringList columns = lines[2].split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(columns.size(), 14);
    // The one cell spans the printable width: the picture fills it, height by its aspect.
    const int cellWidth = printer.pageLayout().paintRectPixels(dpi).width();
    EXPECT_NEAR(columns[3].toInt(), cellWidth, 1) << lines[2].toStdString();
    EXPECT_NEAR(columns[4].toInt(), cellWidth / 4, 1) << lines[2].toStdString();
    EXPECT_NEAR(columns[12].toInt(), dpi, 1) << lines[2].toStdString();
    EXPECT_NEAR(columns[13].toInt(), dpi, 1) << lines[2].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Queues, PrinterResolution, testing::Values(300, 600),
                         [](const testing::TestParamInfo<int>& info) {
                             return QStringLiteral("At%1dpi").arg(info.param).toStdString();
                         });

// A queue whose resolution (here this user's own default for it, as lpoptions writes it) lies
// outside 72 to 2400 dpi: the page is drawn within those bounds.
TEST(PrinterResolutionBounds, AQueueOutsideTheBoundsIsDrawnWithinThem) {
    const TemporaryUserFolders home;
    const CupsPdfQueue cups(300);
    if (!cups.Unavailable().isEmpty())
        GTEST_SKIP() << "no print server for this test: " << cups.Unavailable().toStdString();
    ASSERT_TRUE(cups.Error().isEmpty()) << cups.Error().toStdString();
    const struct {
        int queue;
        int drawn;
    } cases[] = {{3000, 2400}, {50, 72}, {1200, 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        QDir().mkpath(home.home() + QStringLiteral("/.cups"));
        QFile options(home.home() + QStringLiteral("/.cups/lpoptions"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write(
            QStringLiteral("Dest %1 Resolution=%2dpi\n").arg(cups.Queue()).arg(c.queue).toUtf8());
        options.close();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(cups.Queue());
        ASSERT_TRUE(printer.isValid());
        if (TPrintQueue().DefaultResolution(cups.Queue()) != c.queue)
            GTEST_SKIP() << "the print client library read this user's options before the test "
                            "set its home folder (run the test in a process of its own)";
        const TPrinterPage page = QueuePage(printer, false);
        EXPECT_EQ(page.Resolution, c.drawn);
        EXPECT_EQ(printer.resolution(), c.drawn);
        EXPECT_EQ(TargetOf(page).DpiX, c.drawn);
    }
}

// The layout window with a 600 dpi queue as its printer: the page geometry that the preview,
// the cell sizes shown and the dimension wizard read is at 600 pixels per inch, not at the
// screen's 96.
TEST(PrinterWindow, LayoutWindowMeasuresAtTheQueueResolution) {
    const TemporaryUserFolders home;
    const CupsPdfQueue cups(600);
    if (!cups.Unavailable().isEmpty())
        GTEST_SKIP() << "no print server for this test: " << cups.Unavailable().toStdString();
    ASSERT_TRUE(cups.Error().isEmpty()) << cups.Error().toStdString();
    const TempFolder pictures;
    TSession session;
    session.ReplaceMarkedPictures(ColouredPictures(pictures));
    TLayoutForm form(session, nullptr, [](QDialog&) { return int(QDialog::Rejected); });
    form.setWindowState(Qt::WindowNoState);
    form.resize(900, 700);
    form.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(Child<QLabel>(form, "printerLabel")->text(), cups.Queue());
    ASSERT_EQ(form.Model().Target(), TOutputTarget::Printer);

    EXPECT_EQ(form.Model().Geometry().Page.DpiX, 600);
    EXPECT_EQ(form.Model().Geometry().Page.DpiY, 600);
    // A4 is 8.27 inches wide: what the printer can reach of it is well above 4000 pixels at
    // 600 dpi, and below 800 at the screen's resolution.
    EXPECT_GT(form.Model().Geometry().Page.PrintWidth, 4000);
    EXPECT_GT(form.Model().Measure().AvailWidth, 4000);
    EXPECT_GT(form.Model().Measure().CellWidth, 1000);
    form.close();
}

// What pdfinfo reads of a PDF file: its page count and the size of its first page in points.
struct PdfFacts {
    int Pages = -1;
    QSizeF Size;
    QString Text;
};

PdfFacts ReadPdf(const QString& file) {
    PdfFacts facts;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(60000))
        return facts;
    facts.Text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(facts.Text);
    if (pages.hasMatch())
        facts.Pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
            .match(facts.Text);
    if (size.hasMatch())
        facts.Size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return facts;
}

// The width on paper, in inches, of each picture of a PDF file (its pixels over its pixels
// per inch, as pdfimages lists them).
QList<double> PictureWidthsInInches(const QString& file) {
    QList<double> widths;
    QProcess lister;
    lister.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    if (!lister.waitForFinished(60000))
        return widths;
    const QStringList lines =
        QString::fromLocal8Bit(lister.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.size() >= 14 && columns[2] == QLatin1String("image") &&
            columns[12].toDouble() > 0)
            widths << columns[3].toDouble() / columns[12].toDouble();
    }
    return widths;
}

#define REQUIRE_QUEUE(cups)                                                                        \
    do {                                                                                           \
        if (!(cups).Unavailable().isEmpty())                                                       \
            GTEST_SKIP() << "no print server for this test: "                                      \
                         << (cups).Unavailable().toStdString();                                    \
        ASSERT_TRUE((cups).Error().isEmpty()) << (cups).Error().toStdString();                     \
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||                 \
            QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())                 \
            GTEST_SKIP() << "pdfinfo and pdfimages (Debian package poppler-utils) are missing";    \
    } while (false)

// The layout window over a print list on a private queue, one picture to a page; the print
// and page-setup dialogs are the real ones, answered by the test as a user would.
class WindowOnQueue {
public:
    // Pictures 4 times as wide as high, one a page, filling their cells (cut to them). Large,
    // so that the pixels per inch that pdfimages rounds to whole numbers stay precise.
    explicit WindowOnQueue(int pictureCount) {
        for (int i = 0; i < pictureCount; ++i) {
            QImage wide(6000, 1500, QImage::Format_RGB888);
            wide.fill(QColor::fromHsv(i * 60, 200, 200));
            const QString path = pictures_.file(QStringLiteral("w%1.png").arg(i));
            wide.save(path);
            TPictureRec rec;
            InitPictureRec(rec, path);
            session_.AppendToMarkedPictures(rec);
        }
        form_ = std::make_unique<TLayoutForm>(session_, nullptr, [this](QDialog& dialog) {
            if (!answer_)
                return int(QDialog::Rejected);
            answer_(dialog);
            return dialog.result();
        });
        TLayoutSettings& settings = form_->Model().SettingsForDialogs();
        settings.Columns = settings.Rows = 1;
        settings.Spacing = 0;
        settings.PictureBorder = 0;
        settings.DropShadow = false;
        settings.RotateBestFit = false;
        settings.GrowToFit = true;
        form_->setWindowState(Qt::WindowNoState);
        form_->resize(900, 700);
        form_->show();
        QCoreApplication::processEvents();
    }
    ~WindowOnQueue() { form_->close(); }

    TLayoutForm& Form() { return *form_; }
    // How the test answers the next dialogs (a dialog not answered is cancelled).
    void Answer(std::function<void(QDialog&)> answer) { answer_ = std::move(answer); }

    // The picture's width as the window shows it with the mouse over the picture, in inches.
    double ShownPictureWidth() {
        TLayoutModel& model = form_->Model();
        if (model.State().HitList.empty())
            return 0;
        const QRect cell = model.State().HitList.front().CellRect.toQRect();
        model.MouseMove(cell.center());
        return model.SizeInch().section(QStringLiteral(" x "), 0, 0).toDouble();
    }

    void ClickPrint() { Child<QPushButton>(*form_, "printButton")->click(); }
    void ClickPrinterSetup() { Child<QPushButton>(*form_, "printerSetupButton")->click(); }

private:
    TempFolder pictures_;
    TSession session_;
    std::unique_ptr<TLayoutForm> form_;
    std::function<void(QDialog&)> answer_;
};

// The print dialog confirmed as it opens.
void PrintAsOffered(QDialog& dialog) {
    ASSERT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr);
    dialog.accept();
}

// The print dialog with page numbers typed into its "Pages" field.
std::function<void(QDialog&)> PrintPagesTyped(const QString& pages) {
    return [pages](QDialog& dialog) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr);
        auto* choice = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
        ASSERT_TRUE(choice && field) << "the print dialog has no field for page numbers";
        ASSERT_TRUE(choice->isEnabled());
        choice->setChecked(true);
        field->setText(pages);
        dialog.accept();
    };
}

// The page-setup dialog with a paper picked from its list, as a user picks it: the first that
// is the paper (or, with a key, the queue's paper of that key).
std::function<void(QDialog&)> PickPaper(QPageSize::PageSizeId paper, const QString& key = {}) {
    return [paper, key](QDialog& dialog) {
        ASSERT_NE(qobject_cast<QPageSetupDialog*>(&dialog), nullptr);
        for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
            for (int i = 0; i < list->count(); ++i) {
                const QVariant data = list->itemData(i);
                if (data.metaType() == QMetaType::fromType<QPageSize>() &&
                    data.value<QPageSize>().id() == paper &&
                    (key.isEmpty() || data.value<QPageSize>().key() == key)) {
                    list->setCurrentIndex(i);
                    emit list->activated(i);
                    dialog.accept();
                    return;
                }
            }
        }
        FAIL() << "the page-setup dialog does not offer the paper";
    };
}

// Pages typed into the print dialog's "Pages" field: the queue receives and prints exactly
// those pages. The job carries no page range of its own (the server would otherwise pick
// page 2 of a job of one page, and print nothing), and the dialog offers the range again.
TEST(PrinterWindow, PagesTypedInThePrintDialogAreThePagesPrinted) {
    const TemporaryUserFolders home;
    const CupsPdfQueue cups;
    REQUIRE_QUEUE(cups);
    WindowOnQueue window(4);
    ASSERT_EQ(window.Form().Model().State().LastPage, 3);

    const struct {
        const char* typed;
        int pages;
    } cases[] = {{"2", 1}, {"1,4", 2}, {"2-3", 2}};
    int printed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window.Answer(PrintPagesTyped(QString::fromLatin1(c.typed)));
        window.ClickPrint();
        QString error;
        const QStringList pdfs = cups.WaitForPdfs(error);
        ASSERT_EQ(pdfs.size(), ++printed) << error.toStdString();
        const QStringList received = cups.Received();
        ASSERT_EQ(received.size(), printed);
        EXPECT_EQ(ReadPdf(received.last()).Pages, c.pages);
        // cups-pdf names its files by job; the newest is this one's.
        QStringList byAge = pdfs;
        std::sort(byAge.begin(), byAge.end(), [](const QString& a, const QString& b) {
            return QFileInfo(a).lastModified() < QFileInfo(b).lastModified();
        });
        EXPECT_EQ(ReadPdf(byAge.last()).Pages, c.pages);
    }

    // The next print dialog starts from the range printed last.
    int from = 0, to = 0;
    window.Answer([&](QDialog& dialog) {
        // The dialog sets its fields up as it is shown.
        dialog.show();
        auto* fromBox = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
        auto* toBox = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        if (fromBox && toBox) {
            from = fromBox->value();
            to = toBox->value();
        }
        dialog.reject();
    });
    window.ClickPrint();
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 3);
}

// A queue whose paper is Letter: the window lays the pages out on Letter from the start, and
// a picture comes out on paper as wide as the window says.
TEST(PrinterWindow, LetterQueueLaysOutAndPrintsOnLetter) {
    const TemporaryUserFolders home;
    const CupsPdfQueue cups(300, QStringLiteral("Letter"));
    REQUIRE_QUEUE(cups);
    WindowOnQueue window(1);
    const TTargetPage& page = window.Form().Model().Geometry().Page;
    EXPECT_EQ(page.PageWidth, 2550); // 8.5 inches at 300 dpi
    EXPECT_EQ(page.PageHeight, 3300);
    const double shown = window.ShownPictureWidth();
    ASSERT_GT(shown, 7.0);

    window.Answer(PrintAsOffered);
    window.ClickPrint();
    QString error;
    const QStringList pdfs = cups.WaitForPdfs(error);
    ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
    const PdfFacts printed = ReadPdf(pdfs.first());
    EXPECT_NEAR(printed.Size.width(), 612, 1.5) << printed.Text.toStdString();
    EXPECT_NEAR(printed.Size.height(), 792, 1.5) << printed.Text.toStdString();
    const QStringList received = cups.Received();
    ASSERT_EQ(received.size(), 1);
    const QList<double> widths = PictureWidthsInInches(received.first());
    ASSERT_EQ(widths.size(), 1);
    EXPECT_NEAR(widths.first(), shown, shown * 0.01);
}

// Legal picked in Printer Setup on a Letter queue: the window lays out on Legal, and the job
// is Legal, though the print dialog opens on the queue's Letter again.
TEST(PrinterWindow, PaperPickedInPrinterSetupIsThePaperPrinted) {
    const TemporaryUserFolders home;
    const CupsPdfQueue cups(300, QStringLiteral("Letter"));
    REQUIRE_QUEUE(cups);
    WindowOnQueue window(1);
    const double onLetter = window.ShownPictureWidth();

    window.Answer(PickPaper(QPageSize::Legal));
    window.ClickPrinterSetup();
    QCoreApplication::processEvents();
    const TTargetPage& page = window.Form().Model().Geometry().Page;
    EXPECT_EQ(page.PageWidth, 2550); // 8.5 inches at 300 dpi
    EXPECT_EQ(page.PageHeight, 4200);
    // Legal is as wide as Letter: the picture keeps its width.
    const double shown = window.ShownPictureWidth();
    EXPECT_NEAR(shown, onLetter, 0.02);
    // Printer Setup opens on Legal again, not on the queue's Letter.
    QString offered;
    window.Answer([&](QDialog& dialog) {
        for (QComboBox* list : dialog.findChildren<QComboBox*>())
            if (list->currentData().metaType() == QMetaType::fromType<QPageSize>())
                offered = list->currentData().value<QPageSize>().key();
        dialog.reject();
    });
    window.ClickPrinterSetup();
    EXPECT_EQ(offered, QStringLiteral("Legal"));

    window.Answer(PrintAsOffered);
    window.ClickPrint();
    QString error;
    const QStringList pdfs = cups.WaitForPdfs(error);
    ASSERT_EQ(pdfs.size(), 1) << error.toStdString();
    const PdfFacts printed = ReadPdf(pdfs.first());
    EXPECT_NEAR(printed.Size.width(), 612, 1.5) << printed.Text.toStdString();
    EXPECT_NEAR(printed.Size.height(), 1008, 1.5) << printed.Text.toStdString();
    const QList<double> widths = PictureWidthsInInches(cups.Received().value(0));
    ASSERT_EQ(widths.size(), 1);
    EXPECT_NEAR(widths.first(), shown, shown * 0.01);
}

// A borderless paper picked in Printer Setup on a queue whose plain papers have an edge it
// cannot print: the window lays out to the sheet's edges, and so does the job, though the
// print dialog opens on the queue's plain paper with its edge again; custom spacing, a share
// of that area, stays.
TEST(PrinterWindow, BorderlessPaperPickedInPrinterSetupPrintsToTheEdges) {
    const QString ppd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
    const TemporaryUserFolders home;
    const CupsPdfQueue cups(300, QStringLiteral("A4"), ppd);
    REQUIRE_QUEUE(cups);
    WindowOnQueue window(1);
    const TTargetPage& page = window.Form().Model().Geometry().Page;
    ASSERT_GT(page.OffsetX, 0) << "the plain A4 of the queue has an edge";

    window.Answer(PickPaper(QPageSize::A4, QStringLiteral("A4.Fullbleed")));
    window.ClickPrinterSetup();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.OffsetX, 0);
    EXPECT_EQ(page.OffsetY, 0);
    EXPECT_EQ(page.PrintWidth, page.PageWidth);
    EXPECT_EQ(page.PrintHeight, page.PageHeight);
    TLayoutSettings& settings = window.Form().Model().SettingsForDialogs();
    settings.CustomSpacing = true;
    settings.CustomSpacingX = settings.CustomSpacingY = 0;
    window.Form().RepaintPreview();
    const double shown = window.ShownPictureWidth();
    EXPECT_NEAR(shown, 8.27, 0.02);

    window.Answer(PrintAsOffered);
    window.ClickPrint();
    EXPECT_TRUE(settings.CustomSpacing);
    QString error;
    EXPECT_EQ(cups.WaitForPdfs(error).size(), 1) << error.toStdString();
    const QStringList received = cups.Received();
    ASSERT_EQ(received.size(), 1);
    const PdfFacts sent = ReadPdf(received.first());
    EXPECT_NEAR(sent.Size.width(), 595, 1.5) << sent.Text.toStdString();
    EXPECT_NEAR(sent.Size.height(), 842, 1.5) << sent.Text.toStdString();
    const QList<double> widths = PictureWidthsInInches(received.first());
    ASSERT_EQ(widths.size(), 1);
    EXPECT_NEAR(widths.first(), shown, shown * 0.01);
}

} // namespace
