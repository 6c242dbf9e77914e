// A purchase link as the system hands it over: any text. The token that comes out is one URI
// component that cannot change the store request it is put into, and it decodes to whole
// characters: what the link carried between its "zvrdl://" and its last character.

#include "fuzz_check.h"
#include "shop/purchase_link.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString link = QString::fromUtf8(fuzzBytes(data, size));
    const QString token = getTokenFromUrl(link);
    for (QChar c : token) {
        const char l = c.toLatin1();
        const bool plain = (l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z') || (l >= '0' && l <= '9') ||
                           (l != 0 && QByteArrayLiteral("-_.~!*'()%").contains(l));
        FUZZ_CHECK(c.unicode() < 0x80 && plain, link);
    }
    if (link.size() <= 8)
        return 0;
    const QString carried = QUrl::fromPercentEncoding(token.toLatin1());
    FUZZ_CHECK((carried.isValidUtf16() && !carried.contains(QChar::ReplacementCharacter)) ||
                   link.contains(QChar::ReplacementCharacter),
               link);
    // The link is its first 8 units (with the rest of a character cut there), the token, and one
    // last character.
    const qsizetype start = link[8].isLowSurrogate() ? 9 : 8;
    FUZZ_CHECK(link.mid(start).startsWith(carried), link);
    const QString rest = link.mid(start + carried.size());
    const bool oneCharacter =
        rest.size() == 1 || (rest.size() == 2 && rest[0].isHighSurrogate() && rest[1].isLowSurrogate());
    FUZZ_CHECK(oneCharacter || (rest.isEmpty() && start >= link.size()), link);
    return 0;
}
