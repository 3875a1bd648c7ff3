#include "app/schemagen/WindowProgram.h"

int main(int argc, char** argv) {
    return schemagen::RunWindowProgram(argc, argv);
}
