#pragma once

namespace bigindex {

// Asks the system to back the heap with huge pages, where it allows them
// (transparent huge pages, "always" or "madvise"). A run touches each page of
// its catalogue and index images once, and each first touch of a small page
// is a fault: on a virtual machine some 15 us, 3 700 faults or a quarter of a
// warm run over 135 000 entries. The heap then grows in steps of 64 MiB of
// address space, of which only the pages used are backed, and keeps what is
// freed until the process ends; blocks of up to 32 MiB come from it.
// Call first thing in main, on the main thread. A hint: where the system
// refuses it, nothing changes.
void AdviseHugePagesForHeap();

}  // namespace bigindex
