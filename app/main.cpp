#include "app/Driver.h"
#include "app/InformationRequest.h"

int main(int argc, char** argv) {
    // The answer opens no file and starts nothing, so it comes first: a closed
    // standard output stays a failure to answer, and SIGPIPE ends a reader's
    // early exit as it ends any command's.
    if (const InformationRequest request = informationRequest(argc, argv); request != InformationRequest::none) {
        return answerInformationRequest(request);
    }
    return runVelmora(argc, argv);
}
