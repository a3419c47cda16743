// Scaling of the updaters' design sizes by a zoom percent.
#pragma once

namespace wizet {

// value x zoom / 100, rounded to nearest: (int)(value x zoom / 100.0 + 0.5), with
// value x zoom an integer product.
inline int ScaleByZoom(int value, int zoom) { return static_cast<int>(value * zoom / 100.0 + 0.5); }

}  // namespace wizet
