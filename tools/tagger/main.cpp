// tagger --config NAME.tag AUDIO
// Writes the tags listed in NAME.tag into AUDIO and embeds the picture that its "picture"
// key names. Relative names are read from the current folder. Exits 0 on success; otherwise
// prints the reason on standard error and exits non-zero.

#include "tag_config.h"
#include "tag_writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The enum is unscoped so that run() can return its values directly as the int exit code: Usage
// marks a wrong command line, Failed any later error.
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

// Only a file that cannot be opened gives nullopt. An empty file gives an empty string, which
// run() passes on to the parser. Binary mode keeps the bytes as they are, without line-end
// translation on Windows.
std::optional<std::string> readWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The downloader's own limit for covers: a picture far larger is not a cover, and would be
// written into every track.
constexpr std::uintmax_t kMaxPictureBytes = 16 * 1024 * 1024;

// Opening at the end lets tellg() give the size before any memory is taken. run() skips pictures
// over the limit beforehand, so one that is too large here, say because it grew since, counts as
// unreadable. The limit also keeps the cast to unsigned int exact.
std::optional<TagLib::ByteVector> readPicture(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || std::uintmax_t(size) > kMaxPictureBytes)
        return std::nullopt;
    TagLib::ByteVector bytes(static_cast<unsigned int>(size), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(bytes.data(), size))
        return std::nullopt;
    return bytes;
}

std::string shown(const fs::path& path)
{
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

int run(const std::vector<fs::path>& args)
{
    // The entry points leave out the program name, so a valid call has exactly three entries.
    if (args.size() != 3 || args[0] != "--config") {
        std::cerr << "usage: tagger --config NAME.tag AUDIO\n";
        return Usage;
    }
    const fs::path& configPath = args[1];
    const fs::path& audioPath = args[2];

    const auto text = readWholeFile(configPath);
    if (!text) {
        std::cerr << "cannot read the tag file " << shown(configPath) << "\n";
        return Failed;
    }
    TagConfig config;
    std::string error;
    if (!TagConfig::parse(*text, config, error)) {
        std::cerr << shown(configPath) << ": " << error << "\n";
        return Failed;
    }
    if (!fs::is_regular_file(audioPath)) {
        std::cerr << "no audio file " << shown(audioPath) << "\n";
        return Failed;
    }

    // Stays empty when no picture is named, or when it is missing, too large or of another format;
    // the tags are still written then. Only a picture within the limit that cannot be read ends
    // the run.
    std::optional<CoverPicture> picture;
    const std::string pictureName = config.get("picture");
    if (!pictureName.empty()) {
        // The char8_t string tells path that the name is UTF-8; a plain string would be read in
        // the active code page on Windows.
        const fs::path picturePath(
            std::u8string(reinterpret_cast<const char8_t*>(pictureName.data()), pictureName.size()));
        std::error_code sizeError;
        // The error_code form does not throw for a missing file but returns the largest uintmax_t,
        // so the size counts only when sizeError is clear.
        const auto pictureSize = fs::file_size(picturePath, sizeError);
        if (fs::is_regular_file(picturePath) && !sizeError && pictureSize > kMaxPictureBytes) {
            std::cout << "picture " << pictureName << " is larger than 16 MiB; not embedded\n";
        } else if (fs::is_regular_file(picturePath)) {
            auto bytes = readPicture(picturePath);
            if (!bytes) {
                std::cerr << "cannot read the picture " << pictureName << "\n";
                return Failed;
            }
            const std::string mime = pictureMimeType(*bytes);
            if (mime.empty())
                std::cout << "picture " << pictureName << " is neither JPEG nor PNG; not embedded\n";
            else
                picture = CoverPicture{*bytes, mime};
        } else {
            std::cout << "no picture " << pictureName << "; tags only\n";
        }
    }

    if (!writeAudioTags(audioPath, config, picture ? &*picture : nullptr, error)) {
        std::cerr << shown(audioPath) << ": " << error << "\n";
        return Failed;
    }
    std::cout << "tagged " << shown(audioPath) << (picture ? " with its cover" : "") << "\n";
    return Ok;
}

} // namespace

#ifdef _WIN32
// Wide arguments keep file names that the active code page cannot express.
int wmain(int argc, wchar_t* argv[])
{
    std::vector<fs::path> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return run(args);
}
#else
int main(int argc, char* argv[])
{
    std::vector<fs::path> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return run(args);
}
#endif
