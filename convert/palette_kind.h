// Which colour table a 4- or 8-bit image of a modern icon takes (MakeMaskedBitmapBlock).
#pragma once

namespace orvalen {

enum class PaletteKind {
  Adaptive,  // the picture's own colours when they fit, else colours chosen for the picture
             // (AdaptivePalette); 8 bits keep black and RGB(1, 1, 1) in entries 0 and 1
  Stock,     // 4 bits: the 16 stock colours; 8 bits: the classic table, black,
             // RGB(1, 1, 1) and the first 254 colours of the rows as stored, bottom first
};

}  // namespace orvalen
