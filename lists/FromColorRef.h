#pragma once

#include <QColor>
#include <cstdint>

// A stored colour (0x00BBGGRR, as the stores and the exchange spell it) as Qt's colour.
inline QColor FromColorRef(uint32_t colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
