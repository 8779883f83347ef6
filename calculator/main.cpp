/*
 * Passes the command line to ExecutaDravik and returns its result as exit code.
 */
#include "calculator/Dravik.h"
#include "common/VersionMarker.h"

int main(int argc, char **argv)
{
    return ExecutaDravik(argc, argv);
}
