/*
 * Puts two overlay panels on the picture view, one with the file name and one with the file's
 * date, time and size, each with its own context menu for background colour and transparency. The
 * constructor builds panels and labels, then the menus, and filters context menu events on each
 * panel and its direct labels so that a right click opens that panel's menu. Apply and Store carry
 * position, colour and transparency between the panels and TViewerSettings; transparency lives
 * only in autoFillBackground, which SetTransparent keeps in step with the menu's check.
 */
#include "viewer/overlaypanels.h"

#include "core/storedplace.h"
#include "platform/filenames.h"
#include "platform/i18n.h"
#include "viewer/viewersettings.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace {

// Overlay text: white with a black shadow to the right and below, so that it reads on any
// picture; an ampersand is shown as itself.
class TShadowLabel : public QLabel {
public:
    explicit TShadowLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        // The spare pixel on the right and bottom leaves room for the shadow, drawn one pixel down
        // and right, when adjustSize fits the label to its text.
        setContentsMargins(0, 0, 1, 1);
        setCursor(Qt::ClosedHandCursor);
    }

protected:
    // This replaces QLabel's own drawing: the black copy goes first, one pixel offset, and the
    // white text is drawn over it at the unshifted place, so the label's palette colours play no
    // part.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(Qt::black);
        painter.drawText(area.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

constexpr int DataColumn = 65;
constexpr int DataLineHeight = 16;
const QPoint DefaultFileNamePosition(10, 5);
const QPoint DefaultFileDataPosition(10, 30);

QFont OverlayFont(bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

QFrame* MakePanel(QWidget* view, const char* name, bool bold) {
    auto* panel = new QFrame(view);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFont(OverlayFont(bold));
    return panel;
}

QLabel* MakeLabel(QWidget* panel, const char* name, const QString& text = QString()) {
    QLabel* label = new TShadowLabel(panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setText(text);
    return label;
}

// One line of the file data: its caption and, in the second column, its value.
QLabel* MakeDataLine(QWidget* panel, int line, const QString& caption, const char* valueName) {
    // The caption label is not kept; only the value label is returned, for ShowFileData to fill.
    MakeLabel(panel, "", caption)->move(0, line * DataLineHeight);
    QLabel* value = MakeLabel(panel, valueName);
    value->move(DataColumn, line * DataLineHeight);
    return value;
}

void SetBackground(QFrame* panel, const QColor& colour) {
    // The colour goes to the Window role, which is painted only while autoFillBackground is on, so
    // a transparent panel keeps its colour for when it is made opaque again.
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, colour);
    panel->setPalette(colours);
}

QColor Background(const QFrame* panel) {
    return panel->palette().color(QPalette::Window);
}

} // namespace

TOverlayPanels::TOverlayPanels(QWidget* view, TColourChooser chooseColour)
    : QObject(view), chooseColour_(std::move(chooseColour)) {
    fileNamePanel_ = MakePanel(view, "fileNamePanel", true);
    auto* nameLayout = new QVBoxLayout(fileNamePanel_);
    // The layout lets adjustSize in ShowFileName size this panel to its label; the data panel has
    // no layout, so its labels are placed by hand and ShowFileData sizes it.
    nameLayout->setContentsMargins(2, 1, 2, 1);
    fileNameLabel_ = MakeLabel(fileNamePanel_, "fileNameLabel");
    nameLayout->addWidget(fileNameLabel_);

    fileDataPanel_ = MakePanel(view, "fileDataPanel", false);
    fileDateLabel_ = MakeDataLine(fileDataPanel_, 0, tr_("Modified:"), "fileDateLabel");
    fileTimeLabel_ = MakeDataLine(fileDataPanel_, 1, tr_("Time:"), "fileTimeLabel");
    fileSizeLabel_ = MakeDataLine(fileDataPanel_, 2, tr_("Size:"), "fileSizeLabel");

    // The menus come after the panels because each menu's parent is the window of its panel.
    CreateMenus();
    for (QFrame* panel : {fileNamePanel_, fileDataPanel_}) {
        panel->installEventFilter(this);
        // Only direct children are filtered, which matches OverlayOf, where a label counts through
        // its parent being the panel.
        for (QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            label->installEventFilter(this);
    }
}

void TOverlayPanels::CreateMenus() {
    const auto menu = [this](TOverlay overlay, const char* name, const char* colourName,
                             const char* transparentName) {
        // Owned by the window, as the context menu is, so that both look alike.
        auto* created = new QMenu(Panel(overlay)->window());
        created->setObjectName(QString::fromLatin1(name));
        QAction* colour = created->addAction(tr_("Background &Color..."));
        colour->setObjectName(QString::fromLatin1(colourName));
        QAction* transparent = created->addAction(tr_("Transparent"));
        transparent->setObjectName(QString::fromLatin1(transparentName));
        transparent->setCheckable(true);
        connect(colour, &QAction::triggered, this, [this, overlay] { ChooseColour(overlay); });
        connect(transparent, &QAction::triggered, this,
                [this, overlay](bool checked) { SetTransparent(overlay, checked); });
        return std::pair(created, transparent);
    };
    std::tie(fileNameMenu_, fileNameTransparentAction_) = menu(
        TOverlay::FileName, "fileNameMenu", "fileNameColorAction", "fileNameTransparentAction");
    std::tie(fileDataMenu_, fileDataTransparentAction_) = menu(
        TOverlay::FileData, "fileDataMenu", "fileDataColorAction", "fileDataTransparentAction");
}

QFrame* TOverlayPanels::Panel(TOverlay overlay) const {
    return overlay == TOverlay::FileName ? fileNamePanel_ : fileDataPanel_;
}

void TOverlayPanels::ShowFileName(const QString& name) {
    // adjustSize runs after the text changes, so the panel grows or shrinks to the new name.
    fileNameLabel_->setText(OneLineName(name));
    fileNamePanel_->adjustSize();
    SetVisible(TOverlay::FileName, true);
}

void TOverlayPanels::ShowFileData(const TFileDataTexts& texts) {
    fileDateLabel_->setText(texts.date);
    fileTimeLabel_->setText(texts.time);
    fileSizeLabel_->setText(texts.size);
    int width = 0;
    for (QLabel* label : fileDataPanel_->findChildren<QLabel*>()) {
        label->adjustSize();
        // The panel's width is the rightmost label edge: a value at x 65 that is 80 wide gives
        // 145, and the panel becomes 147 by 50.
        width = std::max(width, label->x() + label->width());
    }
    fileDataPanel_->resize(width + 2, 3 * DataLineHeight + 2);
    SetVisible(TOverlay::FileData, true);
}

void TOverlayPanels::SetVisible(TOverlay overlay, bool visible) {
    Panel(overlay)->setVisible(visible);
}

void TOverlayPanels::Apply(const TViewerSettings& settings) {
    const auto place = [](QFrame* panel, int32_t left, int32_t top) {
        // The stored left and top pass through StoredWindowRect with the panel's present size, and
        // only the top-left of the result is used.
        panel->move(StoredWindowRect(left, top, panel->width(), panel->height()).topLeft());
    };
    place(fileNamePanel_, settings.FilenamePosLeft, settings.FilenamePosTop);
    place(fileDataPanel_, settings.FiledataPosLeft, settings.FiledataPosTop);
    SetBackground(fileNamePanel_, ColorFromStored(settings.FilenameColor));
    SetTransparent(TOverlay::FileName, settings.FilenameTransparent);
    SetBackground(fileDataPanel_, ColorFromStored(settings.FiledataColor));
    SetTransparent(TOverlay::FileData, settings.FiledataTransparent);
}

void TOverlayPanels::Store(TViewerSettings& settings) const {
    settings.FilenamePosTop = fileNamePanel_->y();
    settings.FilenamePosLeft = fileNamePanel_->x();
    settings.FiledataPosTop = fileDataPanel_->y();
    settings.FiledataPosLeft = fileDataPanel_->x();
    settings.FilenameColor = StoredFromColor(Background(fileNamePanel_));
    settings.FiledataColor = StoredFromColor(Background(fileDataPanel_));
    // A transparent panel is one that leaves its background unpainted.
    settings.FilenameTransparent = !fileNamePanel_->autoFillBackground();
    settings.FiledataTransparent = !fileDataPanel_->autoFillBackground();
}

void TOverlayPanels::RestoreDefaultPositions() {
    fileNamePanel_->move(DefaultFileNamePosition);
    fileDataPanel_->move(DefaultFileDataPosition);
}

void TOverlayPanels::ChooseColour(TOverlay overlay) {
    // Opens on the colour in use, so that OK without a choice keeps the panel as it is.
    QFrame* panel = Panel(overlay);
    // When the chooser returns no colour, the background stays as it was.
    if (const std::optional<QColor> chosen = chooseColour_(Background(panel)))
        SetBackground(panel, *chosen);
}

void TOverlayPanels::SetTransparent(TOverlay overlay, bool transparent) {
    QFrame* panel = Panel(overlay);
    // With autoFillBackground off, the panel paints no background and the view shows through;
    // update repaints it at once.
    panel->setAutoFillBackground(!transparent);
    (overlay == TOverlay::FileName ? fileNameTransparentAction_ : fileDataTransparentAction_)
        ->setChecked(transparent);
    panel->update();
}

std::optional<TOverlayPanels::TOverlay> TOverlayPanels::OverlayOf(QObject* watched) const {
    for (TOverlay overlay : {TOverlay::FileName, TOverlay::FileData}) {
        // A match is the panel itself or a child whose parent is the panel; anything else gives no
        // overlay.
        if (watched == Panel(overlay) || watched->parent() == Panel(overlay))
            return overlay;
    }
    return std::nullopt;
}

bool TOverlayPanels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        if (const std::optional<TOverlay> overlay = OverlayOf(watched)) {
            (*overlay == TOverlay::FileName ? fileNameMenu_ : fileDataMenu_)
                ->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            // The event is consumed, so it does not reach the window's own context menu; every
            // other event goes on to the base filter.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
