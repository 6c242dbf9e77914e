#pragma once

#include "i18n/languages_locales.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <vector>

class QQmlEngine;

// The message catalog in force. Texts are looked up by key with qsTrId() in QML and qtTrId()
// in C++; this object decides which compiled catalogs answer those lookups and swaps them
// while the program runs.
class AppLocalizations : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY localeChanged)

public:
    explicit AppLocalizations(QObject* parent = nullptr);
    ~AppLocalizations() override;

    // True when the language (whatever the country) has a catalog.
    static bool isSupported(const QString& languageCode);

    // The offered locale a request ends up with: the same language and country, else the
    // first offered locale of that language, else the first offered locale.
    static SupportedLocale resolve(const QString& languageCode, const QString& countryCode);

    // The catalog files (resource paths) that make up a locale, lowest priority first: English
    // as the floor, then the language, then its country's variant where one exists.
    // Throws LanguageError naming the locale when the language has no catalog.
    static QStringList lookupAppLocalizations(const SupportedLocale& locale);

    // Puts the catalogs of the resolved locale in force and re-translates every registered
    // engine, so bound texts change at once.
    Q_INVOKABLE void setLocale(const QString& languageCode, const QString& countryCode);

    SupportedLocale current() const { return m_current; }
    QString languageCode() const { return m_current.languageCode; }
    QString countryCode() const { return m_current.countryCode; }

    // Engines whose qsTrId() bindings follow every change of locale; held weakly.
    void registerEngine(QQmlEngine* engine);
    void unregisterEngine(QQmlEngine* engine);

Q_SIGNALS:
    void localeChanged();

private:
    void removeTranslators();

    SupportedLocale m_current;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QList<QPointer<QQmlEngine>> m_engines;
};
