// Reads one HTTP/1.1 reply as its bytes arrive. Everything read counts against one cap: the status
// line, the headers, the chunk framing and the body; the first byte past it fails the reply, and a
// length announced past it fails the reply before its body comes. A reply is complete only when the
// end it announced is reached (its Content-Length, or its last chunk and trailers); a reply that
// announces no end, or one in a coding the program never asked for, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HTTPReplyReader {
public:
    enum class State { Reading, Complete, Failed };
    enum class Fault {
        None,
        TooLarge,    // more than the cap
        Malformed,   // not a well-formed HTTP/1.x reply
        Unsupported, // a content or transfer coding the program did not ask for, or a protocol switch
        NoEnd,       // a body whose end only the connection's close would tell
        CutOff,      // the connection ended before the reply was whole
    };

    explicit HTTPReplyReader(size_t cap);

    // Takes the next bytes of the connection. Bytes after a complete reply are not read.
    State feed(std::string_view bytes);
    // The connection ended; a reply that is not yet complete is cut off.
    State end();

    State state() const { return m_state; }
    Fault fault() const { return m_fault; }
    // Bytes of the connection read so far, framing included.
    size_t bytesRead() const { return m_read; }

    // Of a complete reply (a reply still being read may have some of them).
    int status() const { return m_status; }
    const std::string& body() const { return m_body; }
    // The first header of that name (letter case ignored), its value without surrounding blanks;
    // empty when absent.
    std::string header(std::string_view name) const;

private:
    enum class Part { StatusLine, InterimHeaders, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    // The values of every header of that name, in order.
    std::vector<std::string_view> headerValues(std::string_view name) const;
    void takeLine(std::string_view line);
    void takeStatusLine(std::string_view line);
    void takeHeaderLine(std::string_view line);
    void headersDone();
    void takeChunkSize(std::string_view line);
    void fail(Fault f);
    void complete();

    size_t m_cap;
    size_t m_read = 0;
    State m_state = State::Reading;
    Fault m_fault = Fault::None;
    Part m_part = Part::StatusLine;
    std::string m_line;
    // "name:value\n" per header, as one text: a reply of many tiny headers costs no more than its bytes.
    std::string m_headers;
    int m_status = 0;
    uint64_t m_left = 0; // of the body or the chunk being read
    std::string m_body;
};
