// An HTTP socket that uses TLS, with certificate and host-name checks against the system store,
// Settings::ExtraCAFile() and any file given to addCACertificates.
#pragma once

#include "platform/HTTPSocket.h"

class HTTPSecureSocket : public HTTPSocket {
public:
    HTTPSecureSocket();
    ~HTTPSecureSocket() override;
};
