#pragma once

#include <QString>
#include <stdexcept>

// Typed errors that lower layers raise to the operation a user action or the pipeline
// started. typeName() is what a log line shows after "### ".
class ZavroError : public std::runtime_error
{
public:
    explicit ZavroError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    virtual QString typeName() const { return QStringLiteral("ZavroError"); }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

#define ZAVRO_DECLARE_ERROR(Name)                                                                            \
    class Name : public ZavroError                                                                           \
    {                                                                                                        \
    public:                                                                                                  \
        using ZavroError::ZavroError;                                                                        \
        QString typeName() const override { return QStringLiteral(#Name); }                                  \
    };

ZAVRO_DECLARE_ERROR(FormatError)   // data of the wrong shape: JSON, records, settings
ZAVRO_DECLARE_ERROR(FileError)     // files and folders
ZAVRO_DECLARE_ERROR(StoreApiError) // the store's downloader API
ZAVRO_DECLARE_ERROR(NetworkError)  // other HTTP exchanges
ZAVRO_DECLARE_ERROR(ProcessError)  // child processes
ZAVRO_DECLARE_ERROR(ConfigError)   // configuration and command line
