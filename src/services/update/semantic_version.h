#pragma once

#include <QString>
#include <QStringList>
#include <compare>
#include <optional>

// A program version as the update manifest writes it: "1", "1.2", "1.2.3", each optionally
// followed by "-" and dot-separated pre-release identifiers and by "+" and a build text.
// Numbers after the third are ignored. The build text plays no part in the order, and a
// pre-release list that runs out before a pair differs compares equal ("2.0.0-beta" equals
// "2.0.0-beta.1"); manifests already published rely on that order.
class SemanticVersion
{
public:
    SemanticVersion() = default;
    SemanticVersion(quint64 major, quint64 minor, quint64 patch, QStringList preRelease = {},
                    QString build = {});

    // None for anything outside the syntax, including surrounding white space.
    static std::optional<SemanticVersion> parse(const QString& text);

    quint64 major() const { return m_major; }
    quint64 minor() const { return m_minor; }
    quint64 patch() const { return m_patch; }
    const QStringList& preRelease() const { return m_preRelease; }
    const QString& build() const { return m_build; }

    QString toString() const;

    std::strong_ordering operator<=>(const SemanticVersion& other) const;
    bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }

private:
    quint64 m_major = 0;
    quint64 m_minor = 0;
    quint64 m_patch = 0;
    QStringList m_preRelease;
    QString m_build;
};
