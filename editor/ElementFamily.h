#pragma once

namespace zem {

// The four element families of the design surface, in the order the canvas adds them: each value is
// also the family's id on the canvas.
enum class Family { objimage, objhimage, objlimage, objlabel };

inline constexpr Family kFamilies[] = {Family::objimage, Family::objhimage, Family::objlimage, Family::objlabel};

} // namespace zem
