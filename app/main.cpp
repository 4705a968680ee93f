#include "app/Driver.h"
#include "app/StandardStreams.h"

int main(int argc, char** argv) {
    openMissingStandardStreams();
    return runVelmora(argc, argv);
}
