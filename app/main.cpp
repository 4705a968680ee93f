#include "app/Driver.h"
#include "app/InformationRequest.h"
#include "app/StandardErrorLines.h"
#include "app/StandardStreams.h"
#include "app/StopSignals.h"
#include "app/TerminalModes.h"

int main(int argc, char** argv) {
    // The answer opens no file and starts nothing, so it comes first: a closed
    // standard output stays a failure to answer, and SIGPIPE ends a reader's
    // early exit as it ends any command's.
    if (const InformationRequest request = informationRequest(argc, argv); request != InformationRequest::none) {
        return answerInformationRequest(request);
    }
    openMissingStandardStreams();
    saveTerminalModes();  // before a stop can need it, and before SDL changes it
    catchStopSignals();
    writeStandardErrorInWholeLines();
    return runVelmora(argc, argv);
}
