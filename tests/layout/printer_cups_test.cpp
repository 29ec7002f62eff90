#include "colouredpictures.h"
#include "core/session.h"
#include "engine/layoutstate.h"
#include "layout/layout.h"
#include "layout/outputdialogs.h"
#include "layout/outputs.h"
#include "layout/printdialogparts.h"
#include "layout/printerpage.h"
#include "layout/progress.h"
#include "layout/widgetlookup.h"
#include "platform/printqueue.h"
#include "testsupport.h"
#include "unfinishedpdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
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
#include <QTimer>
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
    QString FirstJobAttributes() const { return JobAttributes(0); }

    // The same for the queue's jobs in the order they came, the index-th (from 0).
    QString JobAttributes(int index) const {
        QProcess list;
        list.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), socket_, QStringLiteral("-W"),
                                              QStringLiteral("all"), QStringLiteral("-o"), queue_});
        if (!list.waitForFinished(60000))
            return {};
        const QString jobs = QString::fromLocal8Bit(list.readAllStandardOutput());
        QList<int> ids;
        for (const QRegularExpressionMatch& match :
             QRegularExpression(QStringLiteral("-(\\d+)\\s")).globalMatch(jobs))
            ids << match.captured(1).toInt();
        std::sort(ids.begin(), ids.end());
        if (index >= ids.size())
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
                   QStringLiteral("-d"), QStringLiteral("job=") + QString::number(ids[index]),
                   test});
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

// Presses Abort at a moment of the output, as a user's click is taken in at the next look at
// the events: once a page is announced (AbortAt::Announced, page from 1), once a picture is
// drawn (Drawn, picture from 1), or once the job waits for the print server (Waiting); a
// moment that never comes never aborts.
class AbortingProgress : public TOutputProgress {
public:
    enum class AbortAt { Never, Announced, Drawn, Waiting };
    explicit AbortingProgress(AbortAt at = AbortAt::Never, int count = 0)
        : at_(at), count_(count) {}
    void Start(int) override {}
    void SetText(const QString& text) override {
        if (text.startsWith(QLatin1String("Printing page")))
            aborted_ |= at_ == AbortAt::Announced && ++announced_ >= count_;
        else
            aborted_ |= at_ == AbortAt::Waiting && text.contains(QLatin1String("print server"));
    }
    void Step() override { aborted_ |= at_ == AbortAt::Drawn && ++drawn_ >= count_; }
    bool IsAborted() const override { return aborted_; }
    void Finish() override {}

private:
    AbortAt at_;
    int count_;
    int announced_ = 0;
    int drawn_ = 0;
    bool aborted_ = false;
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

    TOutputResult print(AbortingProgress progress = AbortingProgress()) {
        TLayoutState paged(layout_);
        paged.Paginate(list_);
        const TOutputJob job(TOutputSource{list_, layout_, paged.PageGrid, paged.LastPage, output_,
                                           pictures_.path(), 0});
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
    const TOutputResult result = print();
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
    const TOutputResult result = print();
    ASSERT_EQ(result.Status, TOutputStatus::Done) << result.Message.toStdString();
    const QString attributes = cups_.FirstJobAttributes();
    for (const char* expected :
         {"job-name (nameWithoutLanguage) = Quillane", "media (keyword) = A4",
          "copies (integer) = 2", "Collate (boolean) = true", "sides (keyword) = one-sided",
          "page-label (nameWithoutLanguage) = quillane-test"})
        EXPECT_TRUE(attributes.contains(QLatin1String(expected))) << expected << "\n"
                                                                  << attributes.toStdString();
}

// Abort pressed at any moment until the print server has the whole job: the job is
// withdrawn, nothing is printed and nothing is left waiting in the queue; the pages drawn
// before stand in the result. Also while the last page was drawn, and while the job went to
// the server.
TEST_F(PrinterOutput, AbortedJobPrintsNothing) {
    using AbortAt = AbortingProgress::AbortAt;
    const struct {
        const char* when;
        AbortAt at;
        int count;
        int pagesDone;
    } cases[] = {
        {"page 2 announced", AbortAt::Announced, 2, 1},
        {"while page 1 was drawn", AbortAt::Drawn, 1, 1},
        {"while the last page was drawn", AbortAt::Drawn, 2, 2},
        {"while the job went to the print server", AbortAt::Waiting, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const TOutputResult result = print(AbortingProgress(c.at, c.count));
        EXPECT_EQ(result.Status, TOutputStatus::Aborted);
        EXPECT_EQ(result.PagesDone, c.pagesDone);
        QString error;
        EXPECT_EQ(cups_.WaitForPdfs(error), QStringList()) << error.toStdString();
    }
}

// A job whose PDF could not be finished is reported and never reaches the queue.
TEST_F(PrinterOutput, UnfinishedJobNeverReachesTheQueue) {
    const UnfinishedPdfs unfinished;
    const TOutputResult result = print();
    EXPECT_EQ(result.Status, TOutputStatus::Failed);
    EXPECT_EQ(result.Message,
              QStringLiteral("The print job could not be handed to \"%1\".").arg(cups_.Queue()));
    QString error;
    EXPECT_EQ(cups_.WaitForPdfs(error), QStringList()) << error.toStdString();
    EXPECT_EQ(cups_.Received(), QStringList());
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
    AbortingProgress progress;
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
    // Pictures 4 times as wide as high, one a page, filling their cells (cut to them); each
    // picture's hue tells it from the others (PrintedPictures). Large, so that the pixels per
    // inch that pdfimages rounds to whole numbers stay precise.
    explicit WindowOnQueue(int pictureCount, int cells = 1) {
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
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages_ << box->text();
                return int(QMessageBox::Ok);
            }
            if (!answer_)
                return int(QDialog::Rejected);
            answer_(dialog);
            return dialog.result();
        });
        TLayoutSettings& settings = form_->Model().SettingsForDialogs();
        settings.Columns = settings.Rows = cells;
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
    // How the test answers the next dialogs (a dialog not answered is cancelled); message
    // boxes are confirmed, and their texts kept.
    void Answer(std::function<void(QDialog&)> answer) { answer_ = std::move(answer); }
    // The texts of the message boxes shown since the last call.
    QStringList TakeMessages() { return std::exchange(messages_, {}); }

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
    QStringList messages_;
};

// Which of WindowOnQueue's pictures (numbered from 1) each page of a PDF holds, page by page:
// told by the hue in the middle of the page, drawn small by pdftoppm.
QList<int> PrintedPictures(const QString& file) {
    QList<int> pictures;
    const TempFolder pages;
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), file,
                pages.file(QStringLiteral("page"))});
    if (!draw.waitForFinished(60000))
        return pictures;
    QStringList drawn = QDir(pages.path()).entryList({QStringLiteral("page*.png")}, QDir::Files);
    std::sort(drawn.begin(), drawn.end(), [](const QString& a, const QString& b) {
        return a.section(u'-', -1).section(u'.', 0, 0).toInt() <
               b.section(u'-', -1).section(u'.', 0, 0).toInt();
    });
    for (const QString& page : drawn) {
        const QImage image(pages.file(page));
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        pictures << qRound(middle.hsvHue() / 60.0) % 6 + 1;
    }
    return pictures;
}

// The pixels per inch of the first picture of a PDF across, as pdfimages lists them.
int PicturePixelsPerInch(const QString& file) {
    QProcess lister;
    lister.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    if (!lister.waitForFinished(60000))
        return 0;
    const QStringList lines =
        QString::fromLocal8Bit(lister.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList columns = lines.value(2).split(u' ', Qt::SkipEmptyParts);
    return columns.size() >= 14 ? columns[12].toInt() : 0;
}

// Runs the action once the condition holds, looking as the events go on; a condition that
// does not hold within 30 s fails the test, and the action does not run. Stops looking when
// it goes.
class WhenReady {
public:
    WhenReady(const char* what, std::function<bool()> ready, std::function<void()> act) {
        since_.start();
        QObject::connect(&look_, &QTimer::timeout, [this, what, ready, act] {
            if (ready()) {
                look_.stop();
                act();
            } else if (since_.elapsed() > 30000) {
                look_.stop();
                ADD_FAILURE() << what << " did not come within 30 s";
            }
        });
        look_.start(10);
    }

private:
    QTimer look_;
    QElapsedTimer since_;
};

// A dialog run as the user runs it, shown until the action (done once it is up) closes it:
// Qt's page-setup dialog hands what it shows to the printer only then. A dialog still open a
// minute on is cancelled.
void RunShown(QDialog& dialog, std::function<void(QDialog&)> act) {
    const WhenReady shown(
        "the dialog", [&dialog] { return dialog.isVisible(); },
        [&dialog, act] {
            // What the dialog set up for itself once shown goes first.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            act(dialog);
        });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &dialog, [&dialog] {
        ADD_FAILURE() << "the dialog was not answered within a minute";
        dialog.reject();
    });
    giveUp.start(60000);
    dialog.exec();
}

// The print dialog confirmed as it opens.
void PrintAsOffered(QDialog& dialog) {
    ASSERT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr);
    dialog.accept();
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

// The paper the window lays the pages out on is the paper printed: the queue's, or one picked
// in Printer Setup, though the print dialog opens on the queue's paper again (and is
// confirmed as it opens). The window's page at the queue's 300 dpi, the sheet of the job the
// queue receives and of the one it prints, and the picture as wide on paper as the window
// says it is.
TEST(PrinterWindow, ThePaperLaidOutOnIsThePaperPrinted) {
    const QString genericPdf =
        QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
    const struct {
        const char* what;
        const char* queuePaper;
        bool generic;       // the Generic PDF Printer's driver, not cups-pdf's own
        const char* picked; // the queue's key of the paper picked in Printer Setup; "": none
        QPageSize::PageSizeId pickedPaper;
        bool queueEdge; // the queue's paper has an edge that it cannot print
        int pageWidth;  // of the window's page, in pixels
        int pageHeight;
        bool toTheEdges;    // the window's page can be printed to its edges
        bool customSpacing; // custom spacing on when printing: it stays
        double sheetWidth;  // of the job, in points
        double sheetHeight;
    } cases[] = {
        {"a Letter queue", "Letter", false, "", QPageSize::Letter, false, 2550, 3300, true, false,
         612, 792},
        {"Legal picked on a Letter queue", "Letter", false, "Legal", QPageSize::Legal, false, 2550,
         4200, true, false, 612, 1008},
        {"borderless A4 picked on a queue whose A4 has an edge", "A4", true, "A4.Fullbleed",
         QPageSize::A4, true, 2479, 3508, true, true, 595, 842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryUserFolders home;
        const CupsPdfQueue cups(300, QString::fromLatin1(c.queuePaper),
                                c.generic ? genericPdf : QString());
        REQUIRE_QUEUE(cups);
        WindowOnQueue window(1);
        const TTargetPage& page = window.Form().Model().Geometry().Page;
        const auto toEdges = [&page] {
            return page.OffsetX == 0 && page.OffsetY == 0 && page.PrintWidth == page.PageWidth &&
                   page.PrintHeight == page.PageHeight;
        };
        EXPECT_EQ(!toEdges(), c.queueEdge);
        if (*c.picked) {
            const QString key = QString::fromLatin1(c.picked);
            window.Answer(PickPaper(c.pickedPaper, key));
            window.ClickPrinterSetup();
            QCoreApplication::processEvents();
            // Printer Setup opens on the paper picked again, not on the queue's.
            QString offered;
            window.Answer([&](QDialog& dialog) {
                for (QComboBox* list : dialog.findChildren<QComboBox*>())
                    if (list->currentData().metaType() == QMetaType::fromType<QPageSize>())
                        offered = list->currentData().value<QPageSize>().key();
                dialog.reject();
            });
            window.ClickPrinterSetup();
            EXPECT_EQ(offered, key);
        }
        EXPECT_EQ(page.PageWidth, c.pageWidth);
        EXPECT_EQ(page.PageHeight, c.pageHeight);
        EXPECT_EQ(toEdges(), c.toTheEdges);
        TLayoutSettings& settings = window.Form().Model().SettingsForDialogs();
        if (c.customSpacing) {
            settings.CustomSpacing = true;
            settings.CustomSpacingX = settings.CustomSpacingY = 0;
            window.Form().RepaintPreview();
        }
        const double shown = window.ShownPictureWidth();
        ASSERT_GT(shown, 7.0);
        if (c.toTheEdges) {
            EXPECT_NEAR(shown, c.sheetWidth / 72, 0.02);
        }

        window.Answer(PrintAsOffered);
        window.ClickPrint();
        EXPECT_EQ(settings.CustomSpacing, c.customSpacing);
        QString error;
        const QStringList printed = cups.WaitForPdfs(error);
        ASSERT_EQ(printed.size(), 1) << error.toStdString();
        const QStringList received = cups.Received();
        ASSERT_EQ(received.size(), 1);
        for (const QString& document : {received.first(), printed.first()}) {
            SCOPED_TRACE(document == printed.first() ? "printed" : "received");
            const PdfFacts sheet = ReadPdf(document);
            EXPECT_NEAR(sheet.Size.width(), c.sheetWidth, 1.5) << sheet.Text.toStdString();
            EXPECT_NEAR(sheet.Size.height(), c.sheetHeight, 1.5) << sheet.Text.toStdString();
        }
        const QList<double> widths = PictureWidthsInInches(received.first());
        ASSERT_EQ(widths.size(), 1);
        EXPECT_NEAR(widths.first(), shown, shown * 0.01);
    }
}

// What a user leaves in the print dialog before pressing Print.
struct DialogChoice {
    QString typed;   // typed in "Pages"; empty: all pages
    int pageSet = 0; // the list "All Pages", "Odd Pages", "Even Pages"
    bool reverse = false;
    int copies = 1;
    QString toFile;               // "Print to File (PDF)" into this file
    const char* duplex = nullptr; // "noDuplex", "duplexLong" or "duplexShort"; none: as it opens
    // Properties opened, this done there, and confirmed with OK.
    std::function<void(QDialog&)> inProperties;
    bool cancel = false; // the print dialog cancelled in the end
};

void LeaveAndConfirm(QDialog& dialog, const DialogChoice& choice);

// The print dialog shown (it offers "Print to File" only then), left as the choice says and
// confirmed.
std::function<void(QDialog&)> PrintWith(const DialogChoice& choice) {
    return [choice](QDialog& shown) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(&shown), nullptr);
        RunShown(shown, [&choice](QDialog& dialog) { LeaveAndConfirm(dialog, choice); });
    };
}

void LeaveAndConfirm(QDialog& dialog, const DialogChoice& choice) {
    // The destination first: choosing it sets the other choices up anew.
    if (!choice.toFile.isEmpty()) {
        auto* printers = Child<QComboBox>(dialog, "printers");
        printers->setCurrentIndex(printers->count() - 1);
        emit printers->activated(printers->count() - 1);
        Child<QLineEdit>(dialog, "filename")->setText(choice.toFile);
    }
    if (choice.typed.isEmpty()) {
        Child<QRadioButton>(dialog, "printAll")->setChecked(true);
    } else {
        Child<QRadioButton>(dialog, "pagesRadioButton")->setChecked(true);
        Child<QLineEdit>(dialog, "pagesLineEdit")->setText(choice.typed);
    }
    Child<QComboBox>(dialog, "pageSetCombo")->setCurrentIndex(choice.pageSet);
    Child<QCheckBox>(dialog, "reverse")->setChecked(choice.reverse);
    Child<QSpinBox>(dialog, "copies")->setValue(choice.copies);
    if (choice.duplex)
        Child<QRadioButton>(dialog, choice.duplex)->setChecked(true);
    if (choice.inProperties) {
        // The properties dialog runs modally from the button; it is answered once it is up.
        const auto properties = [&dialog] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal != &dialog ? qobject_cast<QDialog*>(modal) : nullptr;
        };
        const WhenReady up(
            "the properties", [properties] { return properties() && properties()->isVisible(); },
            [properties, &choice] {
                choice.inProperties(*properties());
                properties()->accept();
            });
        Child<QPushButton>(dialog, "properties")->click();
    }
    if (choice.cancel)
        dialog.reject();
    else
        dialog.accept();
}

// The list of Qt's properties dialog that offers the driver's option of that keyword.
QComboBox* DriverList(QDialog& properties, const char* keyword) {
    for (QComboBox* list : properties.findChildren<QComboBox*>()) {
        const std::optional<TDriverOption> option = DriverOptionOfList(*list);
        if (option && option->Keyword == keyword)
            return list;
    }
    ADD_FAILURE() << "the properties offer no " << keyword;
    return nullptr;
}

// Whether the job's attributes hold the option with the value ("name (type) = value").
bool JobHas(const QString& attributes, const QString& name, const QString& value) {
    return attributes.contains(QRegularExpression(
        QStringLiteral("^\\s*%1 \\([^)]*\\) = %2$")
            .arg(QRegularExpression::escape(name), QRegularExpression::escape(value)),
        QRegularExpression::MultilineOption));
}

// The print dialog's choices of pages on a layout of four pages, each as the user leaves the
// dialog: what the queue receives and prints (or the file holds), page by page, and the
// message the user reads. A choice that prints nothing says why and names the pages there
// are. The job carries no choice of pages of its own: the server would pick page 2 of a job
// of one page again, and print nothing. The next print dialog offers the range printed last.
TEST(PrinterWindow, ChoicesOfPagesPrintAsChosenOrSayWhyNot) {
    const TemporaryUserFolders home;
    const CupsPdfQueue cups;
    REQUIRE_QUEUE(cups);
    WindowOnQueue window(4);
    ASSERT_EQ(window.Form().Model().State().LastPage, 3);
    const TempFolder files;
    const QString file = files.file(QStringLiteral("printed.pdf"));

    const auto typed = [](const char* pages, int pageSet = 0) {
        DialogChoice choice;
        choice.typed = QString::fromLatin1(pages);
        choice.pageSet = pageSet;
        return choice;
    };
    const auto reversed = [](int pageSet) {
        DialogChoice choice;
        choice.pageSet = pageSet;
        choice.reverse = true;
        return choice;
    };
    DialogChoice twoCopiesToFile;
    twoCopiesToFile.copies = 2;
    twoCopiesToFile.toFile = file;
    const struct {
        const char* what;
        DialogChoice choice;
        QList<int> pictures; // on the pages received, in order; none: nothing printed
        const char* message; // "": none
    } cases[] = {
        {"2", typed("2"), {2}, ""},
        {"1,4", typed("1,4"), {1, 4}, ""},
        {"3- to the end", typed("3-"), {3, 4}, ""},
        {"0",
         typed("0"),
         {},
         "The pages \"0\" cannot be read, so nothing was printed. Type page numbers and ranges "
         "such as 1-3, 5 or 3-. The layout has pages 1 to 4."},
        {"2-1",
         typed("2-1"),
         {},
         "The pages \"2-1\" cannot be read, so nothing was printed. Type page numbers and "
         "ranges such as 1-3, 5 or 3-. The layout has pages 1 to 4."},
        {"abc",
         typed("abc"),
         {},
         "The pages \"abc\" cannot be read, so nothing was printed. Type page numbers and "
         "ranges such as 1-3, 5 or 3-. The layout has pages 1 to 4."},
        {"7-9, past the last page",
         typed("7-9"),
         {},
         "\"7-9\" names no page of the layout, so nothing was printed. The layout has pages 1 "
         "to 4."},
        {"2-9, partly past the last page",
         typed("2-9"),
         {2, 3, 4},
         "Pages 5-9 are past the end of the layout and were left out. The layout has pages 1 to "
         "4."},
        {"Reverse", reversed(0), {4, 3, 2, 1}, ""},
        {"Odd Pages of 2-4", typed("2-4", 1), {3}, ""},
        {"Even Pages, reversed", reversed(2), {4, 2}, ""},
        {"Print to File, 2 copies", twoCopiesToFile, {1, 2, 3, 4, 1, 2, 3, 4}, ""},
        // The last, so that the print dialog after the table offers it again.
        {"2-3", typed("2-3"), {2, 3}, ""},
    };
    QStringList received, printed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.Answer(PrintWith(c.choice));
        window.ClickPrint();
        const QStringList messages = window.TakeMessages();
        if (*c.message)
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_EQ(messages, QStringList());
        QString error;
        const QStringList printedNow = cups.WaitForPdfs(error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QStringList receivedNow = cups.Received();
        const bool toQueue = c.choice.toFile.isEmpty() && !c.pictures.isEmpty();
        ASSERT_EQ(receivedNow.size(), received.size() + (toQueue ? 1 : 0));
        ASSERT_EQ(printedNow.size(), printed.size() + (toQueue ? 1 : 0));
        if (!c.choice.toFile.isEmpty()) {
            EXPECT_EQ(PrintedPictures(file), c.pictures);
        }
        if (toQueue) {
            EXPECT_EQ(PrintedPictures(receivedNow.last()), c.pictures) << "received";
            // cups-pdf names its files by job: the new one is this job's.
            QStringList newlyPrinted = printedNow;
            for (const QString& before : printed)
                newlyPrinted.removeAll(before);
            ASSERT_EQ(newlyPrinted.size(), 1);
            EXPECT_EQ(PrintedPictures(newlyPrinted.first()), c.pictures) << "printed";
        }
        received = receivedNow;
        printed = printedNow;
    }

    int from = 0, to = 0;
    window.Answer([&](QDialog& dialog) {
        RunShown(dialog, [&](QDialog& shown) {
            from = Child<QSpinBox>(shown, "from")->value();
            to = Child<QSpinBox>(shown, "to")->value();
            shown.reject();
        });
    });
    window.ClickPrint();
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 3);
}

// Properties chosen once hold for the prints after it from the same window, and show when the
// properties open again: the driver's resolution (which the pages are drawn at, not the queue's
// 600 dpi), the job's priority, and the pages per sheet chosen in Printer Setup.
TEST(PrinterWindow, PropertiesChosenHoldAndTheirResolutionIsDrawnAt) {
    if (QStandardPaths::findExecutable(QStringLiteral("ipptool")).isEmpty())
        GTEST_SKIP() << "ipptool (Debian package cups-ipp-utils) is not installed";
    const TemporaryUserFolders home;
    const CupsPdfQueue cups(
        600, QStringLiteral("A4"),
        QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"));
    REQUIRE_QUEUE(cups);
    // 4 x 4 cells: the picture, cut to its cell, has pixels for more than 300 per inch.
    WindowOnQueue window(1, 4);
    ASSERT_EQ(window.Form().Model().Geometry().Page.DpiX, 600);

    window.Answer([](QDialog& dialog) {
        ASSERT_NE(qobject_cast<QPageSetupDialog*>(&dialog), nullptr);
        RunShown(dialog, [](QDialog& shown) {
            Child<QComboBox>(shown, "pagesPerSheetCombo")->setCurrentIndex(1); // "2 (2x1)"
            shown.accept();
        });
    });
    window.ClickPrinterSetup();

    DialogChoice withProperties;
    withProperties.inProperties = [](QDialog& properties) {
        QComboBox* resolution = DriverList(properties, "Resolution");
        ASSERT_NE(resolution, nullptr);
        resolution->setCurrentIndex(resolution->findText(QStringLiteral("300 dpi")));
        Child<QSpinBox>(properties, "jobPrioritySpinBox")->setValue(70);
    };
    window.Answer(PrintWith(withProperties));
    window.ClickPrint();
    EXPECT_EQ(window.Form().Model().Geometry().Page.DpiX, 300);
    window.Answer(PrintWith(DialogChoice{}));
    window.ClickPrint();
    EXPECT_EQ(window.TakeMessages(), QStringList());

    QString error;
    cups.WaitForPdfs(error);
    // Counted as received: this queue names its files by the job's title, one for all.
    const QStringList documents = cups.Received();
    ASSERT_EQ(documents.size(), 2) << error.toStdString();
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE(job == 0 ? "the print that chose them" : "the print after it");
        const QString attributes = cups.JobAttributes(job);
        EXPECT_TRUE(JobHas(attributes, QStringLiteral("Resolution"), QStringLiteral("300dpi")))
            << attributes.toStdString();
        EXPECT_TRUE(JobHas(attributes, QStringLiteral("job-priority"), QStringLiteral("70")))
            << attributes.toStdString();
        EXPECT_TRUE(JobHas(attributes, QStringLiteral("number-up"), QStringLiteral("2")))
            << attributes.toStdString();
        // At 300 dpi, or up to 8 % more where a picture's decode fits its place that closely.
        const int pixelsPerInch = PicturePixelsPerInch(documents[job]);
        EXPECT_GE(pixelsPerInch, 299);
        EXPECT_LE(pixelsPerInch, 324);
    }

    // The properties open on what holds; the user may change it from there.
    QString resolution, perSheet;
    int priority = 0;
    DialogChoice look;
    look.inProperties = [&](QDialog& properties) {
        if (QComboBox* list = DriverList(properties, "Resolution"))
            resolution = list->currentText();
        perSheet = Child<QComboBox>(properties, "pagesPerSheetCombo")->currentText();
        priority = Child<QSpinBox>(properties, "jobPrioritySpinBox")->value();
    };
    look.cancel = true;
    window.Answer(PrintWith(look));
    window.ClickPrint();
    EXPECT_EQ(resolution, QStringLiteral("300 dpi"));
    EXPECT_EQ(perSheet, QStringLiteral("2 (2x1)"));
    EXPECT_EQ(priority, 70);
}

// A driver description whose print quality sets the resolution the driver renders at, as HP's
// drivers for CUPS do, and which has no choice of "Resolution": the print server reports 300
// dpi for such a queue, whatever it prints at.
const char* const QualityDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QUALITY.PPD"
*Manufacturer: "Quillane"
*Product: "(Quality Test)"
*ModelName: "Quillane Quality Test"
*ShortNickName: "Quillane Quality Test"
*NickName: "Quillane Quality Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *OutputMode/Print Quality: PickOne
*OrderDependency: 10 AnySetup *OutputMode
*DefaultOutputMode: Normal
*OutputMode Draft/Draft: "<</HWResolution[300 300]>>setpagedevice"
*OutputMode Normal/Normal: "<</HWResolution[600 600]>>setpagedevice"
*OutputMode Photo/High-Resolution Photo: "<</HWResolution[1200 1200]>>setpagedevice"
*CloseUI: *OutputMode
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

// A print quality chosen in the properties is the resolution the pages are drawn at, and holds
// for the prints after it; with none chosen, the driver's own (600 dpi), not the 300 dpi the
// print server reports.
TEST(PrinterWindow, APrintQualityChosenSetsTheResolutionDrawnAt) {
    const TemporaryUserFolders home;
    const TempFolder drivers;
    const CupsPdfQueue cups(0, QStringLiteral("Letter"),
                            drivers.write(QStringLiteral("quality.ppd"), QualityDriver));
    REQUIRE_QUEUE(cups);
    // 10 x 10 cells: the picture, cut to its cell, has pixels for more than 1200 per inch.
    WindowOnQueue window(1, 10);
    EXPECT_EQ(window.Form().Model().Geometry().Page.DpiX, 600);

    const struct {
        const char* what;
        const char* quality; // chosen in the properties; nullptr: they stay shut
        int drawnAt;
    } cases[] = {
        {"as the queue prints", nullptr, 600},
        {"High-Resolution Photo chosen", "High-Resolution Photo", 1200},
        {"the print after it", nullptr, 1200},
        {"Draft chosen", "Draft", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogChoice choice;
        if (c.quality)
            choice.inProperties = [&c](QDialog& properties) {
                if (QComboBox* quality = DriverList(properties, "OutputMode"))
                    quality->setCurrentIndex(quality->findText(QString::fromLatin1(c.quality)));
            };
        window.Answer(PrintWith(choice));
        window.ClickPrint();
        EXPECT_EQ(window.TakeMessages(), QStringList());
        EXPECT_EQ(window.Form().Model().Geometry().Page.DpiX, c.drawnAt);
        QString error;
        cups.WaitForPdfs(error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QStringList received = cups.Received();
        ASSERT_FALSE(received.isEmpty());
        const int pixelsPerInch = PicturePixelsPerInch(received.last());
        // At the resolution, or up to 8 % more where a picture's decode fits its place that
        // closely.
        EXPECT_GE(pixelsPerInch, c.drawnAt - 1);
        EXPECT_LE(pixelsPerInch, c.drawnAt * 108 / 100);
    }
}

// Two-sided printing as chosen in the print dialog, in either orientation chosen in Printer
// Setup: the job's sides bind on the edge the user chose.
TEST(PrinterWindow, TwoSidedPrintingBindsOnTheEdgeChosen) {
    if (QStandardPaths::findExecutable(QStringLiteral("ipptool")).isEmpty())
        GTEST_SKIP() << "ipptool (Debian package cups-ipp-utils) is not installed";
    const TemporaryUserFolders home;
    const CupsPdfQueue cups(
        300, QStringLiteral("A4"),
        QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"));
    REQUIRE_QUEUE(cups);
    WindowOnQueue window(2);
    const struct {
        const char* orientation;
        const char* binding;
        const char* sides;
    } cases[] = {
        {"portrait", "noDuplex", "one-sided"},
        {"portrait", "duplexLong", "two-sided-long-edge"},
        {"portrait", "duplexShort", "two-sided-short-edge"},
        {"landscape", "noDuplex", "one-sided"},
        {"landscape", "duplexLong", "two-sided-long-edge"},
        {"landscape", "duplexShort", "two-sided-short-edge"},
    };
    int job = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + ", " + c.binding);
        window.Answer([&c](QDialog& dialog) {
            RunShown(dialog, [&c](QDialog& shown) {
                Child<QRadioButton>(shown, c.orientation)->click();
                shown.accept();
            });
        });
        window.ClickPrinterSetup();
        ASSERT_EQ(window.Form().Model().Settings().Landscape,
                  QLatin1String(c.orientation) == QLatin1String("landscape"));
        DialogChoice choice;
        choice.duplex = c.binding;
        window.Answer(PrintWith(choice));
        window.ClickPrint();
        QString error;
        cups.WaitForPdfs(error);
        // Counted as received: this queue names its files by the job's title, one for all.
        ASSERT_EQ(cups.Received().size(), ++job) << error.toStdString();
        const QString attributes = cups.JobAttributes(job - 1);
        EXPECT_TRUE(JobHas(attributes, QStringLiteral("sides"), QString::fromLatin1(c.sides)))
            << attributes.toStdString();
    }
}

} // namespace
