/*
 * Builds a frameless, always-on-top about dialog inside a raised bevel. It holds a sunken logo
 * panel, a bold enlarged version line, the website and support lines, two notices and an OK button
 * that accepts the dialog. The version line stays empty when the box is built and is filled in
 * each time the box is shown.
 */
#include "shell/about.h"

#include "platform/widgets/bevel.h"

#include "platform/buildinfo.h"
#include "platform/i18n.h"
#include "shell/homepage.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A centred label with a fixed text colour, shared by the website and support lines.
QLabel* LinkLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr_("About..."));

    // The bevel draws the border because the window has none, so all content goes into the bevel's
    // own layout.
    QFrame* bevel = FillWithRaisedBevel(this);
    auto* layout = new QVBoxLayout(bevel);
    layout->setContentsMargins(16, 16, 16, 12);

    auto* logoPanel = new QFrame(bevel);
    logoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* logoLayout = new QVBoxLayout(logoPanel);
    auto* logo = new QLabel(logoPanel);
    logo->setPixmap(QIcon(QStringLiteral(":/quillane/quillane.svg")).pixmap(128, 128));
    logo->setAlignment(Qt::AlignCenter);
    logoLayout->addWidget(logo);
    layout->addWidget(logoPanel);

    versionLabel_ = new QLabel(bevel);
    versionLabel_->setObjectName(QStringLiteral("versionLabel"));
    versionLabel_->setAlignment(Qt::AlignCenter);
    QFont versionFont = versionLabel_->font();
    versionFont.setBold(true);
    versionFont.setPointSizeF(versionFont.pointSizeF() * 1.4);
    versionLabel_->setFont(versionFont);
    // A white shadow with no blur, one pixel down and right, gives the version line a raised edge.
    auto* shadow = new QGraphicsDropShadowEffect(versionLabel_);
    shadow->setColor(Qt::white);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(0);
    versionLabel_->setGraphicsEffect(shadow);
    layout->addWidget(versionLabel_);

    // The label shows our address as a link; a click opens the translated address.
    auto* website = LinkLabel(QStringLiteral("<a href=\"%1\" style=\"color: #000080\">%1</a>")
                                  .arg(QString::fromLatin1(HomepageAddress).toHtmlEscaped()),
                              bevel);
    website->setObjectName(QStringLiteral("websiteLabel"));
    website->setTextFormat(Qt::RichText);
    // With external opening off, the label does not follow the href itself; only the linkActivated
    // handler acts.
    website->setOpenExternalLinks(false);
    connect(website, &QLabel::linkActivated, this, [] { OpenHomepage(); });
    layout->addWidget(website);
    auto* support = LinkLabel(QString::fromLatin1(SupportAddress), bevel);
    support->setObjectName(QStringLiteral("supportLabel"));
    // Selectable but not a link, so the address can be copied with the mouse.
    support->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(support);

    // Each notice gets its own centred label, added in the order listed.
    for (const char* notice : {N_("Copyright (C) The Quillane authors."),
                               N_("This program comes with ABSOLUTELY NO WARRANTY.")}) {
        auto* label = new QLabel(tr_(notice), bevel);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    auto* okButton = new QPushButton(tr_("OK"), bevel);
    okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is pressed when Enter is hit anywhere in the dialog.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
}

// The version is put in at each showing, in the interface language of the moment.
void TAboutBox::showEvent(QShowEvent* event) {
    // Set before the base showEvent runs, so the first paint already has the text.
    versionLabel_->setText(tr_("Version") + u' ' + QStringLiteral(QUILLANE_VERSION));
    QDialog::showEvent(event);
}
