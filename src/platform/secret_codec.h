#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Secret box (XSalsa20-Poly1305) around a secret, for platforms that have no per-user
// protection service of their own. The stored text is "zvrsec1:" + base64(nonce | box).
namespace SecretCodec {

inline const QString prefix = QStringLiteral("zvrsec1:");

bool isEncoded(const QString& text);
QString encode(const QString& clearText, const QByteArray& key);
std::optional<QString> decode(const QString& storedText, const QByteArray& key);

// Reads the 32-byte key from `path`, or creates it with owner-only rights when missing.
// Gives an empty array when neither works.
QByteArray loadOrCreateKey(const QString& path);

} // namespace SecretCodec
