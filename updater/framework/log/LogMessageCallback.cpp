#include "framework/log/LogMessageCallback.h"

namespace {
// Sink ids start at 1, so 0 can stand for "no sink".
LONG g_lastSinkId = 0;
}  // namespace

LogMessageCallback::LogMessageCallback() : m_id(static_cast<int>(InterlockedIncrement(&g_lastSinkId))) {}
