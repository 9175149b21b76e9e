#include "shell/command_line.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "playlist/file_drop.h"
#include "toolkit/utf8.h"

namespace shell {

namespace {

constexpr std::string_view kUsage =
    "Usage: pelumo [OPTION]... [FILE | FOLDER]...\n"
    "Play music and videos from a playlist.\n"
    "\n"
    "The files given are added to the playlist as if they were dropped on it: .wav, .mp3,\n"
    ".mid, .avi, .mpg and .mpeg files, and the entries of .m3u list files; a file of another\n"
    "kind is named on standard error and left out. A folder adds the files of those kinds\n"
    "directly inside it, in the order of their names (not the files of its subfolders, nor\n"
    "hidden files). Playback starts when nothing is playing.\n"
    "Only files on this computer are opened: a file:// URL stands for its file, other URLs\n"
    "are refused. When pelumo runs already, the files are handed to it and this start ends.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "  --             end of the options: every argument after it is a file or a folder,\n"
    "                 also one whose name starts with '-'\n";

bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the URL scheme that 'arg' starts with (letters, then letters, digits, "+", "-"
// and "."), followed by ':'; 0 when there is none.
std::size_t schemeLength(std::string_view arg) {
    if (arg.empty() || !isAsciiLetter(arg[0]))
        return 0;
    std::size_t i = 1;
    while (i < arg.size() && (isAsciiLetter(arg[i]) || isAsciiDigit(arg[i]) || arg[i] == '+' ||
                              arg[i] == '-' || arg[i] == '.'))
        ++i;
    return i < arg.size() && arg[i] == ':' ? i : 0;
}

int hexValue(char c) {
    if (isAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; a "%" not followed by two hex digits stays as it is, as browsers and Qt
// leave it.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Resolved {
    std::optional<std::string> path; // absolute; nothing when the argument is refused
    std::string why;                 // why it was refused
};

// A file: URL (the scheme already seen, 'rest' is what follows "file:"): file:///path,
// file://localhost/path or file:/path. Query and fragment are not part of the file's name.
Resolved fileUrlPath(std::string_view rest) {
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.substr(0, 2) == "//") {
        const std::size_t slash = rest.find('/', 2);
        const std::string_view host =
            rest.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
        if (!host.empty() && !asciiEqualNoCase(host, "localhost"))
            return {std::nullopt, "the file is on another computer"};
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return {std::nullopt, "a file URL names an absolute path"};
    const std::string path = percentDecoded(rest);
    if (path.find('\0') != std::string::npos || !toolkit::isValidUtf8(path))
        return {std::nullopt, "the URL does not name a file"};
    return {cleanAbsolutePath(path), {}};
}

Resolved resolve(const std::string& arg, const std::string& currentFolder) {
    if (const std::size_t scheme = schemeLength(arg); scheme > 0) {
        const std::string_view name = std::string_view(arg).substr(0, scheme);
        const std::string_view rest = std::string_view(arg).substr(scheme + 1);
        if (asciiEqualNoCase(name, "file"))
            return fileUrlPath(rest);
        // Only a scheme followed by "//" is taken for a URL: "Song:Remix.mp3" is a file.
        if (rest.substr(0, 2) == "//")
            return {std::nullopt, "only files on this computer can be opened"};
    }
    if (arg[0] == '/')
        return {cleanAbsolutePath(arg), {}};
    // A current folder that was removed has no path: nothing relative can be found from it.
    if (currentFolder.empty() || currentFolder[0] != '/')
        return {std::nullopt, "the current folder cannot be found"};
    return {cleanAbsolutePath(currentFolder + "/" + arg), {}};
}

} // namespace

Operand readOperand(const std::string& arg, const std::string& currentFolder,
                    const FolderLister& listFolder) {
    Operand out;
    if (arg.empty())
        return out;
    const Resolved r = resolve(arg, currentFolder);
    if (!r.path) {
        out.refusal = r.why;
        return out;
    }
    FolderListing listing = listFolder(*r.path);
    switch (listing.kind) {
    case FolderListing::Kind::NotAFolder:
        if (playlist::dropTakes(*r.path))
            out.paths.push_back(*r.path);
        else
            out.refusal = "pelumo takes " + std::string(playlist::takenKinds) + " files";
        break;
    case FolderListing::Kind::Unreadable:
        out.refusal = "the folder cannot be read";
        break;
    case FolderListing::Kind::Listed: {
        // Byte order of the UTF-8 names, which is the order of their code points and the
        // order of "LC_ALL=C ls": the same on every machine, whatever the user's locale.
        std::sort(listing.files.begin(), listing.files.end());
        const std::string prefix = *r.path == "/" ? "/" : *r.path + "/";
        for (const std::string& name : listing.files) {
            // Hidden files are what a file manager does not show in the folder either.
            if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
                continue;
            out.paths.push_back(prefix + name);
        }
        break;
    }
    }
    return out;
}

std::string cleanAbsolutePath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty())
        return "/";
    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

CommandLine readCommandLine(const std::vector<std::string>& args, std::string_view version,
                            const std::string& currentFolder, const FolderLister& listFolder) {
    CommandLine result;
    // The options first, all of them, so that a start that only prints something looks at no
    // file at all.
    std::vector<const std::string*> operands;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            operands.push_back(&arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            result.action = CommandAction::Help;
            result.output = kUsage;
            return result;
        } else if (arg == "--version" || arg == "-v") {
            result.action = CommandAction::Version;
            result.output = "pelumo " + std::string(version) + "\n";
            return result;
        } else {
            result.action = CommandAction::Refuse;
            result.complaints.push_back("pelumo: unknown option '" + arg +
                                        "'; try 'pelumo --help'");
            result.exitStatus = 2;
            return result;
        }
    }

    for (const std::string* arg : operands) {
        Operand operand = readOperand(*arg, currentFolder, listFolder);
        if (!operand.refusal.empty())
            result.complaints.push_back("pelumo: cannot open '" + *arg + "': " + operand.refusal);
        result.paths.insert(result.paths.end(), std::make_move_iterator(operand.paths.begin()),
                            std::make_move_iterator(operand.paths.end()));
    }
    return result;
}

} // namespace shell
