// The connection probe's socket: it only notes that its secure connection stood, then drops it, so
// no HTTP request is ever sent.
#pragma once

#include "platform/HTTPSecureSocket.h"

class ConnectionCheckSocket : public HTTPSecureSocket {
public:
    bool connected = false;

    void Event_Connected() override;
};
