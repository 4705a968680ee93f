#include "app/Driver.h"
#include "app/InformationRequest.h"
#include "app/StandardStreams.h"
#include "app/StopSignals.h"

int main(int argc, char** argv) {
    openMissingStandardStreams();
    catchStopSignals();
    if (const InformationRequest request = informationRequest(argc, argv); request != InformationRequest::none) {
        return answerInformationRequest(request);
    }
    return runVelmora(argc, argv);
}
