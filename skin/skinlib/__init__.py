"""The skin generator's parts: the named pictures (names), the design description
(design), the drawing primitives (paint), the painters of the picture families
(painters) and the contact sheets (sheets)."""
