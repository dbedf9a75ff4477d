/*
 * Records that the secure connection succeeded, then drops it; the probe thread reads `connected`
 * for its verdict.
 */
#include "online/ConnectionCheckSocket.h"

void ConnectionCheckSocket::Event_Connected() {
    connected = true;
    Disconnect();
}
