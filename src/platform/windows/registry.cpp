#include "platform/windows/registry.h"

#include <string_view>
#include <vector>

namespace winplatform {

namespace {

// Closes the key on every way out.
class Key
{
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

LSTATUS setString(HKEY key, const wchar_t* name, const std::wstring& value)
{
    // The size counts the terminating NUL, which REG_SZ data must carry.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
}

bool usablePath(const std::wstring& path)
{
    // A double quote cannot occur in a Windows path; one here would end the quoted path early
    // and let the rest of the text become arguments of the command.
    return !path.empty() && path.find(L'"') == std::wstring::npos;
}

std::wstring quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

// The executable a Run value starts: the value without blanks around it and without the quotes
// that this program (and many others) put around the path.
std::wstring commandPath(std::wstring_view value)
{
    while (!value.empty() && (value.front() == L' ' || value.front() == L'\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == L' ' || value.back() == L'\t'))
        value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        value = value.substr(1, value.size() - 2);
    std::wstring path(value);
    for (auto& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

bool samePath(const std::wstring& a, const std::wstring& b)
{
    // File names on Windows ignore letter case.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

} // namespace

LSTATUS registerUrlScheme(const std::wstring& executablePath, HKEY root)
{
    if (!usablePath(executablePath))
        return ERROR_INVALID_PARAMETER;
    Key scheme;
    LSTATUS status = RegCreateKeyExW(root, urlSchemeKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                                     nullptr, scheme.out(), nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = setString(scheme.get(), L"URL Protocol", std::wstring());
    if (status != ERROR_SUCCESS)
        return status;
    Key command;
    status = RegCreateKeyExW(scheme.get(), L"shell\\open\\command", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                             command.out(), nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    return setString(command.get(), nullptr, quoted(executablePath) + L" \"%1\"");
}

LSTATUS setStartAtLogin(bool enabled, const std::wstring& valueName, const std::wstring& executablePath,
                        HKEY root)
{
    if (valueName.empty() || !usablePath(executablePath))
        return ERROR_INVALID_PARAMETER;
    if (enabled) {
        Key run;
        const LSTATUS status =
            RegCreateKeyExW(root, runKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, run.out(), nullptr);
        if (status != ERROR_SUCCESS)
            return status;
        return setString(run.get(), valueName.c_str(), quoted(executablePath));
    }
    Key run;
    LSTATUS status = RegOpenKeyExW(root, runKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, run.out());
    if (status == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS; // nothing starts with the session, so nothing to undo
    if (status != ERROR_SUCCESS)
        return status;
    const auto current = readRegistryString(run.get(), std::wstring(), valueName);
    if (!current || !samePath(commandPath(*current), commandPath(executablePath)))
        return ERROR_SUCCESS;
    status = RegDeleteValueW(run.get(), valueName.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

std::optional<std::wstring> readRegistryString(HKEY root, const std::wstring& subKey,
                                               const std::wstring& valueName)
{
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    const wchar_t* sub = subKey.empty() ? nullptr : subKey.c_str();
    const wchar_t* name = valueName.empty() ? nullptr : valueName.c_str();
    DWORD bytes = 0;
    LSTATUS status = RegGetValueW(root, sub, name, flags, nullptr, nullptr, &bytes);
    // The value can grow between the two calls; ask again with the new size.
    for (int attempt = 0; attempt < 4 && status == ERROR_SUCCESS; ++attempt) {
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegGetValueW(root, sub, name, flags, nullptr, buffer.data(), &size);
        if (status == ERROR_SUCCESS)
            return std::wstring(buffer.data()); // RegGetValueW ends the text with a NUL
        if (status == ERROR_MORE_DATA) {
            bytes = size;
            status = ERROR_SUCCESS;
        }
    }
    return std::nullopt;
}

} // namespace winplatform
