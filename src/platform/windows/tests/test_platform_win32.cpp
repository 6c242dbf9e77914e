// Tests of the Win32 platform layer. On Linux they run under wine, which stands in for Windows
// well for the registry, file locks and the system queries, but cannot show two properties:
//  - DPAPI is not bound to the user under wine (its key does not come from the user's logon
//    secret), so nothing here proves that another user cannot read a protected secret;
//  - wine trusts a self-signed Authenticode certificate, so refusal of an untrusted root is only
//    checked when these tests run on Windows itself (see the signature cases).

#include "test_harness.h"

#include "platform/windows/file_lock.h"
#include "platform/windows/registry.h"
#include "platform/windows/secret.h"
#include "platform/windows/signature.h"
#include "platform/windows/system_info.h"

#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace winplatform;

namespace {

const std::wstring appName = L"Zavro Downloader";
// A path with blanks and characters outside ASCII, including one outside the BMP.
const std::wstring unicodeExe = L"C:\\Users\\J\u00fcrgen \u00d1and\u00fa\\AppData\\Local\\Zavro "
                                L"\u97f3\u697d \U0001F3B5\\zavro-downloader.exe";
const std::wstring programFilesExe = L"C:\\Program Files\\Zavro Downloader\\zavro-downloader.exe";

bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring folderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

// A key of its own below HKEY_CURRENT_USER that stands in for the hive, so that a run on a
// developer's Windows machine leaves the real registration alone.
class ScratchRoot
{
public:
    explicit ScratchRoot(const std::wstring& name) : m_path(L"Software\\ZavroPlatformTests\\" + name)
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &m_key, nullptr) == ERROR_SUCCESS);
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    ~ScratchRoot()
    {
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    HKEY key() const { return m_key; }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
};

struct RawValue
{
    DWORD type = REG_NONE;
    std::wstring text;
};

// Reads a value with the plain registry call, independently of the layer's own reader.
std::optional<RawValue> rawValue(HKEY root, const std::wstring& subKey, const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &bytes);
    if (status == ERROR_SUCCESS) {
        std::vector<BYTE> data(bytes + sizeof(wchar_t), 0);
        status = RegQueryValueExW(key, name, nullptr, &value.type, data.data(), &bytes);
        if (status == ERROR_SUCCESS && (value.type == REG_SZ || value.type == REG_EXPAND_SZ))
            value.text = reinterpret_cast<const wchar_t*>(data.data());
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool keyExists(HKEY root, const std::wstring& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

DWORD valueCount(HKEY root, const std::wstring& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(key);
    return count;
}

void writeString(HKEY root, const std::wstring& subKey, const wchar_t* name, const std::wstring& value)
{
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS);
    const auto bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(key);
    REQUIRE(status == ERROR_SUCCESS);
}

const std::wstring commandKey = std::wstring(urlSchemeKey) + L"\\shell\\open\\command";

} // namespace

// --- URL scheme -------------------------------------------------------------------------------

TEST_CASE(registry, scheme_registration_is_written_as_windows_reads_it)
{
    ScratchRoot root(L"scheme");
    for (const auto& exe : {programFilesExe, unicodeExe, std::wstring(L"D:\\z.exe")}) {
        harness::Context row(exe);
        CHECK_EQ(registerUrlScheme(exe, root.key()), LSTATUS(ERROR_SUCCESS));
        const auto protocol = rawValue(root.key(), urlSchemeKey, L"URL Protocol");
        REQUIRE(protocol);
        CHECK_EQ(protocol->type, DWORD(REG_SZ));
        CHECK_EQ(protocol->text, std::wstring());
        const auto command = rawValue(root.key(), commandKey, nullptr);
        REQUIRE(command);
        CHECK_EQ(command->type, DWORD(REG_SZ));
        CHECK_EQ(command->text, L"\"" + exe + L"\" \"%1\"");
        CHECK_EQ(readRegistryString(root.key(), commandKey, L""), std::optional(command->text));
    }
}

TEST_CASE(registry, scheme_registration_replaces_an_older_one)
{
    ScratchRoot root(L"scheme-older");
    // What an older installation in another folder left, with a value of the wrong type.
    writeString(root.key(), commandKey, nullptr, L"C:\\Old Place\\zavro-downloader.exe \"%1\"");
    HKEY scheme = nullptr;
    REQUIRE(RegOpenKeyExW(root.key(), urlSchemeKey, 0, KEY_SET_VALUE, &scheme) == ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExW(scheme, L"URL Protocol", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegCloseKey(scheme);

    CHECK_EQ(registerUrlScheme(unicodeExe, root.key()), LSTATUS(ERROR_SUCCESS));
    CHECK_EQ(readRegistryString(root.key(), commandKey, L""),
             std::optional(L"\"" + unicodeExe + L"\" \"%1\""));
    const auto protocol = rawValue(root.key(), urlSchemeKey, L"URL Protocol");
    REQUIRE(protocol);
    CHECK_EQ(protocol->type, DWORD(REG_SZ));

    // Every start registers again; the executable that ran last wins.
    CHECK_EQ(registerUrlScheme(programFilesExe, root.key()), LSTATUS(ERROR_SUCCESS));
    CHECK_EQ(readRegistryString(root.key(), commandKey, L""),
             std::optional(L"\"" + programFilesExe + L"\" \"%1\""));
}

TEST_CASE(registry, unusable_paths_and_registry_errors_are_reported)
{
    ScratchRoot root(L"scheme-errors");
    // A quote would end the quoted path early and turn the rest into arguments.
    CHECK_EQ(registerUrlScheme(L"C:\\a\" --evil \"b.exe", root.key()), LSTATUS(ERROR_INVALID_PARAMETER));
    CHECK_EQ(registerUrlScheme(L"", root.key()), LSTATUS(ERROR_INVALID_PARAMETER));
    CHECK(!keyExists(root.key(), urlSchemeKey));

    // A root the registry does not know: the failure reaches the caller.
    const auto bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7ff0));
    CHECK(registerUrlScheme(programFilesExe, bogus) != ERROR_SUCCESS);
    CHECK(setStartAtLogin(true, appName, programFilesExe, bogus) != ERROR_SUCCESS);
    CHECK(setStartAtLogin(false, appName, programFilesExe, bogus) != ERROR_SUCCESS);
}

TEST_CASE(registry, reader_gives_none_for_missing_or_non_text_values)
{
    ScratchRoot root(L"reader");
    CHECK(!readRegistryString(root.key(), L"Missing\\Key", L"x"));
    writeString(root.key(), L"Some", L"text", L"value");
    CHECK(!readRegistryString(root.key(), L"Some", L"other"));
    HKEY key = nullptr;
    REQUIRE(RegOpenKeyExW(root.key(), L"Some", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    const std::wstring expandable = L"%LOCALAPPDATA%\\Zavro\\z.exe";
    RegSetValueExW(key, L"expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expandable.c_str()),
                   DWORD((expandable.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    CHECK(!readRegistryString(root.key(), L"Some", L"number"));
    CHECK_EQ(readRegistryString(root.key(), L"Some", L"text"), std::optional<std::wstring>(L"value"));
    CHECK_EQ(readRegistryString(root.key(), L"Some", L"expand"), std::optional(expandable));
}

// --- Start with Windows ------------------------------------------------------------------------

TEST_CASE(startup, enabling_writes_the_quoted_path_and_leaves_other_programs_alone)
{
    ScratchRoot root(L"run-enable");
    writeString(root.key(), runKey, L"OtherTool", L"C:\\Tools\\other.exe /background");
    for (const auto& exe : {unicodeExe, programFilesExe}) {
        harness::Context row(exe);
        CHECK_EQ(setStartAtLogin(true, appName, exe, root.key()), LSTATUS(ERROR_SUCCESS));
        const auto value = rawValue(root.key(), runKey, appName.c_str());
        REQUIRE(value);
        CHECK_EQ(value->type, DWORD(REG_SZ));
        CHECK_EQ(value->text, L"\"" + exe + L"\"");
    }
    CHECK_EQ(valueCount(root.key(), runKey), DWORD(2));
    CHECK_EQ(readRegistryString(root.key(), runKey, L"OtherTool"),
             std::optional<std::wstring>(L"C:\\Tools\\other.exe /background"));
}

TEST_CASE(startup, enabling_overwrites_a_value_of_the_same_name)
{
    ScratchRoot root(L"run-overwrite");
    writeString(root.key(), runKey, appName.c_str(), L"C:\\Somewhere Else\\zavro.exe");
    CHECK_EQ(setStartAtLogin(true, appName, programFilesExe, root.key()), LSTATUS(ERROR_SUCCESS));
    CHECK_EQ(readRegistryString(root.key(), runKey, appName), std::optional(L"\"" + programFilesExe + L"\""));
    CHECK_EQ(valueCount(root.key(), runKey), DWORD(1));
}

TEST_CASE(startup, disabling_deletes_only_a_value_that_starts_this_executable)
{
    struct Row
    {
        std::wstring stored;
        bool deleted;
    };
    const std::vector<Row> rows = {
        {L"\"" + unicodeExe + L"\"", true},
        {unicodeExe, true}, // as an older version wrote it, unquoted
        {L"  \"" + unicodeExe + L"\"  ", true},
        {L"c:\\users\\j\u00fcrgen \u00f1and\u00fa\\appdata\\local\\zavro \u97f3\u697d "
         L"\U0001F3B5\\ZAVRO-DOWNLOADER.EXE",
         true},
        {L"C:/Users/J\u00fcrgen \u00d1and\u00fa/AppData/Local/Zavro \u97f3\u697d "
         L"\U0001F3B5/zavro-downloader.exe",
         true},
        {L"C:\\Other Program\\other.exe", false},
        {L"\"" + unicodeExe + L"\" --minimized", false},
        {L"C:\\Users\\J\u00fcrgen \u00d1and\u00fa\\AppData\\Local\\Zavro \u97f3\u697d "
         L"\U0001F3B5\\zavro-downloader.exe.bak",
         false},
        {L"", false},
    };
    for (const auto& row : rows) {
        harness::Context context(row.stored);
        ScratchRoot root(L"run-disable");
        writeString(root.key(), runKey, appName.c_str(), row.stored);
        writeString(root.key(), runKey, L"OtherTool", L"C:\\Tools\\other.exe");
        CHECK_EQ(setStartAtLogin(false, appName, unicodeExe, root.key()), LSTATUS(ERROR_SUCCESS));
        const auto left = readRegistryString(root.key(), runKey, appName);
        if (row.deleted)
            CHECK(!left);
        else
            CHECK_EQ(left, std::optional(row.stored));
        CHECK(readRegistryString(root.key(), runKey, L"OtherTool").has_value());
    }
}

TEST_CASE(startup, disabling_without_an_entry_succeeds_and_creates_nothing)
{
    ScratchRoot root(L"run-absent");
    CHECK_EQ(setStartAtLogin(false, appName, programFilesExe, root.key()), LSTATUS(ERROR_SUCCESS));
    CHECK(!keyExists(root.key(), runKey));
    writeString(root.key(), runKey, L"OtherTool", L"C:\\Tools\\other.exe");
    CHECK_EQ(setStartAtLogin(false, appName, programFilesExe, root.key()), LSTATUS(ERROR_SUCCESS));
    CHECK_EQ(valueCount(root.key(), runKey), DWORD(1));
}

// --- Secret at rest ------------------------------------------------------------------------------
// Under wine the protection is not bound to the Windows user (see the top of this file).

namespace {

std::vector<BYTE> blobOf(const std::wstring& stored)
{
    const std::wstring text = stored.substr(std::wcslen(protectedSecretPrefix));
    DWORD size = 0;
    CryptStringToBinaryW(text.c_str(), DWORD(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                         nullptr);
    std::vector<BYTE> bytes(size);
    CryptStringToBinaryW(text.c_str(), DWORD(text.size()), CRYPT_STRING_BASE64, bytes.data(), &size, nullptr,
                         nullptr);
    return bytes;
}

std::wstring storedOf(const std::vector<BYTE>& blob)
{
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD chars = 0;
    CryptBinaryToStringW(blob.data(), DWORD(blob.size()), flags, nullptr, &chars);
    std::vector<wchar_t> text(chars + 1, L'\0');
    CryptBinaryToStringW(blob.data(), DWORD(blob.size()), flags, text.data(), &chars);
    return protectedSecretPrefix + std::wstring(text.data());
}

} // namespace

TEST_CASE(secret, protected_text_reads_back_and_hides_the_secret)
{
    const std::vector<std::wstring> secrets = {
        L"hunter2",
        L"p\u00e4ssw\u00f6rd \u97f3\u697d \U0001F3B5",
        L"zvrdpapi1:looks-like-a-prefix",
        L"quote\" backslash\\ colon:",
        std::wstring(3000, L'x'),
        L"",
    };
    for (const auto& secret : secrets) {
        harness::Context row(secret.size() > 40 ? secret.substr(0, 40) + L"..." : secret);
        const auto stored = protectSecret(secret);
        REQUIRE(stored);
        CHECK(isProtectedSecret(*stored));
        if (secret.size() >= 4)
            CHECK(stored->find(secret) == std::wstring::npos);
        for (const wchar_t c : *stored)
            CHECK(c > 0x20 && c < 0x7f); // one line of ASCII in the JSON store
        CHECK_EQ(unprotectSecret(*stored), std::optional(secret));
    }
    // Each protection draws fresh randomness: equal secrets do not give equal texts.
    CHECK(*protectSecret(L"same") != *protectSecret(L"same"));
}

TEST_CASE(secret, clear_text_of_older_files_is_told_apart)
{
    for (const auto& text : {std::wstring(L"hunter2"), std::wstring(L""), std::wstring(L"zvrsec1:AAAA"),
                             std::wstring(L"ZVRDPAPI1:AAAA"), std::wstring(L" zvrdpapi1:AAAA")}) {
        harness::Context row(text);
        CHECK(!isProtectedSecret(text));
        CHECK(!unprotectSecret(text));
    }
}

TEST_CASE(secret, damaged_or_foreign_text_is_refused)
{
    const std::wstring secret = L"the proxy password";
    const auto stored = protectSecret(secret);
    REQUIRE(stored);
    const std::vector<BYTE> blob = blobOf(*stored);
    REQUIRE(blob.size() > 64);

    // Every single bit flip: never another secret. The blob ends with the encrypted secret and its
    // MAC; a flip there must be refused. (Wine ignores some header fields that Windows reads, so a
    // flip in the header may pass there, but then it still gives the original secret.)
    size_t refused = 0;
    for (size_t at = 0; at < blob.size(); ++at) {
        auto flipped = blob;
        flipped[at] ^= 0x01;
        const auto result = unprotectSecret(storedOf(flipped));
        harness::Context row("one bit flipped at byte " + std::to_string(at) + " of " +
                             std::to_string(blob.size()));
        if (result)
            CHECK_EQ(*result, secret);
        else
            ++refused;
        if (at + 40 >= blob.size())
            CHECK(!result);
    }
    CHECK(refused > blob.size() / 2);

    std::vector<std::pair<std::string, std::wstring>> damaged;
    damaged.emplace_back("cut in half",
                         storedOf(std::vector<BYTE>(blob.begin(), blob.begin() + blob.size() / 2)));
    damaged.emplace_back("last byte cut", storedOf(std::vector<BYTE>(blob.begin(), blob.end() - 1)));
    damaged.emplace_back("nothing after the prefix", protectedSecretPrefix);
    damaged.emplace_back("not base64", std::wstring(protectedSecretPrefix) + L"!!!not*base64");
    damaged.emplace_back("line break inside", stored->substr(0, 30) + L"\r\n" + stored->substr(30));
    damaged.emplace_back("random bytes", storedOf(std::vector<BYTE>(blob.size(), 0x5a)));
    for (const auto& [label, text] : damaged) {
        harness::Context row(label);
        CHECK(!unprotectSecret(text));
    }
    CHECK_EQ(unprotectSecret(*stored), std::optional(secret));
}

// --- Publisher signature ---------------------------------------------------------------------------
// The fixtures are made at build time: a small program, and a copy signed with a self-signed
// certificate whose common name is "Zavro Test Publisher" (organisation "Zavro Tests").
// Wine trusts that certificate; Windows does not, so there the signed copy must be refused as
// untrusted, which is the refusal of an unknown root that wine cannot show.

namespace {

const std::wstring testPublisher = L"Zavro Test Publisher";

std::wstring fixture(const wchar_t* name)
{
    return folderOf(currentExecutablePath()) + L"\\signature-fixtures\\" + name;
}

bool fileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<char> readFile(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const std::wstring& path, const std::vector<char>& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::wstring scratchFolder(const std::wstring& name)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder = std::wstring(temp) + L"zavro win32 tests \u00e9\u00e8 " + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Offset of the first section's raw data: code the signature's digest covers.
size_t firstSectionOffset(const std::vector<char>& image)
{
    auto read32 = [&](size_t at) {
        DWORD value = 0;
        std::memcpy(&value, image.data() + at, sizeof(value));
        return value;
    };
    const size_t pe = read32(0x3c);
    const WORD optionalHeaderSize = WORD(read32(pe + 20) & 0xffff);
    const size_t firstSection = pe + 24 + optionalHeaderSize;
    return read32(firstSection + 20); // PointerToRawData
}

} // namespace

TEST_CASE(signature, unsigned_files_are_refused)
{
    CHECK_EQ(verifyPublisherSignature(currentExecutablePath(), testPublisher), SignatureCheck::NotSigned);
    const std::wstring unsignedCopy = fixture(L"unsigned-subject.exe");
    REQUIRE(fileExists(unsignedCopy));
    CHECK_EQ(verifyPublisherSignature(unsignedCopy, testPublisher), SignatureCheck::NotSigned);

    const std::wstring folder = scratchFolder(L"unsigned");
    const std::wstring text = folder + L"\\downloader_update.exe";
    REQUIRE(writeFile(text, {'M', 'Z', 'n', 'o', 't', ' ', 'a', 'n', ' ', 'e', 'x', 'e'}));
    CHECK(verifyPublisherSignature(text, testPublisher) != SignatureCheck::Trusted);
    DeleteFileW(text.c_str());
    CHECK_EQ(verifyPublisherSignature(folder + L"\\missing.exe", testPublisher), SignatureCheck::Unreadable);
    CHECK_EQ(verifyPublisherSignature(L"", testPublisher), SignatureCheck::Unreadable);
    CHECK_EQ(verifyPublisherSignature(folder, testPublisher), SignatureCheck::Unreadable);
    RemoveDirectoryW(folder.c_str());
}

TEST_CASE(signature, signed_file_is_accepted_only_for_its_publisher)
{
    const std::wstring signedCopy = fixture(L"signed-subject.exe");
    REQUIRE(fileExists(signedCopy));
    const auto expected = underWine() ? SignatureCheck::Trusted : SignatureCheck::Untrusted;
    CHECK_EQ(verifyPublisherSignature(signedCopy, testPublisher), expected);

    // The whole common name must match: not a part of it, not another letter case, not the
    // organisation.
    const auto otherName = underWine() ? SignatureCheck::OtherPublisher : SignatureCheck::Untrusted;
    for (const auto& name :
         {std::wstring(L"Zavro Test"), std::wstring(L"Zavro Test Publisher Ltd"),
          std::wstring(L"zavro test publisher"), std::wstring(L"Zavro Tests"), std::wstring()}) {
        harness::Context row(name);
        CHECK_EQ(verifyPublisherSignature(signedCopy, name), otherName);
    }
}

// The signed subject carries the product version 1.2.3: offered as any other version, it is
// refused, since its signature covers its version resource.
TEST_CASE(signature, signed_file_is_accepted_only_as_its_own_version)
{
    const std::wstring signedCopy = fixture(L"signed-subject.exe");
    REQUIRE(fileExists(signedCopy));
    const FileVersion signedVersion{1, 2, 3};
    CHECK(productVersion(signedCopy) == signedVersion);
    CHECK(!productVersion(currentExecutablePath()).has_value()); // built without a version resource
    const auto trusted = underWine() ? SignatureCheck::Trusted : SignatureCheck::Untrusted;
    CHECK_EQ(verifyPublisherSignature(signedCopy, testPublisher, signedVersion), trusted);
    const auto other = underWine() ? SignatureCheck::OtherVersion : SignatureCheck::Untrusted;
    for (const FileVersion offered : {FileVersion{1, 2, 4}, FileVersion{1, 3, 3}, FileVersion{2, 2, 3}}) {
        harness::Context row(std::to_wstring(offered.major) + L"." + std::to_wstring(offered.minor) + L"." +
                             std::to_wstring(offered.patch));
        CHECK_EQ(verifyPublisherSignature(signedCopy, testPublisher, offered), other);
    }
}

TEST_CASE(signature, tampered_signed_file_is_refused)
{
    const std::vector<char> original = readFile(fixture(L"signed-subject.exe"));
    REQUIRE(original.size() > 4096);
    const std::wstring folder = scratchFolder(L"tampered");
    const std::wstring copy = folder + L"\\downloader_update.exe";

    const size_t code = firstSectionOffset(original);
    REQUIRE(code > 0 && code + 64 < original.size());
    const std::vector<std::pair<std::string, size_t>> bytes = {
        {"first byte of the code", code},
        {"inside the code", code + 40},
        {"DOS stub text", 0x50},
    };
    for (const auto& [label, at] : bytes) {
        harness::Context row(label);
        auto changed = original;
        changed[at] ^= 0x01;
        REQUIRE(writeFile(copy, changed));
        CHECK_EQ(verifyPublisherSignature(copy, testPublisher), SignatureCheck::Tampered);
    }
    // The untouched copy at the same place passes, so the refusals above come from the change.
    REQUIRE(writeFile(copy, original));
    CHECK_EQ(verifyPublisherSignature(copy, testPublisher),
             underWine() ? SignatureCheck::Trusted : SignatureCheck::Untrusted);
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

// --- File lock -----------------------------------------------------------------------------------

namespace {

HANDLE openShared(const std::wstring& path)
{
    // The share mode the store file is opened with: others may open it, the lock keeps them out.
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

constexpr DWORD childAcquired = 0;
constexpr DWORD childRefused = 2;
constexpr DWORD childCannotOpen = 3;

// Second process: tries the lock once and reports what it got through its exit code.
int tryLockInChild(const std::wstring& path)
{
    const HANDLE file = openShared(path);
    if (file == INVALID_HANDLE_VALUE)
        return int(childCannotOpen);
    const bool locked = lockFile(file);
    if (locked)
        unlockFile(file);
    CloseHandle(file);
    return int(locked ? childAcquired : childRefused);
}

std::optional<DWORD> runChildOnce(std::wstring commandLine, bool& mayRetry)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    mayRetry = false;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "    the lock child could not start (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        mayRetry = true;
        return std::nullopt;
    }
    CloseHandle(process.hThread);
    // A lock that waited for the holder would never return while this process holds it; the
    // limit only keeps such a fault from hanging the run.
    const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    const DWORD waitError = waited == WAIT_FAILED ? GetLastError() : 0;
    DWORD code = STILL_ACTIVE;
    if (waited == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0) {
        std::fprintf(stderr, "    the lock child did not end (wait result %lu, error %lu)\n",
                     static_cast<unsigned long>(waited), static_cast<unsigned long>(waitError));
        mayRetry = waited == WAIT_FAILED;
        return std::nullopt;
    }
    return code;
}

// Under wine in CI, one child of the many these tests start failed to run at all, well before any
// time limit, and the next ones ran; the lock is what is under test, so a child that could not
// start or be waited for is tried again. A child that waited for the lock is never retried.
std::optional<DWORD> runChild(const std::wstring& path)
{
    const std::wstring commandLine = L"\"" + currentExecutablePath() + L"\" --try-lock \"" + path + L"\"";
    bool mayRetry = true;
    std::optional<DWORD> code;
    for (int attempt = 1; attempt <= 3 && mayRetry && !code; ++attempt) {
        if (attempt > 1)
            Sleep(250 * attempt);
        code = runChildOnce(commandLine, mayRetry);
    }
    return code;
}

} // namespace

TEST_CASE(lock, second_writer_in_this_process_is_refused)
{
    const std::wstring folder = scratchFolder(L"lock");
    const std::wstring path = folder + L"\\down\u00efoader.gs";
    const HANDLE first = openShared(path);
    const HANDLE second = openShared(path);
    REQUIRE(first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE);

    CHECK(lockFile(first));
    CHECK(!lockFile(second));
    // The holder writes, also past the old end.
    DWORD done = 0;
    CHECK(WriteFile(first, "{\"settings\":\"{}\"}", 17, &done, nullptr) && done == 17);
    if (!underWine()) {
        // Windows locks are mandatory: the other handle can neither read nor write meanwhile.
        // Wine keeps locks only against other locks, so this part runs on Windows alone.
        char byte = 0;
        SetFilePointer(second, 0, nullptr, FILE_BEGIN);
        CHECK(!ReadFile(second, &byte, 1, &done, nullptr));
        CHECK(!WriteFile(second, "x", 1, &done, nullptr));
    }
    unlockFile(first);

    CHECK(lockFile(second));
    CHECK(!lockFile(first));
    unlockFile(second);
    CHECK(lockFile(first));
    unlockFile(first);

    CHECK(!lockFile(INVALID_HANDLE_VALUE));
    CloseHandle(first);
    CloseHandle(second);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_CASE(lock, other_process_is_refused_at_once_and_gets_the_lock_after_release)
{
    const std::wstring folder = scratchFolder(L"lock-process");
    const std::wstring path = folder + L"\\downloader.gs";
    const HANDLE file = openShared(path);
    REQUIRE(file != INVALID_HANDLE_VALUE);

    REQUIRE(lockFile(file));
    CHECK_EQ(runChild(path), std::optional<DWORD>(childRefused));
    unlockFile(file);
    CHECK_EQ(runChild(path), std::optional<DWORD>(childAcquired));
    // A holder that closes its handle without unlocking releases the lock too.
    REQUIRE(lockFile(file));
    CloseHandle(file);
    CHECK_EQ(runChild(path), std::optional<DWORD>(childAcquired));
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

// --- Version, locale, paths ----------------------------------------------------------------------

namespace {

bool allDigits(const std::wstring& text)
{
    if (text.empty())
        return false;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return true;
}

bool allOf(const std::wstring& text, int (*test)(wint_t))
{
    for (const wchar_t c : text) {
        if (c > 0x7f || !test(wint_t(c)))
            return false;
    }
    return !text.empty();
}

std::vector<std::wstring> split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::wstring::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

TEST_CASE(system, version_text_is_well_formed)
{
    const std::wstring text = osVersionText();
    harness::Context row(text);
    REQUIRE(text.rfind(L"Windows ", 0) == 0);
    const std::wstring rest = text.substr(8);
    const std::vector<std::wstring> numbers = split(rest.substr(0, rest.find(L' ')), L'.');
    REQUIRE(numbers.size() == 3);
    for (const auto& n : numbers)
        CHECK(allDigits(n));
    CHECK(std::stoul(numbers[0]) >= 6); // Vista or later: what the API calls above need
    for (const wchar_t c : text)
        CHECK(c >= 0x20 && c < 0x7f); // goes into the User-Agent header
}

TEST_CASE(system, locale_name_is_well_formed)
{
    // Language, then optionally a script (four letters), then optionally a region (two letters or
    // three digits): the shape the canonical-locale rule of the program splits.
    const std::wstring name = userLocaleName();
    harness::Context row(name);
    const std::vector<std::wstring> parts = split(name, L'-');
    REQUIRE(!parts.empty());
    CHECK(parts[0].size() >= 2 && parts[0].size() <= 3 && allOf(parts[0], iswlower));
    size_t next = 1;
    if (next < parts.size() && parts[next].size() == 4) {
        CHECK(std::iswupper(parts[next][0]) && allOf(parts[next].substr(1), iswlower));
        ++next;
    }
    if (next < parts.size()) {
        const auto& region = parts[next];
        CHECK((region.size() == 2 && allOf(region, iswupper)) || (region.size() == 3 && allDigits(region)));
        ++next;
    }
    CHECK_EQ(next, parts.size());
}

TEST_CASE(system, dark_apps_are_read_from_the_personalize_key)
{
    ScratchRoot root(L"theme");
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    CHECK(!appsUseDarkTheme(root.key())); // no value: Windows before 10 has only light apps
    auto setValue = [&](DWORD type, DWORD number) {
        HKEY k = nullptr;
        REQUIRE(RegCreateKeyExW(root.key(), key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                                nullptr) == ERROR_SUCCESS);
        RegSetValueExW(k, L"AppsUseLightTheme", 0, type, reinterpret_cast<const BYTE*>(&number),
                       sizeof(number));
        RegCloseKey(k);
    };
    setValue(REG_DWORD, 0);
    CHECK(appsUseDarkTheme(root.key()));
    setValue(REG_DWORD, 1);
    CHECK(!appsUseDarkTheme(root.key()));
    setValue(REG_BINARY, 0); // not a DWORD: no answer, so light
    CHECK(!appsUseDarkTheme(root.key()));
}

TEST_CASE(system, executable_path_is_absolute_and_exists)
{
    const std::wstring path = currentExecutablePath();
    harness::Context row(path);
    CHECK(path.size() > 3 && ((path[1] == L':' && path[2] == L'\\') || path.rfind(L"\\\\", 0) == 0));
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    CHECK(CompareStringOrdinal(name.c_str(), -1, L"test_platform_win32.exe", -1, TRUE) == CSTR_EQUAL);
    CHECK(fileExists(path));
}

TEST_CASE(system, user_sid_is_the_same_string_sid_each_time)
{
    const std::wstring sid = currentUserSid();
    harness::Context row(sid);
    REQUIRE(sid.rfind(L"S-1-", 0) == 0);
    for (const wchar_t c : sid)
        CHECK((c >= L'0' && c <= L'9') || c == L'-' || c == L'S');
    CHECK(currentUserSid() == sid);
}

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"--try-lock")
        return tryLockInChild(argv[2]);
    std::string group;
    if (argc >= 2) {
        for (const wchar_t* c = argv[1]; *c; ++c)
            group += char(*c);
    }
    return harness::runAll(group);
}
