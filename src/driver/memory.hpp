// How the process keeps the memory the model evaluations free.
#pragma once

namespace oilgem {

// Every model evaluation allocates its work arrays afresh (tables of a few
// hundred kilobytes among them) and frees them before it returns. By
// default the C library hands such freed memory back to the kernel at once,
// so the next evaluation takes hundreds of page faults to get it back: about
// a fifth of an evaluation's CPU time. This keeps up to 64 MiB of freed heap
// with the process and serves blocks below 16 MiB from the heap, far above
// what one evaluation uses. Results are unchanged. Returns false where the
// C library has no such setting or refuses it.
bool keep_freed_work_memory();

}  // namespace oilgem
