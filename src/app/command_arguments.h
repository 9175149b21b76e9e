#pragma once

#include <string>
#include <string_view>

#include "shell/command_line.h"

namespace app {

// The program's arguments (argv without the program's name) by the rules of
// shell::readCommandLine, against the process's current folder and the machine's file system.
// Needs no application object, so that it can run before anything else.
shell::CommandLine readCommandArguments(int argc, char** argv, std::string_view version);

// What the rules see of a path: a folder (followed through links) with the regular files
// directly inside it (links to regular files count; folders, links to folders, devices, pipes
// and sockets do not), a folder that cannot be read, or anything else.
shell::FolderListing listFolder(const std::string& path);

} // namespace app
