#include "app/command_arguments.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "toolkit/failure.h"
#include "toolkit/system/code_page.h"

namespace app {

namespace {

// The system's bytes as the program's text, by the rule the list reader reads lines by; as they
// are where the system has no CP932 conversion at all.
std::string asText(std::string_view bytes) {
    try {
        return toolkit::system::decodeLine(bytes, toolkit::system::systemCodeSet());
    } catch (const toolkit::Failure&) {
        return std::string(bytes);
    }
}

} // namespace

shell::CommandLine readCommandArguments(int argc, char** argv, std::string_view version) {
    // The arguments are the bytes the system gave, read as a list's lines are: a file whose name
    // is in CP932 becomes its characters, which the file service turns back into those bytes.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(asText(argv[i]));
    std::error_code error;
    const std::string here = asText(std::filesystem::current_path(error).native());
    return shell::readCommandLine(args, version, here, listFolder);
}

shell::FolderListing listFolder(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path folder(toolkit::system::systemPath(path, toolkit::system::systemCodeSet()));
    shell::FolderListing out;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return out;
    fs::directory_iterator it(folder, error);
    if (error) {
        out.kind = shell::FolderListing::Kind::Unreadable;
        return out;
    }
    out.kind = shell::FolderListing::Kind::Listed;
    // A name that cannot be read on ends the listing with the names read so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        out.files.push_back(asText(it->path().filename().native()));
    }
    return out;
}

} // namespace app
