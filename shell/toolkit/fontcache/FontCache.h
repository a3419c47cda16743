// CFontCache: the process-wide store of the named text styles (style ids 1000 to
// 1118). A style id and a size factor give a configured CGdipTextHelper2 (the
// cache's face, pixel size scaled to the monitor, bold or not, colour, shadow).
// Fonts are made on first use and kept until the face or the scale changes.
#pragma once

#include <windows.h>

#include <list>
#include <memory>

#include "classlib/String.h"
#include "texthelper/GdipTextHelper2.h"

// No colour override is pending.
constexpr COLORREF kNoColorOverride = static_cast<COLORREF>(-1);

class CFontCache {
public:
    CFontCache() = default;
    ~CFontCache() = default;
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    // The process-wide cache, made on the first call.
    static CFontCache* Instance();
    // Replaces the process-wide cache (null: none until the next Instance call),
    // deleting the old one.
    static void SetInstance(CFontCache* cache);

    // The face of every style (null: empty); clears the cache.
    void SetFaceName(LPCWSTR face);
    // The UI scale (monitor height / 600); a new value clears the cache.
    void SetScale(double scale);
    // Deletes every style and its text helper.
    void Clear();

    // The text helper of the style at factor x scale (scale 0: the cache's scale),
    // or null for an id outside the style table. The helper belongs to the cache and
    // is shared by every user of the style; it stays valid until the cache is cleared
    // or the style is asked for with recreate set, which makes a new one.
    CGdipTextHelper2* GetFont(int styleId, BOOL recreate = FALSE, double factor = 1.0, double scale = 0.0);
    // Sets the helper up as the style; FALSE for an id outside the table.
    BOOL CreateStyleFont(CGdipTextHelper2* helper, int styleId, double factor, double scale);

    const CString& GetFaceName() const { return m_face; }
    double GetScale() const { return m_scale; }
    size_t GetEntryCount() const { return m_entries.size(); }

    // Text colour of the next font made (one font only); 1113 to 1115 keep their own.
    COLORREF m_colorOverride = kNoColorOverride;

private:
    struct Entry {
        int styleId = 0;
        std::unique_ptr<CGdipTextHelper2> helper;
        double effectiveScale = 1.0;  // factor x scale of the last creation
    };

    std::list<Entry> m_entries;
    CString m_face = L"Comic Sans MS";
    double m_scale = 1.0;
};
