// Whether a program file is running, told by the file each process was started
// from: a process can take any name, mutex or window title it likes, but not the
// program file the system started it from. For a file in the protected program folder
// that means only the product's own program, however it was started.
#pragma once

#include <string>
#include <vector>

namespace installtrust {

// Whether a process of any user or session runs one of the program files at paths
// (the same file, whatever path or name form the process was started by). A file
// that does not exist runs in no process.
bool AnyProgramRuns(const std::vector<std::wstring>& paths);

}  // namespace installtrust
