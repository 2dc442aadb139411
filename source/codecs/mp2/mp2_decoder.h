#pragma once

// The program's MPEG audio Layer I and II decoder: one frame per call, from
// the front of its input buffer, into interleaved signed 16-bit samples.
// It never searches for a sync word: bytes that do not start a valid frame
// stop the stream. Frames of the lower sampling frequencies decode with
// their own bit rates and allocation table. Layer III frames are refused.
//
// A state belongs to one reader at a time.

#include <cstdint>

struct TMp2DecoderState;

TMp2DecoderState* Mp2Dec_Create();
void Mp2Dec_Free(TMp2DecoderState* state);
int32_t Mp2Dec_SetEndOfInput(TMp2DecoderState* state);
// Copies what fits behind the bytes held (4096 in all); the count copied.
int32_t Mp2Dec_Feed(TMp2DecoderState* state, const uint8_t* bytes, int32_t count);
// Samples per channel of the decoded frame (384 or 1152); 0 when more input
// is needed; -1 at the end, on a bad frame once the buffer is full or the
// input ended, on a Layer III frame, or when the frame does not fit the
// output area.
int32_t Mp2Dec_Decode(TMp2DecoderState* state, uint8_t* output, int32_t capacity, int32_t* written);
