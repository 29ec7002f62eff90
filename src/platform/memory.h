#pragma once

// Large pixel buffers (decoded pictures, prepared bitmaps, pages) are made and freed all the
// time, on many threads. glibc's allocator raises its threshold for mapping a block on its
// own to the size of every such block freed, after which these buffers are carved from the
// heaps of the threads, which fragment: the process then grows with the work done (a PDF of
// 1,000 photos peaked 60 % higher than one of 50). With a fixed threshold every block of
// 1 MB or more is mapped on its own and given back to the system when freed.
// Called once at the start of the program, before any thread is started.
void KeepLargeBlocksMapped();
