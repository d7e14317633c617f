#pragma once
// The end of the program: the database is closed and every event loop is
// left with exit code 0.  Asked by the close sequence and the main window's
// close event.
namespace moquan {

void endProgram();
bool programEnded();

// Forgets an earlier end and makes later ends leave the event loops alone:
// tests run several close sequences in one process, and an application that
// was told to exit refuses every event loop after it.
void resetProgramEndForTest();

} // namespace moquan
