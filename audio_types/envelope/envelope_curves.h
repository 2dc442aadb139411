#pragma once

// The curve shapes of envelope segments and fades. A curve code is a point's
// flags masked with kCurveCodeMask: the shape number in bits 20 to 24 and
// the complement bits, which turn a shape into the partner curve of a
// crossfade (equal gain, equal power, or the mean of both).

#include <array>
#include <cstdint>

constexpr int kCurveTableSize = 101; // entry i belongs to x = i / 100
using TCurveTable = std::array<float, kCurveTableSize>;

// The curve's value at x (0..1), clamped to 0..1.
float curveValue(uint32_t curveCode, double x);
// The curve that keeps the sum with a partner at gain y constant.
float curveComplement(uint32_t complementBits, double y);
// The table of the code, built on first use and kept unchanged until exit;
// any thread.
const TCurveTable& curveTable(uint32_t curveCode);
// How many codes have tables so far.
int curveTableCount();
// The code to give the other clip of a crossfade (modes 1 equal gain,
// 2 equal power, 3 both).
uint32_t partnerCurve(uint32_t curveCode, int32_t complementMode);
