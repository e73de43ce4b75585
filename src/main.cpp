/*
 * Starts the application through AppDelegate, whose result becomes the exit code.
 */
#include "app/AppDelegate.h"

int main(int argc, char* argv[])
{
    return morwick::AppDelegate::main(argc, argv);
}
