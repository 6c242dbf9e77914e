/*
 * Reads, prints and orders program versions. parse splits a text into three numbers, pre-release
 * identifiers and a build text; the comparison walks them in that order and leaves the build out.
 * Equality is defined through the same comparison, so two versions can be equal and still print
 * differently.
 */
#include "services/update/semantic_version.h"

#include <QRegularExpression>

SemanticVersion::SemanticVersion(quint64 major, quint64 minor, quint64 patch, QStringList preRelease,
                                 QString build)
    : m_major(major), m_minor(minor), m_patch(patch), m_preRelease(std::move(preRelease)),
      m_build(std::move(build))
{
}

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text)
{
    // Group 1 holds the numbers, 2 the pre-release part and 3 the build text, the last two without
    // their sign. The end is \z because $ would also match before a final line feed.
    static const QRegularExpression syntax(
        QStringLiteral(R"(^(\d+(?:\.\d+)*)(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?)"
                       R"((?:\+([0-9A-Za-z.-]+))?\z)"));
    const QRegularExpressionMatch m = syntax.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QStringList numbers = m.captured(1).split(QLatin1Char('.'));
    quint64 parts[3] = {0, 0, 0};
    // Missing numbers stay 0, so "1.2" is 1.2.0. A fourth number is never converted, so even a
    // huge one cannot make the parse fail.
    for (int i = 0; i < 3 && i < numbers.size(); ++i) {
        bool ok = false;
        parts[i] = numbers[i].toULongLong(&ok);
        if (!ok) // too large to hold
            return std::nullopt;
    }
    QStringList pre;
    // Splitting an empty text would give a list with one empty identifier, and the version would
    // then rank as a pre-release.
    if (m.capturedLength(2) > 0)
        pre = m.captured(2).split(QLatin1Char('.'));
    return SemanticVersion(parts[0], parts[1], parts[2], pre, m.captured(3));
}

// The three numbers are written even when the source had fewer: "1+b5" comes back as "1.0.0+b5".
QString SemanticVersion::toString() const
{
    QString s = QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch);
    if (!m_preRelease.isEmpty())
        s += QLatin1Char('-') + m_preRelease.join(QLatin1Char('.'));
    if (!m_build.isEmpty())
        s += QLatin1Char('+') + m_build;
    return s;
}

namespace {

bool isNumeric(const QString& id)
{
    for (QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Numeric identifiers may be longer than any integer type: compare them as digit strings.
std::strong_ordering compareNumeric(QStringView a, QStringView b)
{
    // Without leading zeros the longer digit string is the larger number, and strings of equal
    // length compare digit by digit: "010" becomes "10", which beats "9" by length. The last digit
    // stays, so "00" becomes "0".
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() <=> b.size();
    const int c = a.compare(b);
    return c <=> 0;
}

// Digits-only identifiers rank below the others, whatever their value: 2 comes before 10, and 10
// before "alpha".
std::strong_ordering compareIdentifier(const QString& a, const QString& b)
{
    const bool an = isNumeric(a);
    const bool bn = isNumeric(b);
    if (an && bn)
        return compareNumeric(a, b);
    if (an != bn)
        return an ? std::strong_ordering::less : std::strong_ordering::greater;
    const int c = QString::compare(a, b, Qt::CaseSensitive); // by character code
    return c <=> 0;
}

} // namespace

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const
{
    if (auto c = m_major <=> other.m_major; c != 0)
        return c;
    if (auto c = m_minor <=> other.m_minor; c != 0)
        return c;
    if (auto c = m_patch <=> other.m_patch; c != 0)
        return c;
    // With equal numbers the release wins over its pre-releases: 2.0.0 is greater than 2.0.0-rc.1.
    if (m_preRelease.isEmpty() != other.m_preRelease.isEmpty())
        return m_preRelease.isEmpty() ? std::strong_ordering::greater : std::strong_ordering::less;
    const qsizetype n = std::min(m_preRelease.size(), other.m_preRelease.size());
    // The first differing pair decides: rc.1 against rc.2 is equal at index 0 and less at index 1.
    for (qsizetype i = 0; i < n; ++i) {
        if (auto c = compareIdentifier(m_preRelease[i], other.m_preRelease[i]); c != 0)
            return c;
    }
    return std::strong_ordering::equal;
}
