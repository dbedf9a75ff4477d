/*
 * Sets Secure, so HTTPSocket upgrades http to https and connects with TLS.
 */
#include "platform/HTTPSecureSocket.h"

HTTPSecureSocket::HTTPSecureSocket() { Secure = true; }
HTTPSecureSocket::~HTTPSecureSocket() = default;
