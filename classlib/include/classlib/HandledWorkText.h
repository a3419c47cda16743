// What a watched piece of the user-interface thread's work was, in words for a trace:
// the message by name where the system or the caller knows it, the window by its
// class and title, the handler by its C++ class.
#pragma once

#include <windows.h>

#include <string>
#include <typeinfo>

#include "classlib/HandlingWatch.h"

// The name of a message: the system's for the common ones, the registered name of a
// registered one, else WM_USER+n or WM_APP+n or its number.
std::string MessageName(UINT message);

// The readable name of a C++ class.
std::string ClassNameOf(const std::type_info& type);

// The piece of work in words. messageName, when given, names the message instead of
// MessageName (a program names its own messages).
std::string DescribeHandledWork(const HandledWork& work, const std::string& messageName = std::string());
