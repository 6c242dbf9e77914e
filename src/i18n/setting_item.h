#pragma once

#include <QObject>
#include <QString>

// One entry of the interface-language choice.
struct SettingItem
{
    Q_GADGET
    Q_PROPERTY(QString languageCode MEMBER languageCode)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString countryCode MEMBER countryCode)

public:
    QString languageCode; // ISO 639-1, lower case
    QString label;        // native name of the language, then " (COUNTRY)"
    QString countryCode;  // ISO 3166, upper case

    bool operator==(const SettingItem&) const = default;
};
