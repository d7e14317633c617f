/*
 * endProgram sets a process-wide flag before closing the database, so programEnded reports true
 * from then on.
 */
#include "app/ProgramEnd.h"

#include "store/Database.h"

#include <QCoreApplication>

namespace moquan {

namespace {
bool s_ended = false;
bool s_exitLoops = true;
} // namespace

void endProgram()
{
    s_ended = true;
    database().close();
    // Skipped once resetProgramEndForTest has cleared this; nothing sets it back.
    if (s_exitLoops)
        QCoreApplication::exit(0);
}

bool programEnded() { return s_ended; }

void resetProgramEndForTest()
{
    s_ended = false;
    s_exitLoops = false;
}

} // namespace moquan
