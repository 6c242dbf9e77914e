// The Windows platform seen through Qt types: converts and delegates to the Win32 layer, which
// holds the logic and is tested on its own.

#include "platform/platform.h"
#include "platform/secret_codec.h"

#include "platform/windows/file_lock.h"
#include "platform/windows/registry.h"
#include "platform/windows/secret.h"
#include "platform/windows/signature.h"
#include "platform/windows/system_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <io.h>

namespace {

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

QString qt(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// Qt gives paths with "/"; the registry and the shell expect them with "\".
std::wstring nativePath(const QString& path)
{
    return wide(QDir::toNativeSeparators(QDir::cleanPath(path)));
}

// QFile::handle() is a C runtime descriptor; the lock needs the Win32 handle beneath it.
HANDLE win32Handle(QFile& file)
{
    const int descriptor = file.handle();
    if (descriptor < 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

class WindowsPlatform final : public Platform
{
public:
    QString osVersionText() const override { return qt(winplatform::osVersionText()); }

    SystemLocale systemLocale() const override { return canonicalLocale(qt(winplatform::userLocaleName())); }

    bool prefersDarkAppearance() const override { return winplatform::appsUseDarkTheme(); }

    QString protectSecret(const QString& clearText) override
    {
        const auto stored = winplatform::protectSecret(wide(clearText));
        return stored ? qt(*stored) : QString();
    }

    std::optional<QString> unprotectSecret(const QString& storedText) override
    {
        const auto clear = winplatform::unprotectSecret(wide(storedText));
        if (!clear)
            return std::nullopt;
        return qt(*clear);
    }

    bool isProtectedSecret(const QString& storedText) const override
    {
        // A value protected by the portable secret box (a store file brought over from Linux) is
        // not clear text either: it cannot be read here and must not become the password.
        return winplatform::isProtectedSecret(wide(storedText)) || SecretCodec::isEncoded(storedText);
    }

    bool registerUrlScheme(const QString& executablePath) override
    {
        return winplatform::registerUrlScheme(nativePath(executablePath)) == ERROR_SUCCESS;
    }

    bool setStartAtLogin(bool enabled, const QString& executablePath) override
    {
        QString name = QCoreApplication::applicationName();
        if (name.isEmpty())
            name = QStringLiteral("Zavro Downloader");
        return winplatform::setStartAtLogin(enabled, wide(name), nativePath(executablePath)) == ERROR_SUCCESS;
    }

    bool verifyPublisherSignature(const QString& file, const QString& publisherName,
                                  const ExecutableVersion& version) override
    {
        const winplatform::FileVersion expected{version.major, version.minor, version.patch};
        return winplatform::verifyPublisherSignature(nativePath(file), wide(publisherName), expected) ==
               winplatform::SignatureCheck::Trusted;
    }

    bool lockFile(QFile& file) override { return winplatform::lockFile(win32Handle(file)); }

    void unlockFile(QFile& file) override { winplatform::unlockFile(win32Handle(file)); }
};

} // namespace

std::shared_ptr<Platform> createWindowsPlatform()
{
    return std::make_shared<WindowsPlatform>();
}
