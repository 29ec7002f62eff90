/*
 * Installs and removes the translators that set the interface language, and works out the starting
 * language from LANG or the system locale name. UseLanguage first removes whatever it installed
 * before. It then looks for our catalogue in the given folders in order and loads it. Qt's
 * catalogue for the code is installed before ours, and both are parented to the application
 * object. The free CurrentLanguage asks the installed translators rather than any TTranslator.
 */
#include "platform/translation.h"

#include "platform/datafolders.h"
#include "platform/mocatalog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QtDebug>

TTranslator::~TTranslator() {
    RemoveTranslators();
}

void TTranslator::RemoveTranslators() {
    // QPointer turns null when a translator is deleted elsewhere, so only live translators are
    // removed and deleted, and both members are null afterwards.
    for (QPointer<QTranslator>* t : {&ownTranslator_, &qtTranslator_}) {
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete t->data();
        }
    }
}

const QStringList& SupportedLanguages() {
    static const QStringList languages = {QStringLiteral("en"), QStringLiteral("de"),
                                          QStringLiteral("es")};
    return languages;
}

QString LanguageOfLocaleName(const QString& localeName) {
    QString code = localeName;
    // Each marker cuts the text at its first occurrence, so "es_ES@euro" ends as "es" and
    // "de-DE.UTF-8" as "de".
    for (const QChar stop : {u'.', u'@', u'_', u'-'}) {
        const qsizetype at = code.indexOf(stop);
        if (at >= 0)
            code.truncate(at);
    }
    return code.trimmed().toLower();
}

QString StartingLanguage(const QString& langVariable, const QString& systemLocaleName) {
    return LanguageOfLocaleName(langVariable.isEmpty() ? systemLocaleName : langVariable);
}

QString StartingLanguage() {
    return StartingLanguage(qEnvironmentVariable("LANG"), QLocale::system().name());
}

QStringList CatalogueFolders() {
    return DataFolders(QStringLiteral("locale"));
}

bool TTranslator::UseLanguage(const QString& code, const QStringList& catalogueFolders) {
    RemoveTranslators();
    // The code is recorded even when nothing is installed, so CurrentLanguage() reports the
    // request rather than what is in force.
    currentLanguage_ = code;
    // English is built in, so "en" and unsupported codes end with no translators at all after the
    // removal above.
    if (!SupportedLanguages().contains(code) || code == QLatin1String("en"))
        return false;

    QString catalogueFile;
    for (const QString& folder : catalogueFolders) {
        const QString candidate = folder + u'/' + code + QStringLiteral("/LC_MESSAGES/default.mo");
        if (QFileInfo::exists(candidate)) {
            catalogueFile = candidate;
            break;
        }
    }
    if (catalogueFile.isEmpty())
        return false;
    TMoCatalog catalog;
    // A damaged catalogue leaves nothing installed, Qt's catalogue included, because that is tried
    // only after ours has loaded.
    if (const TOutcome loaded = catalog.Load(catalogueFile); !loaded) {
        qWarning().noquote() << "Ignoring the damaged catalogue" << catalogueFile << "-"
                             << loaded.Reason();
        return false;
    }

    // Qt's catalogue goes in first: translators are asked in the reverse order of
    // installation, so ours answer first for the texts that both know.
    auto* qtTranslator = new QTranslator(QCoreApplication::instance());
    if (qtTranslator->load(QStringLiteral("qtbase_") + code,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTranslator);
        qtTranslator_ = qtTranslator;
    } else {
        delete qtTranslator;
    }
    ownTranslator_ = new TMoTranslator(std::move(catalog), code, QCoreApplication::instance());
    QCoreApplication::installTranslator(ownTranslator_);
    return true;
}

QString CurrentLanguage() {
    // With no translator answering, translate returns the source text "en"; otherwise it returns
    // what the installed catalogue gives for it in LanguageQueryContext.
    return QCoreApplication::translate(LanguageQueryContext, "en");
}
