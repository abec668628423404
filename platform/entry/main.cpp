// Process entry: platform start-up, then the program's WinMain.
#include <cstdio>

#include "win16.h"

int main(int argc, char** argv) {
    std::fprintf(stderr, "mirevo: the platform start-up is not written yet\n");
    return 1;
}
