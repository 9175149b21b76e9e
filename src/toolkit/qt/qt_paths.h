#pragma once

#include <string>

namespace toolkit::qt {

// The folder that holds set.ini and Plist.m3u. An installed program (one that runs from the
// folder it was built to be installed in) keeps them in the per-user configuration folder, even
// where it could write to its own folder (as root); a copy anywhere else keeps them beside itself
// when that folder can be written, or when it cannot but holds them and the configuration folder
// does not (a read-only home), else in the per-user configuration folder (created where it can
// be). Start-up asks once and keeps the answer. Needs the application object.
std::string programFolder();

// The folder the program is installed in: the install prefix's bindir, fixed when it was built.
std::string installFolder();

// The same choice for a given executable folder and install folder ("" for none); "" when
// there is no configuration folder either.
std::string programFolderFor(const std::string& executableFolder,
                             const std::string& installedIn = installFolder());

// The program's folder in the user's state folder, which keeps the volume between runs:
// "pelumo" in $XDG_STATE_HOME when that is an absolute path, else in ~/.local/state. The folder
// is made (the user's alone) when it is missing; "" when there is no home to put it in.
std::string stateFolder();
// The same path for a given $XDG_STATE_HOME ("" when unset) and home folder, without making it.
std::string stateFolderFor(const std::string& xdgStateHome, const std::string& home);

// True when a file can be created and removed in the folder.
bool folderWritable(const std::string& folder);

// The per-user folder of the instance lock and the forwarding socket: one that nobody but the
// user can have made or can write into, since what is found there decides whether the program
// runs and where a second start sends its files. That is $XDG_RUNTIME_DIR when it is a folder of
// the user's own that only the user can enter; otherwise "pelumo/run" in the user's cache folder
// (~/.cache), made with mode 0700. Either is examined through the folder itself, opened without
// following a symbolic link: owned by the user, and no rights for group or others. Nothing in a
// folder that other users share (the temporary folder) is ever used. "" when there is no such
// folder; what was refused is then reported on stderr.
std::string runtimeFolder();

// The same choice for a given $XDG_RUNTIME_DIR ("" when unset) and cache folder.
std::string runtimeFolderFor(const std::string& xdgRuntimeDir, const std::string& cacheFolder);

// Prints "pelumo: <text>" as one line on stderr, the first time a text is reported only.
void reportProblem(const std::string& text);

} // namespace toolkit::qt
