#include "services/database/history_value.h"

#include "services/database/settled_album.h"

#include "core/bounded_json.h"

#include <cstring>
#include <thread>

namespace {

constexpr std::string_view kHead = R"("{\"albums\":\"[)";
constexpr std::string_view kTail = R"(]\"}")";
// A quote of the array text, as the file holds it: escaped for the history text, then for the file.
constexpr std::string_view kQuote = R"(\\\")";
constexpr std::string_view kNextQuote = R"(,\\\")";

std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    appendJsonEscaped(out, text);
    return out;
}

} // namespace

const std::string& AlbumText::text() const
{
    if (m_file) {
        std::call_once(m_once, [this] {
            AlbumPartReader reader;
            if (const auto text = reader.read(m_stored))
                m_text = std::string(*text);
        });
    }
    return m_text;
}

std::optional<std::string_view> AlbumPartReader::read(std::string_view part)
{
    // No escape is shorter than what it stands for: each level fits in the size of the one above.
    const std::size_t size = part.size();
    for (auto* buffer : {&m_once, &m_twice, &m_text}) {
        if (buffer->size() < size)
            buffer->resize(size);
    }
    if (const char* text = readThriceEscapedText(part.data(), part.data() + size, m_text.data()))
        return std::string_view(m_text.data(), std::size_t(text - m_text.data()));
    const char* once = readJsonStringText(part.data(), part.data() + size, m_once.data());
    if (!once)
        return std::nullopt;
    const char* twice = readJsonStringText(m_once.data(), once, m_twice.data());
    if (!twice)
        return std::nullopt;
    const char* text = readJsonStringText(m_twice.data(), twice, m_text.data());
    if (!text)
        return std::nullopt;
    return std::string_view(m_text.data(), std::size_t(text - m_text.data()));
}

std::optional<QString> AlbumText::settledFolder() const
{
    if (m_file)
        return m_settled;
    QString folder;
    if (isSettledAlbum(m_text, folder))
        return folder;
    return std::nullopt;
}

std::string_view AlbumText::fileForm() const
{
    if (m_file)
        return m_stored;
    std::call_once(m_once, [this] { m_fileForm = escaped(escaped(escaped(m_text))); });
    return m_fileForm;
}

std::string HistoryValue::text() const
{
    std::string array = "[";
    for (const auto& album : m_albums) {
        if (array.size() > 1)
            array += ',';
        array += '"';
        appendJsonEscaped(array, album->text());
        array += '"';
    }
    array += ']';
    std::string history = "{\"albums\":\"";
    appendJsonEscaped(history, array);
    history += "\"}";
    return history;
}

void HistoryValue::appendLiteral(StoreSink& out) const
{
    // Escaping maps each character on its own, so the escaped whole is the escaped parts
    // joined: a quote of the array text appears twice escaped (\\\"), an album three times.
    out += kHead;
    bool first = true;
    for (const auto& album : m_albums) {
        out += first ? kQuote : kNextQuote;
        first = false;
        out += album->fileForm();
        out += kQuote;
    }
    out += kTail;
}

std::string HistoryValue::layout() const
{
    return historyLayout(m_albums);
}

std::size_t HistoryValue::literalSize() const
{
    std::size_t size = kHead.size() + kTail.size();
    for (const auto& album : m_albums)
        size += kNextQuote.size() + album->fileForm().size() + kQuote.size();
    return m_albums.empty() ? size : size - 1; // the first album has no comma
}

std::size_t HistoryValue::sharedPrefix(const StoreValue& older) const
{
    if (&older == this)
        return literalSize();
    std::size_t shared = kHead.size();
    std::size_t count = 0;
    auto sharedUpTo = [&](std::size_t theirCount) {
        // Both end alike once every album is the same: the whole literal is shared.
        return count == m_albums.size() && count == theirCount ? shared + kTail.size() : shared;
    };
    if (const auto* other = dynamic_cast<const HistoryValue*>(&older)) {
        const auto& theirs = other->m_albums;
        for (; count < m_albums.size() && count < theirs.size(); ++count) {
            const std::string_view mine = m_albums[count]->fileForm();
            const std::string_view their = theirs[count]->fileForm();
            // The same album, or the same part of the same file read.
            if (m_albums[count] != theirs[count] && (mine.data() != their.data() || mine.size() != their.size()))
                break;
            shared += (count == 0 ? kQuote.size() : kNextQuote.size()) + mine.size() + kQuote.size();
        }
        return sharedUpTo(theirs.size());
    }
    const auto literal = older.storedLiteral();
    if (!literal || !literal->starts_with(kHead))
        return 0;
    // An album read from that literal and still at the place it was read from holds the
    // literal's own bytes there, and the quotes around it are those found there as the literal
    // was cut (or those the seal that told its layout vouches for): they are not looked at again,
    // which would bring every page of a long file in for a write that changes its end.
    for (; count < m_albums.size(); ++count) {
        const std::string_view quote = count == 0 ? kQuote : kNextQuote;
        const std::string_view form = m_albums[count]->fileForm();
        const std::size_t at = shared + quote.size();
        if (literal->size() < at + form.size() + kQuote.size() || form.data() != literal->data() + at)
            break;
        shared = at + form.size() + kQuote.size();
    }
    if (count == m_albums.size() && literal->size() == shared + kTail.size() && literal->ends_with(kTail))
        return shared + kTail.size();
    return shared;
}

namespace {

// Cuts the albums' parts from [p, end), which starts at an album's opening quote (after a comma
// unless it is the first album): false for anything but the form HistoryValue writes.
bool cutParts(const char* p, const char* end, bool first, std::vector<std::string_view>& parts,
              std::vector<std::optional<QString>>* settled)
{
    while (p != end) {
        const std::string_view quote = first ? kQuote : kNextQuote;
        first = false;
        if (std::size_t(end - p) < quote.size() || std::string_view(p, quote.size()) != quote)
            return false;
        p += quote.size();
        const char* start = p;
        if (settled) {
            // Walked as it is cut: a settled album's walk finds where its part ends.
            QString folder;
            if (const char* partEnd = settledAlbumPartEnd(start, end, folder)) {
                parts.emplace_back(start, std::size_t(partEnd - start));
                settled->emplace_back(std::move(folder));
                p = partEnd + kQuote.size();
                continue;
            }
            settled->emplace_back();
        }
        // Each level of escaping doubles the backslashes before a quote and adds one: a quote of
        // the album's text comes after 7 + 8n of them, the one that closes the album after
        // 3 + 8n (n backslashes of the text before it). Anything else is another form.
        for (;;) {
            const auto* q = findQuote(p, end);
            if (!q)
                return false;
            p = q + 1;
            const std::size_t backslashes = backslashesBefore(q, start);
            if (backslashes % 8 == 3) {
                parts.emplace_back(start, std::size_t(q - 3 - start));
                break;
            }
            if (backslashes % 8 != 7)
                return false;
        }
    }
    return true;
}

// A place after `from` where, in the form HistoryValue writes, one album ends and the next
// begins: after a quote that 3 + 8n backslashes precede and that a comma and the next album's
// quote follow. Null when none is found.
const char* albumBoundaryAfter(const char* from, const char* begin, const char* end)
{
    for (const char* p = from;;) {
        const auto* q = findQuote(p, end);
        if (!q)
            return nullptr;
        p = q + 1;
        if (backslashesBefore(q, begin) % 8 == 3 &&
            std::string_view(p, std::size_t(end - p)).starts_with(kNextQuote))
            return p;
    }
}

} // namespace

std::optional<std::vector<std::string_view>> albumFileForms(std::string_view literal,
                                                            std::vector<std::optional<QString>>* settled)
{
    if (literal.size() < kHead.size() + kTail.size() || !literal.starts_with(kHead) ||
        !literal.ends_with(kTail))
        return std::nullopt;
    const char* begin = literal.data() + kHead.size();
    const char* end = literal.data() + literal.size() - kTail.size();
    std::vector<std::string_view> parts;
    // A long history is cut by two threads, each from an album's start. The place found in the
    // middle is taken only when the first half's cutting ends there, exactly as cutting the
    // whole would pass it; otherwise the whole is cut by one.
    constexpr std::ptrdiff_t kTwoThreads = std::ptrdiff_t(8) << 20;
    if (end - begin >= kTwoThreads) {
        if (const char* middle = albumBoundaryAfter(begin + (end - begin) / 2, begin, end)) {
            std::vector<std::string_view> second;
            std::vector<std::optional<QString>> secondSettled;
            bool secondCut = false;
            std::thread other([&] {
                secondCut = cutParts(middle, end, false, second, settled ? &secondSettled : nullptr);
            });
            const bool firstCut = cutParts(begin, middle, true, parts, settled);
            other.join();
            if (firstCut && secondCut) {
                parts.insert(parts.end(), second.begin(), second.end());
                if (settled)
                    settled->insert(settled->end(), std::make_move_iterator(secondSettled.begin()),
                                    std::make_move_iterator(secondSettled.end()));
                return parts;
            }
            parts.clear();
            if (settled)
                settled->clear();
        }
    }
    if (!cutParts(begin, end, true, parts, settled))
        return std::nullopt;
    return parts;
}

namespace {

constexpr std::string_view kLayoutMark = "history-layout-1:";

void putNumber(std::string& out, std::uint64_t n)
{
    do {
        out += char((n & 0x7f) | (n > 0x7f ? 0x80 : 0));
        n >>= 7;
    } while (n);
}

bool takeNumber(std::string_view& in, std::uint64_t& n)
{
    n = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (in.empty())
            return false;
        const auto byte = static_cast<unsigned char>(in.front());
        in.remove_prefix(1);
        n |= std::uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

} // namespace

std::string historyLayout(const std::vector<LaidOutAlbum>& albums)
{
    std::string out(kLayoutMark);
    putNumber(out, albums.size());
    for (const auto& album : albums) {
        putNumber(out, album.size);
        out += album.settledFolder ? '\1' : '\0';
        if (album.settledFolder) {
            const QByteArray bytes = album.settledFolder->toUtf8();
            putNumber(out, std::uint64_t(bytes.size()));
            out.append(bytes.constData(), std::size_t(bytes.size()));
        }
    }
    return out;
}

std::string historyLayout(const std::vector<std::shared_ptr<const AlbumText>>& albums)
{
    std::vector<LaidOutAlbum> laidOut;
    laidOut.reserve(albums.size());
    for (const auto& album : albums)
        laidOut.push_back({album->fileForm().size(), album->settledFolder()});
    return historyLayout(laidOut);
}

std::optional<std::vector<std::string_view>> albumFileFormsLaidOut(std::string_view literal, std::string_view layout,
                                                                   std::vector<std::optional<QString>>* settled)
{
    if (!layout.starts_with(kLayoutMark) || !literal.starts_with(kHead) || !literal.ends_with(kTail) ||
        literal.size() < kHead.size() + kTail.size())
        return std::nullopt;
    layout.remove_prefix(kLayoutMark.size());
    std::uint64_t count = 0;
    if (!takeNumber(layout, count) || count > literal.size())
        return std::nullopt;
    std::string_view rest = literal.substr(kHead.size(), literal.size() - kHead.size() - kTail.size());
    std::vector<std::string_view> parts;
    std::vector<std::optional<QString>> found;
    parts.reserve(std::size_t(count));
    found.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string_view quote = i == 0 ? kQuote : kNextQuote;
        std::uint64_t size = 0, folderSize = 0;
        if (!takeNumber(layout, size) || layout.empty() || size > rest.size() ||
            rest.size() - quote.size() < size + kQuote.size())
            return std::nullopt;
        const std::string_view around = rest.substr(0, quote.size() + std::size_t(size) + kQuote.size());
        const std::string_view part = around.substr(quote.size(), std::size_t(size));
        rest.remove_prefix(around.size());
        const char known = layout.front();
        layout.remove_prefix(1);
        if (known == '\1') {
            // The quotes around an album told settled are not looked at: that would bring every
            // page of a long history in, and the seal that told its layout vouches for the bytes.
            if (!takeNumber(layout, folderSize) || folderSize > layout.size())
                return std::nullopt;
            found.emplace_back(QString::fromUtf8(layout.data(), qsizetype(folderSize)));
            layout.remove_prefix(std::size_t(folderSize));
        } else if (known == '\0' && around.starts_with(quote) && around.ends_with(kQuote)) {
            // Those around one to be read are checked on the way, as its bytes are read anyway.
            found.emplace_back();
        } else {
            return std::nullopt;
        }
        parts.push_back(part);
    }
    if (!rest.empty() || !layout.empty())
        return std::nullopt;
    if (settled)
        *settled = std::move(found);
    return parts;
}
