// The table of the system's programs the corpus runs: where each lies, the switches
// of its command line, how it is started to stay up for the message family, the
// messages it registers, and how it is asked to end. A program that others add is
// one more row.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ProgramRow {
    const char* name;
    const wchar_t* exe;                   // relative to the corpus's folder
    std::vector<const wchar_t*> switches;  // as its command-line parser knows them
    // The arguments that start it as its starter would, for the message family;
    // "{manager}" stands for the handle of the corpus's manager window.
    const wchar_t* runArguments;
    // Registered messages it uses (its own and those of the programs it talks to).
    std::vector<const wchar_t*> registeredMessages;
    // Windows of the program's process that are not the product's (a test library's):
    // titles to leave alone.
    std::vector<const wchar_t*> foreignWindowTitles;
};

const std::vector<ProgramRow>& ProgramRows();

// Every registered message name of every program, once.
std::vector<const wchar_t*> AllRegisteredMessageNames();
// The WM_APP offsets the sources use (gathered when the build is configured).
const std::vector<unsigned>& AppMessageOffsets();
