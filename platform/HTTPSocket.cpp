#include "platform/HTTPSocket.h"

#include "platform/Dictionary.h"

struct HTTPSocket::Impl {
    std::string body;
};

HTTPSocket::HTTPSocket() : m_impl(std::make_unique<Impl>()) {}
HTTPSocket::~HTTPSocket() = default;
std::string HTTPSocket::Get(const std::string&, int) { return {}; }
std::string HTTPSocket::Post(const std::string&, int) { return {}; }
void HTTPSocket::SetFormData(const Dictionary&) {}
void HTTPSocket::SetRequestContent(const std::string&, const std::string&) {}
void HTTPSocket::SetRequestHeader(const std::string&, const std::string&) {}
void HTTPSocket::Get(const std::string&) {}
bool HTTPSocket::IsFinished() const { return true; }
const std::string& HTTPSocket::Body() const { return m_impl->body; }
void HTTPSocket::Connect(const std::string&, int) {}
bool HTTPSocket::IsConnected() const { return false; }
void HTTPSocket::Poll() {}
void HTTPSocket::Disconnect() {}
void HTTPSocket::Close() {}
int HTTPSocket::HTTPStatusCode() const { return 0; }
int HTTPSocket::LastErrorCode() const { return OtherError; }
std::string HTTPSocket::LastErrorText() const { return {}; }
std::string HTTPSocket::ResponseHeader(const std::string&) const { return {}; }
bool HTTPSocket::addCACertificates(const std::string&) { return false; }
void HTTPSocket::Event_Connected() {
    if (Connected)
        Connected();
}
void HTTPSocket::Event_Error(int code) {
    if (Error)
        Error(code);
}
void HTTPSocket::Event_PageReceived(const std::string& url, int httpStatus, const std::string& body) {
    if (PageReceived)
        PageReceived(url, httpStatus, body);
}
void HTTPSocket::sendPendingRequest() {}

std::string URLEncodeQuery(const Dictionary&) { return {}; }
std::string URLEncodeForm(const Dictionary&) { return {}; }
