/*
 * Encrypts texts with libsodium's secretbox, reads them back, and keeps the key in a file. Stored
 * text is the prefix followed by Base64 of nonce, authentication tag and ciphertext, a layout
 * encode() and decode() have to share. Failures come back as empty or absent values.
 */
#include "platform/secret_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sodium.h>

namespace SecretCodec {

bool isEncoded(const QString& text)
{
    return text.startsWith(prefix);
}

QString encode(const QString& clearText, const QByteArray& key)
{
    // secretbox reads a fixed number of bytes through the key pointer, so a shorter key would be
    // read past its end.
    if (sodium_init() < 0 || key.size() != crypto_secretbox_KEYBYTES)
        return {};
    const QByteArray message = clearText.toUtf8();
    // A 10-byte message needs 24 + 16 + 10 = 50 bytes.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under one key, so each call draws a new one. Equal texts therefore
    // give different results and cannot be compared in stored form.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
                          nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return prefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> decode(const QString& storedText, const QByteArray& key)
{
    if (!isEncoded(storedText) || sodium_init() < 0 || key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(storedText.mid(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Keeps the sizes below from going negative. Exactly 40 bytes is valid: an encrypted empty
    // text.
    if (!decoded || decoded.decoded.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray& blob = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(blob.constData());
    const int boxSize = blob.size() - int(crypto_secretbox_NONCEBYTES);
    QByteArray message(boxSize - int(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // Checks the tag before decrypting; a wrong key or a changed byte ends here.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, size_t(boxSize), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

QByteArray loadOrCreateKey(const QString& path)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = existing.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        return {}; // never overwrite a key we cannot read: the secrets it protects would be lost
    }
    if (sodium_init() < 0)
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // The rename on commit() keeps a half-written key from ending up at the path, where the size
    // check above would refuse it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(key);
    // A key that was not stored must not be used: what it encrypts could not be read after a
    // restart.
    if (!file.commit())
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace SecretCodec
