// Where the system keeps its drivers, as this process reaches them. A 32-bit process
// on 64-bit Windows (WOW64) is shown SysWOW64 as system32, where no driver lies: the
// system loads its 64-bit drivers from its own system32\drivers. The process reaches
// that folder as Sysnative or, on the 64-bit Windows without Sysnative (XP and Server
// 2003 x64 without their update), through system32 with the file system redirection
// turned off for its thread while it looks.
#pragma once

#include <windows.h>

#include "classlib/String.h"

struct SystemDriversFolder {
    CString path;                 // ends in a backslash
    bool redirectionOff = false;  // look with the thread's file system redirection off
};

// The choice from the Windows folder, whether the process runs under WOW64 and whether
// <Windows>\Sysnative exists for it.
SystemDriversFolder ChooseSystemDriversFolder(const CString& windowsFolder, bool wow64, bool sysnativeExists);
// The choice for this process on this system.
SystemDriversFolder FindSystemDriversFolder();

// Turns the file system redirection of this thread off for the object's life when
// asked and the system has it (a WOW64 process), and back on after.
class CFileSystemRedirectionOff {
public:
    explicit CFileSystemRedirectionOff(bool off);
    ~CFileSystemRedirectionOff();
    CFileSystemRedirectionOff(const CFileSystemRedirectionOff&) = delete;
    CFileSystemRedirectionOff& operator=(const CFileSystemRedirectionOff&) = delete;

private:
    PVOID m_previous = nullptr;
    bool m_off = false;
};
