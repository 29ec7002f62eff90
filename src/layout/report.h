#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The report of the pictures a layout file names but that could not be found. It does not
// block: the user may keep it open beside the layout window, and the next report appears in
// the same window.
class TReportForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportForm(QWidget* parent = nullptr);

    // Shows the count line and the stored paths, in list order, and enables "&Close".
    void ShowMissing(const QStringList& missing);

private:
    QPlainTextEdit* missingList_ = nullptr;
    QPushButton* closeButton_ = nullptr;

    void CloseReport();
};
