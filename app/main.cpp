#include "app/Driver.h"
#include "app/StandardStreams.h"
#include "app/StopSignals.h"

int main(int argc, char** argv) {
    openMissingStandardStreams();
    catchStopSignals();
    return runVelmora(argc, argv);
}
