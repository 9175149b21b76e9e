#pragma once

#include <string>

namespace toolkit::qt {

// The folder that holds set.ini and Plist.m3u: the executable's folder when it can be written,
// else the per-user configuration folder (created). Start-up asks once and keeps the answer.
// Needs the application object.
std::string programFolder();

// The same choice for a given executable folder; "" when neither folder can be used.
std::string programFolderFor(const std::string& executableFolder);

// True when a file can be created and removed in the folder.
bool folderWritable(const std::string& folder);

} // namespace toolkit::qt
