// The name the transfers give as their agent text and message-box title.
#pragma once

#include "classlib/String.h"

// The program object's name, or the program file's name without its extension.
CStringA TransferAgentName();
