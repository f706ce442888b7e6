// The colours of the flat controls: the window's named colours and the control pack's defaults.
#pragma once

#include <QColor>

// Named colours the window's form uses.
inline constexpr QColor clTeal{0, 128, 128};
inline constexpr QColor clPurple{128, 0, 128};
inline constexpr QColor clYellow{255, 255, 0};
inline constexpr QColor clMoneyGreen{192, 220, 192};
inline constexpr QColor clWhite{255, 255, 255};
inline constexpr QColor clBlack{0, 0, 0};

// Defaults of the flat controls.
inline constexpr QColor clFlatBorder{160, 150, 131};
inline constexpr QColor clFlatButtonFocused{235, 234, 225};
inline constexpr QColor clFlatButtonDown{217, 214, 197};
inline constexpr QColor clFlatArrowBackground{217, 214, 197};
inline constexpr QColor clFlatFace{212, 208, 200};
// The drop-down row under the mouse.
inline constexpr QColor clFlatHighlight{0, 0, 128};
