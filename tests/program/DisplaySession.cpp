#include "DisplaySession.h"

std::unique_ptr<DisplaySession> DisplaySession::open(Server server) {
    return server == Server::X11 ? openXSession() : openWaylandSession();
}
