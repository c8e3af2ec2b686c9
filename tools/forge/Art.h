#pragma once
// The pictures of the forge's land tiles and item graphics, shared by the art file and the art
// patches of verdata.mul.
#include "Pictures.h"

#include <cstdint>

namespace forge {

// A 44 x 44 land diamond of a known land tile.
Picture LandPicture(uint16_t land);
// The item art of a known item graphic.
Picture ItemPicture(uint16_t item);

} // namespace forge
