/*
 * Passes the command line to RunPellaro and returns its result as the exit code.
 */
#include "common/VersionMarker.h"
#include "manager/Pellaro.h"

int main(int argc, char *argv[])
{
    return RunPellaro(argc, argv);
}
