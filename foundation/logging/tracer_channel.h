#pragma once

// The tracer channel: hands formatted log lines to an external log viewer,
// a separate process of the same user. The viewer owns the channel: it
// makes the presence semaphore (its existence says a viewer runs) and the
// two events, can-write (posted by the viewer when the block may be written)
// and data-ready (posted here after a message); the 4096-byte shared block
// is made by whichever side comes first.
//
// A message in the block: the writer's process id (bytes 0-3) and thread id
// (bytes 4-7), little-endian, then at most 4085 bytes of the UTF-8 line, CR,
// LF and NUL. One writer at a time gets in through can-write.
//
// Any thread: the message handler calls TracerWrite for every line that goes
// to an external viewer. Nothing is ever reported: the channel serves logging
// itself.

#include <cstddef>
#include <string>

inline constexpr std::size_t kTracerBlockSize = 4096;
inline constexpr std::size_t kTracerMaxText = 4085;
// How long a writer waits for can-write. After one wait ran out, writers
// only take a post already there until the viewer answers again, so that a
// hung viewer (or one that died and left its objects behind) cannot slow
// every logging thread down.
inline constexpr int kTracerWaitMs = 200;

// Opens the events and the block when a viewer made them; false otherwise,
// leaving the channel closed. Runs at static initialisation and again from
// TracerWrite while the channel is closed.
bool TracerOpen();
// 1 when the line was handed to the viewer, 0 otherwise (no viewer, the
// channel cannot open, or the viewer did not let us write in time). A null
// text only asks whether a viewer runs.
int TracerWrite(const char* text);
// Unmaps the block, closes the events; nothing when closed. Runs at exit.
void TracerClose();
bool TracerIsOpen();

// The four object names: "/<prefix>-<uid>-presence", "-canwrite",
// "-dataready" and "-block". The viewer uses the default prefix; tests use
// their own. Setting a prefix closes the channel.
inline constexpr const char* kTracerNamePrefix = "korvane-zentho-tracer";
struct TTracerNames
{
    std::string presence;
    std::string canWrite;
    std::string dataReady;
    std::string block;
};
TTracerNames TracerNames();
void SetTracerNamePrefix(const std::string& prefix);
