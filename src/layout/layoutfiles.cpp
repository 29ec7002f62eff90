/*
 * Opens, saves and loads layout files for the layout window, leaving the file work to TLayoutModel
 * and turning its results and errors into messages. OpenLayout and SaveLayout each build a file
 * dialog that starts where DialogStart says, run it through runDialog_ and record the chosen name
 * in the model before acting on it. LoadLayout loads through the model under a busy status and
 * cursor, refreshes the controls, then reports the failure or the files left out, and only after
 * that emits LayoutLoaded.
 */
#include "layout/layout.h"

#include "core/session.h"
#include "layout/guarded.h"
#include "layout/outputpanel.h"
#include "layout/report.h"
#include "platform/i18n.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>

// The layout window's layout files: "Open Layout", "Save Layout" and loading a file by name,
// with the report of pictures that could not be found.

namespace {

QString LayoutFilter() {
    return tr_("Layout Files (*.qly)");
}

// The arrow with an hourglass, from the start of loading until its end, however it ends.
class LoadingCursor {
public:
    LoadingCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    // Restoring in the destructor undoes the override on every way out of the block, including an
    // exception that the catch below does not take.
    ~LoadingCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time, so copying is deleted.
    LoadingCursor(const LoadingCursor&) = delete;
    LoadingCursor& operator=(const LoadingCursor&) = delete;
};

} // namespace

void TLayoutForm::OpenLayout() {
    QFileDialog dialog(this, tr_("Open Layout"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(LayoutFilter());
    dialog.setDefaultSuffix(QStringLiteral("qly"));
    // The folder is the first that exists of: the layout opened last, the name saved last, the
    // print list's folder, the Pictures or home folder.
    const TDialogStart start = DialogStart(model_.OpenDialogName(), model_.SaveDialogName(),
                                           model_.CurrentDir(), DefaultDialogFolder());
    dialog.setDirectory(start.Folder);
    if (!start.Name.isEmpty())
        dialog.selectFile(start.Path());
    if (runDialog_(dialog) != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty selection rather than failing.
    const QString fileName = dialog.selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    // The name is recorded before loading, so the next "Save Layout" proposes it even when loading
    // fails.
    model_.LayoutChosenToOpen(fileName);
    LoadLayout(fileName);
}

void TLayoutForm::SaveLayout() {
    QFileDialog dialog(this, tr_("Save Layout"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(LayoutFilter());
    dialog.setDefaultSuffix(QStringLiteral("qly"));
    // No last choice is passed, so a bare proposal such as "layout.qly" starts in the print list's
    // folder.
    dialog.selectFile(
        DialogStart(model_.ProposedSaveName(), {}, model_.CurrentDir(), DefaultDialogFolder())
            .Path());
    if (runDialog_(dialog) != QDialog::Accepted)
        return;
    const QString fileName = dialog.selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    model_.LayoutChosenToSave(fileName);
    Guarded(*this, runDialog_,
            [&] { model_.SaveLayout(fileName, outputPanel_->PrinterLandscape()); });
}

void TLayoutForm::LoadLayout(const QString& fileName) {
    // The label is painted at once, because the event loop gets no chance to paint while the
    // loading runs.
    statusLabel_->setText(tr_("Building picture list..."));
    statusLabel_->repaint();
    TLocatedLayout located;
    QString error;
    {
        const LoadingCursor cursor;
        try {
            located = model_.LoadLayout(fileName);
            // The picture pool is cleared only after a successful load; on an exception the old
            // list and its pool stay.
            session_.ClearPicturePool();
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        // The controls are refreshed on failure too, but the printer takes the orientation only
        // from a loaded layout.
        UpdateControls();
        if (error.isEmpty())
            ApplyOrientation();
    }
    // The error is shown after the cursor block has ended, so its dialog appears with the normal
    // cursor.
    if (!error.isEmpty()) {
        ShowLayoutError(*this, runDialog_, error);
        return;
    }
    // A single missing file gets a plain warning with its bare file name; two or more go to the
    // report form.
    if (located.Missing.size() == 1) {
        QString text = tr_("Could not find the file %s");
        text.replace(QLatin1String("%s"), QFileInfo(located.Missing.first()).fileName());
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        runDialog_(box);
    } else if (located.Missing.size() > 1) {
        Report().ShowMissing(located.Missing);
    }
    if (!located.NotFiles.isEmpty()) {
        const QString text = tr_("These pictures of the layout are not picture files and were "
                                 "left out:") +
                             u'\n' + located.NotFiles.join(u'\n');
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        runDialog_(box);
    }
    // Emitted after the user has dismissed every warning, and also when some pictures were left
    // out.
    emit LayoutLoaded(model_.CurrentDir(), located.MultiFolder);
}

TReportForm& TLayoutForm::Report() {
    if (!report_)
        report_ = std::make_unique<TReportForm>(this);
    return *report_;
}
