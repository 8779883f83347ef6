/*
 * Hands the process arguments to ExecutaVelmora and returns its exit code.
 */
#include "browser/Velmora.h"
#include "common/VersionMarker.h"

int main(int argc, char *argv[])
{
    return ExecutaVelmora(argc, argv);
}
