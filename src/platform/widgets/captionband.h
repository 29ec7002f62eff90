#pragma once

#include <QIcon>
#include <QWidget>

// A caption band: a gradient strip with an icon and one line of white bold text, greyed while
// disabled. Stands above the folder tree and names the folder on view.
class TCaptionBand : public QWidget {
    Q_OBJECT
public:
    explicit TCaptionBand(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetGlyph(const QIcon& glyph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString caption_;
    QIcon glyph_;
};
