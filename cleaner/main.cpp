/*
 * Passes the command line to runCleaner and returns its result.
 */
#include "cleaner/shell.h"

int main(int argc, char** argv)
{
    return brenvik::runCleaner(argc, argv);
}
