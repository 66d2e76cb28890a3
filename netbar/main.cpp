/*
 * Passes the arguments to runBar() and exits with its result.
 */
#include "netbar/shell.h"

int main(int argc, char** argv)
{
    return nimbrel::runBar(argc, argv);
}
