// Fixtures for tests of the image-built controls: a program folder whose skin
// pictures are written per image id as a test needs them, served by a process-wide
// image cache; a font cache on an installed face; a message-only host window whose
// posted messages a test takes back. Tests that use it link imagecache and fontcache.
#pragma once

#include <windows.h>

#include <vector>

#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "classlib/Window.h"
#include "fontcache/FontCache.h"
#include "imagecache/ImageCache.h"

class SkinFolder {
public:
    SkinFolder() {
        CImageCache::SetInstance(new CImageCache(m_folder.Path()));
        CFontCache::SetInstance(new CFontCache);
        CFontCache::Instance()->SetFaceName(L"DejaVu Sans");
    }
    ~SkinFolder() {
        CImageCache::SetInstance(nullptr);
        CFontCache::SetInstance(nullptr);
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    // Writes the id's picture in one colour (0xAARRGGBB); false for an id without a file.
    bool Write(int id, int width, int height, DWORD argb) {
        CString path;
        BOOL hd = FALSE;
        if (!CImageCache::Instance()->GetImagePath(id, &path, &hd)) return false;
        for (int at = m_folder.Path().GetLength() + 1; (at = path.Find(L'\\', at)) > 0; ++at)
            CreateDirectoryW(path.Left(at), nullptr);
        return SolidPng(path, width, height, argb);
    }

private:
    CTempFolder m_folder;
};

// A message-only host window; the messages posted to it are taken back in order.
class PostedHost : public CWnd {
public:
    PostedHost() { CreateMessageOnly(); }
    ~PostedHost() override { DestroyWindow(); }
    // The wParams of every posted message with this number, removed from the queue.
    std::vector<WPARAM> Take(UINT message) {
        std::vector<WPARAM> taken;
        MSG msg;
        while (PeekMessageW(&msg, m_hWnd, message, message, PM_REMOVE)) taken.push_back(msg.wParam);
        return taken;
    }
};
