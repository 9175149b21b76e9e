#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// What a start is asked to do by its arguments.
enum class CommandAction {
    Run,     // start, or hand the paths to the instance that runs already
    Help,    // print the usage on standard output and end
    Version, // print the version on standard output and end
    Refuse,  // an unknown option: say so on standard error and end
};

struct CommandLine {
    CommandAction action = CommandAction::Run;
    // Run: the files to open, absolute, in the order given, each folder replaced by its files.
    std::vector<std::string> paths;
    // Help and Version: the text for standard output, ended by a newline.
    std::string output;
    // Lines for standard error, without their newline: the unknown option, or each argument
    // that was refused while the others still count (a URL, a folder that cannot be read).
    std::vector<std::string> complaints;
    // The exit status of a start that ends here: 0 for Help and Version, 2 for Refuse.
    int exitStatus = 0;
};

// What the rules need to know of a path on the file system.
struct FolderListing {
    enum class Kind {
        NotAFolder, // a file, something else, or nothing at all: taken as a file
        Unreadable, // a folder whose names cannot be read
        Listed,     // a folder: 'files' holds its names
    };
    Kind kind = Kind::NotAFolder;
    // The names (not paths) of the files directly inside the folder, in any order: regular
    // files and links to them, hidden ones too; no folders, no links to folders.
    std::vector<std::string> files;
};
using FolderLister = std::function<FolderListing(const std::string& absolutePath)>;

// The program's command line, without the program's own name (UTF-8 arguments).
//
// Options come anywhere before "--", and the first of them decides: "--help" or "-h" and
// "--version" or "-v" end the start with their text, anything else that starts with "-" is an
// unknown option. After
// "--" every argument is a file. Only when no option ends the start are the files looked at:
// an empty argument is skipped; a relative path is made absolute against 'currentFolder' (refused
// when that is empty: the folder is gone) and
// every path is cleaned lexically ("//", "." and ".." go, as Qt's cleanPath does); a file: URL
// of this machine stands for its path; any other URL (scheme://...) is refused; a folder is
// replaced by the files directly inside it, hidden ones left out, in byte order of their names.
// A file named itself (not found in a folder) is refused when the drop would take nothing of it
// (playlist::dropTakes), so that the user hears of it; what a folder's files are is the drop's
// business, which skips the other kinds.
CommandLine readCommandLine(const std::vector<std::string>& args, std::string_view version,
                            const std::string& currentFolder, const FolderLister& listFolder);

// What one argument of the command line, or a URI handed to the program, stands for: the absolute
// paths of the files it names, in order, or why it is refused (then there is no path). The rules
// are readCommandLine's for each argument after its options; an empty argument stands for nothing.
struct Operand {
    std::vector<std::string> paths;
    std::string refusal; // empty when the argument is taken
};
Operand readOperand(const std::string& arg, const std::string& currentFolder,
                    const FolderLister& listFolder);

// "path" cleaned: no empty, "." or ".." components, no trailing "/". 'path' is absolute; ".."
// at the root stays at the root.
std::string cleanAbsolutePath(std::string_view path);

} // namespace shell
