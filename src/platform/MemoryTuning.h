#pragma once
// How the program hands freed heap memory back to the system.

namespace moquan {

// Gives freed heap memory back to the system; cheap.  The main window calls
// it with every dashboard refresh.
void trimWorkingSet();

// Keeps the memory a long list frees for the next fill instead of handing it
// back to the system at once: a list of 200 000 rows takes some 100 MB, and
// memory fresh from the system costs a page fault for every 4 KB touched
// (on this kind of virtual machine about half the time of filling the list
// again).  trimWorkingSet gives it back once the program is idle.  Call
// once, at start.
void keepFreedMemoryForReuse();

} // namespace moquan
