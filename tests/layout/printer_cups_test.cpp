#include "colouredpictures.h"
#include "core/session.h"
#include "layout/layout.h"
#include "layout/outputs.h"
#include "layout/progress.h"
#include "layout/widgetlookup.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <dlfcn.h>
#include <gtest/gtest.h>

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
    explicit CupsPdfQueue(int dpi = 300) {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {SetupScript, QStringLiteral("start"), folder_.path(), QString::number(dpi)});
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
        const TOutputJob job(TOutputSource{list_, layout_, output_, pictures_.path(), 0});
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
    printer.setPageSize(QPageSize(QPageSize::A4));
    UseDeviceResolution(printer);
    EXPECT_EQ(printer.resolution(), dpi);
    EXPECT_EQ(ReadPrinterPage(printer).DpiX, dpi);

    const TOutputJob job(TOutputSource{list, layout, TOutputSettings{}, pictures_.path(), 0});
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

// A resolution chosen in the print dialog's properties for the job wins over the queue's.
TEST(PrinterWindow, ResolutionChosenInTheDialogWinsOverTheQueues) {
    const CupsPdfQueue cups(300);
    if (!cups.Unavailable().isEmpty())
        GTEST_SKIP() << "no print server for this test: " << cups.Unavailable().toStdString();
    ASSERT_TRUE(cups.Error().isEmpty()) << cups.Error().toStdString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(cups.Queue());
    ASSERT_TRUE(printer.isValid());
    UseDeviceResolution(printer);
    EXPECT_EQ(printer.resolution(), 300);
    // Where Qt's print dialog puts the options chosen for the job, as name, value pairs.
    const auto cupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    printer.printEngine()->setProperty(
        cupsOptions, QStringList{QStringLiteral("Resolution"), QStringLiteral("600dpi")});
    UseDeviceResolution(printer);
    EXPECT_EQ(printer.resolution(), 600);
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
    session.MarkedPictures = ColouredPictures(pictures);
    TLayoutForm form(session);
    form.RunDialog = [](QDialog&) { return int(QDialog::Rejected); };
    form.setWindowState(Qt::WindowNoState);
    form.resize(900, 700);
    form.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(Child<QLabel>(form, "printerLabel")->text(), cups.Queue());
    ASSERT_EQ(form.Model.Target, TOutputTarget::Printer);

    EXPECT_EQ(form.Model.Geometry.Page.DpiX, 600);
    EXPECT_EQ(form.Model.Geometry.Page.DpiY, 600);
    // A4 is 8.27 inches wide: what the printer can reach of it is well above 4000 pixels at
    // 600 dpi, and below 800 at the screen's resolution.
    EXPECT_GT(form.Model.Geometry.Page.PrintWidth, 4000);
    EXPECT_GT(form.Model.Measure.AvailWidth, 4000);
    EXPECT_GT(form.Model.Measure.CellWidth, 1000);
    form.close();
}

} // namespace
