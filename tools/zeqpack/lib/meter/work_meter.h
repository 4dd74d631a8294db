// How far the archiver has got, in input bytes: the encoders note what they
// have worked through and a progress display on another thread reads it.
// Trial codings go over an item more than once; an item counts at most its
// size until it is done.
#pragma once

#include <cstdint>

namespace zeq::work {

void Start(uint64_t total);
void BeginItem(uint64_t size);
void Advance(uint64_t bytes);
void EndItem();

// Threads that work on parts of another thread's item count into its slot:
// ThreadSlot on that thread, then UseSlot with it on each helper.
int ThreadSlot();
void UseSlot(int slot);

uint64_t Done();
uint64_t Total();

}  // namespace zeq::work
