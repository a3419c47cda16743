// Whether a program file is running, told by the program file of each process as the
// system gives it: a process can take any name, mutex or window title it likes, but
// not the path of the file the system started it from. For a file in the protected
// program folder that means only the product's own program, however it was started.
#pragma once

#include <string>
#include <vector>

namespace installtrust {

// Whether a process of any user or session runs one of the program files at paths:
// its program file has one of these full paths (compared without regard to case, a
// short form of either side taken in its long form). A process that runs a copy or a
// namesake from another folder does not count.
bool AnyProgramRuns(const std::vector<std::wstring>& paths);

}  // namespace installtrust
