#pragma once

// One stored sample, in any of the program's sample formats, as a float of
// full scale ±1.0, read straight from a loaded block: the displays read
// every frame they show from audio blocks this way.

#include <cstdint>

// data: the block (null gives 0.0); the element frame × stride; format: the
// sample-format word. The first matching rule decides: 32-bit float, 16-bit
// integer, exactly 0x20505 (24 bits in a 32-bit container), exactly 0x20605
// (left-aligned there), packed 24-bit, 20-bit in three bytes (the top 20
// bits of the word when big-endian or left-aligned, else the low 20),
// 64-bit float, 32-bit integer, 8-bit (µ-law, A-law, signed, unsigned). A
// word that matches none leaves value unchanged.
// real-time: no locks, no allocation
void ReadSampleAsFloat(const void* data, int32_t frame, int32_t stride, int32_t format, float& value);
