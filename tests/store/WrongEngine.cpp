// A stand-in for the shared book's plugin, built for another version of the
// connection interface: the program must refuse it before it makes a
// connection with it.
#include "store/Connection.h"

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int moquan_pg_engine_version()
{
    return moquan::kConnectionInterfaceVersion + 1;
}

extern "C" __attribute__((visibility("default"))) void *moquan_new_pg_connection()
{
    std::abort(); // never to be called: its connection has another layout
}
