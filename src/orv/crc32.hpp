// CRC-32 (the IEEE polynomial used by 7-Zip), slicing by 8.
#pragma once
#include <cstddef>
#include <cstdint>

namespace orv {

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);  // crc starts at 0xFFFFFFFF
inline uint32_t Crc32(const void* data, size_t size) { return Crc32Update(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu; }

}  // namespace orv
