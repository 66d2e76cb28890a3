/*
 * Hands the command line to runPlayer and returns its result as the exit code.
 */
#include "player/shell.h"

int main(int argc, char** argv)
{
    return zelvora::runPlayer(argc, argv);
}
