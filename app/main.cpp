#include "app/Driver.h"
#include "app/InformationRequest.h"

int main(int argc, char** argv) {
    if (const InformationRequest request = informationRequest(argc, argv); request != InformationRequest::none) {
        return answerInformationRequest(request);
    }
    return runVelmora(argc, argv);
}
