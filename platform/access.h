// Whether the program may read a file or list a folder, for clear errors up front.
#pragma once

#include <string>

namespace platform {

bool FileReadable(const std::string& cp932Path);
bool FolderReadable(const std::string& cp932Path);

}  // namespace platform
