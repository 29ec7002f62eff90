/*
 * Program entry: hands the arguments to RunQuillane and returns its exit code.
 */
#include "program.h"

int main(int argc, char** argv) {
    return RunQuillane(argc, argv);
}
