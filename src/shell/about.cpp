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

TAboutBox* AboutBox = nullptr;

namespace {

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

    QFrame* bevel = FillWithRaisedBevel(this);
    auto* layout = new QVBoxLayout(bevel);
    layout->setContentsMargins(16, 16, 16, 12);

    auto* logoPanel = new QFrame(bevel);
    logoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* logoLayout = new QVBoxLayout(logoPanel);
    auto* Image1 = new QLabel(logoPanel);
    Image1->setPixmap(QIcon(QStringLiteral(":/quillane/quillane.svg")).pixmap(128, 128));
    Image1->setAlignment(Qt::AlignCenter);
    logoLayout->addWidget(Image1);
    layout->addWidget(logoPanel);

    LA_Version = new QLabel(bevel);
    LA_Version->setObjectName(QStringLiteral("LA_Version"));
    LA_Version->setAlignment(Qt::AlignCenter);
    QFont versionFont = LA_Version->font();
    versionFont.setBold(true);
    versionFont.setPointSizeF(versionFont.pointSizeF() * 1.4);
    LA_Version->setFont(versionFont);
    auto* shadow = new QGraphicsDropShadowEffect(LA_Version);
    shadow->setColor(Qt::white);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(0);
    LA_Version->setGraphicsEffect(shadow);
    layout->addWidget(LA_Version);

    // The label shows our address as a link; a click opens the translated address.
    LA_Website2 = LinkLabel(QStringLiteral("<a href=\"%1\" style=\"color: #000080\">%1</a>")
                                .arg(QString::fromLatin1(HomepageAddress).toHtmlEscaped()),
                            bevel);
    LA_Website2->setObjectName(QStringLiteral("LA_Website2"));
    LA_Website2->setTextFormat(Qt::RichText);
    LA_Website2->setOpenExternalLinks(false);
    connect(LA_Website2, &QLabel::linkActivated, this, &TAboutBox::LA_Website2Click);
    layout->addWidget(LA_Website2);
    LA_Support2 = LinkLabel(QString::fromLatin1(SupportAddress), bevel);
    LA_Support2->setObjectName(QStringLiteral("LA_Support2"));
    LA_Support2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(LA_Support2);

    for (const char* notice : {N_("Copyright (C) The Quillane authors."),
                               N_("This program comes with ABSOLUTELY NO WARRANTY.")}) {
        auto* label = new QLabel(tr_(notice), bevel);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    OKButton = new QPushButton(tr_("OK"), bevel);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
}

void TAboutBox::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TAboutBox::FormShow() {
    LA_Version->setText(tr_("Version") + u' ' + QStringLiteral(QUILLANE_VERSION));
}

void TAboutBox::LA_Website2Click() {
    OpenHomepage();
}
