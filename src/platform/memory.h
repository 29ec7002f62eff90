#pragma once

// Large pixel buffers (decoded pictures, prepared bitmaps, pages) are made and freed all the
// time, on many threads, and glibc's allocator lets such a process grow with the work done
// (a PDF of 1,000 photos peaked at 290 MB where one of 50 peaked at 150 MB):
// - it raises its threshold for mapping a block on its own to the size of every such block
//   freed, after which the buffers are carved from the heaps, which fragment; a fixed
//   threshold keeps every block of 1 MB or more mapped on its own and given back to the
//   system when freed;
// - every thread that allocates may get a heap (arena) of its own, up to eight per core,
//   each keeping its own high-water mark; four arenas are plenty for workers whose large
//   blocks are mapped anyway.
// Called once at the start of the program, before any thread is started.
void LimitHeapGrowth();
