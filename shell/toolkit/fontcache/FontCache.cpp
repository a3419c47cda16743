/*
 * Keeps one configured text helper per style id in a list and hands out shared pointers to them.
 * GetFont searches the list, then reuses the entry, remakes its font or replaces it, and
 * CreateStyleFont does the setup from the style table. A new face or scale empties the list, so
 * helpers fetched before that must be fetched again.
 */
#include "fontcache/FontCache.h"

#include "fontcache/FontStyles.h"

namespace {

std::unique_ptr<CFontCache>& TheCache() {
    static std::unique_ptr<CFontCache> cache;
    return cache;
}

}  // namespace

CFontCache* CFontCache::Instance() {
    if (!TheCache()) TheCache().reset(new CFontCache);
    return TheCache().get();
}

void CFontCache::SetInstance(CFontCache* cache) {
    TheCache().reset(cache);
}

void CFontCache::SetFaceName(LPCWSTR face) {
    m_face = face ? face : L"";
    Clear();
}

void CFontCache::SetScale(double scale) {
    if (scale == m_scale) return;
    Clear();
    m_scale = scale;
}

void CFontCache::Clear() {
    m_entries.clear();
}

CGdipTextHelper2* CFontCache::GetFont(int styleId, BOOL recreate, double factor, double scale) {
    if (scale == 0.0) scale = m_scale;
    const double effective = factor * scale;
    auto found = m_entries.begin();
    while (found != m_entries.end() && found->styleId != styleId) ++found;
    if (found != m_entries.end()) {
        if (recreate) {
            m_entries.erase(found);
        } else {
            // Only the product is compared: factor 0.5 at scale 2.0 finds the font made with 1.0
            // at 1.0. A hit leaves a pending m_colorOverride for the next font really made.
            if (found->effectiveScale == effective) return found->helper.get();
            // A new size factor makes the font again inside the same helper.
            if (!CreateStyleFont(found->helper.get(), styleId, factor, scale)) return nullptr;
            found->effectiveScale = effective;
            return found->helper.get();
        }
    }
    // The entry joins the list only after the setup succeeded, so an unknown id leaves no trace.
    Entry entry;
    entry.helper.reset(new CGdipTextHelper2);
    if (!CreateStyleFont(entry.helper.get(), styleId, factor, scale)) return nullptr;
    entry.styleId = styleId;
    entry.effectiveScale = effective;
    m_entries.push_back(std::move(entry));
    return m_entries.back().helper.get();
}

BOOL CFontCache::CreateStyleFont(CGdipTextHelper2* helper, int styleId, double factor, double scale) {
    const FontStyle* style = FindFontStyle(styleId);
    if (!style || !helper) return FALSE;
    float size = static_cast<float>(style->baseSize * factor * scale);
    // Style 1000 has base 12 and minimum 7.5: factor 0.5 at scale 1.0 gives 6, which is raised to
    // 7.5.
    if (style->minimumSize > 0 && size < style->minimumSize) size = static_cast<float>(style->minimumSize);
    helper->SetFont(m_face, size, style->bold, FALSE, FALSE, FALSE);
    helper->m_crText =
        (m_colorOverride != kNoColorOverride && !style->fixedColor) ? m_colorOverride : style->color;
    helper->m_nTextAlpha = 255;
    if (style->shadow) {
        helper->m_bShadow = TRUE;
        helper->m_crShadow = style->shadowColor;
        helper->m_nShadowAlpha = style->shadowAlpha;
        helper->m_nShadowOffset = style->shadowOffset;
        helper->m_nShadowBlur = style->shadowBlur;
    }
    m_colorOverride = kNoColorOverride;  // it applies to one font only
    return TRUE;
}
