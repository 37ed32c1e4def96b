#pragma once

#include <cstdint>
#include <vector>

// A portrait drawn from simple shapes (head, hair and shoulders on a soft background), 80 x 96
// pixels as a 24-bit BMP file, so the demo can show a card with a picture without artwork of its
// own.
std::vector<uint8_t> DemoPortraitBmp();
