/*
 * Checks HTTPReplyReader, which receives an HTTP reply in pieces through feed() and is told of the
 * connection's close through end(). It reports Reading, Complete or Failed, along with a Fault,
 * the status, the body and the headers. The read helper drives one reader over a whole reply
 * string in a chosen piece size. This lets each case demand the same outcome whether bytes arrive
 * at once, one by one, or seven at a time. The byte cap given to the constructor bounds everything
 * the reader takes in, including head and chunk framing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HTTPReplyReader.h"

namespace {

using State = HTTPReplyReader::State;
using Fault = HTTPReplyReader::Fault;

// This is the reader's final state, fault, status and body, taken together after feeding.
struct Fed {
    State state;
    Fault fault;
    int status;
    std::string body;
};

// The reply fed in pieces of `step` bytes (0: at once), then the connection's end when `closes`.
Fed read(const std::string& wire, size_t cap, size_t step, bool closes = true) {
    // The cap goes to the constructor. The tests show that passing it by any byte gives
    // Fault::TooLarge.
    HTTPReplyReader r(cap);
    // A step of 0 means the whole reply goes in as one piece.
    const size_t n = step == 0 ? wire.size() : step;
    // Feeding stops as soon as the state leaves Reading, so bytes after a completion or failure
    // are never offered.
    for (size_t at = 0; at < wire.size() && r.state() == State::Reading; at += n)
        r.feed(std::string_view(wire).substr(at, n));
    // Closing is what turns a still-Reading reply into a failure, CutOff or NoEnd in the cases
    // below. A reply that is already Complete stays so.
    if (closes)
        r.end();
    return {r.state(), r.fault(), r.status(), r.body()};
}

} // namespace

// Only a reply that reaches the end it announced is an answer, however its bytes arrive.
TEST(HTTPReplyReader, AReplyCountsOnlyWhenItsAnnouncedEndIsReached) {
    struct Case {
        const char* name;
        std::string wire;
        State state;
        Fault fault;
        std::string body;
        // The status defaults to 200 and is checked only for complete replies.
        int status = 200;
    };
    // In hex, "A" is 10 and "1b" is 27, matching the ten digits and the 26 letters plus "!". Chunk
    // extensions like ";x=y" and trailers like "T: v" are accepted. A failed reply always yields
    // an empty body.
    const std::vector<Case> cases = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK", State::Complete, Fault::None, "OK"},
        {"length, bare line ends", "HTTP/1.1 200 OK\nContent-Length: 3\n\nN/A", State::Complete, Fault::None, "N/A"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;x=y\r\nO\r\n1\r\nK\r\n0\r\nT: v\r\n\r\n",
         State::Complete, Fault::None, "OK"},
        {"chunk sizes in hex of either case",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "A\r\n0123456789\r\n1b\r\nabcdefghijklmnopqrstuvwxyz!\r\n0\r\n\r\n",
         State::Complete, Fault::None, "0123456789abcdefghijklmnopqrstuvwxyz!"},
        {"interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK",
         State::Complete, Fault::None, "OK"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", State::Complete, Fault::None, "", 204},
        {"error page", "HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nN/A", State::Complete, Fault::None, "N/A", 500},
        {"cut off inside the length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nOK", State::Failed, Fault::CutOff,
         ""},
        {"cut off before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nN/A\r\n",
         State::Failed, Fault::CutOff, ""},
        {"cut off inside the head", "HTTP/1.1 200 OK\r\nContent-Len", State::Failed, Fault::CutOff, ""},
        {"cut off in the trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n0\r\n",
         State::Failed, Fault::CutOff, ""},
        {"no length", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nN/A", State::Failed, Fault::NoEnd, ""},
        {"compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n\r\n\x1f\x8b", State::Failed,
         Fault::Unsupported, ""},
        {"other transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", State::Failed,
         Fault::Unsupported, ""},
        {"protocol switch", "HTTP/1.1 101 Switching\r\n\r\n", State::Failed, Fault::Unsupported, ""},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nOKK", State::Failed,
         Fault::Malformed, ""},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nOK", State::Failed,
         Fault::Malformed, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", State::Failed, Fault::Malformed, ""},
        {"a header without colon", "HTTP/1.1 200 OK\r\nOops\r\nContent-Length: 2\r\n\r\nOK", State::Failed,
         Fault::Malformed, ""},
        {"a folded header", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n 3\r\n\r\nOK", State::Failed, Fault::Malformed,
         ""},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOKX\r\n0\r\n\r\n",
         State::Failed, Fault::Malformed, ""},
        {"chunk size no hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::Failed,
         Fault::Malformed, ""},
    };
    for (const auto& c : cases) {
        // Pieces of 1 and 7 split the head, line ends and chunk sizes at many points, so parsing
        // must not rely on any boundary.
        for (size_t step : {size_t(0), size_t(1), size_t(7)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
            const Fed f = read(c.wire, 4096, step);
            EXPECT_EQ(f.state, c.state);
            EXPECT_EQ(f.fault, c.fault);
            EXPECT_EQ(f.body, c.body);
            // A failed reply's status is left unchecked.
            if (c.state == State::Complete) {
                EXPECT_EQ(f.status, c.status);
            }
        }
    }
    // A complete reply does not wait for the connection to end, and what follows it is not read.
    HTTPReplyReader r(4096);
    // feed returns the new state. The bytes "more" after the two-byte body are left unread. Header
    // lookup ignores case, and the value loses its surrounding spaces.
    EXPECT_EQ(r.feed("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A:  b \r\n\r\nOKmore"), State::Complete);
    EXPECT_EQ(r.body(), "OK");
    EXPECT_EQ(r.header("x-a"), "b");
    EXPECT_EQ(r.header("Missing"), "");
}

// The cap covers every byte: a reply whose head and body just fit is read; one byte more, in any
// part of the reply, fails it, and a length announced past the cap fails before the body comes.
TEST(HTTPReplyReader, TheCapCoversTheHeadTheFramingAndTheBody) {
    // The same four-byte body appears both with a length and chunked, so the cap is tested against
    // both kinds of framing.
    const std::string plain = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody";
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n";
    for (const std::string& wire : {plain, chunked}) {
        SCOPED_TRACE(wire);
        // A cap equal to the reply's full size must still complete, even when fed one byte at a
        // time.
        EXPECT_EQ(read(wire, wire.size(), 1).state, State::Complete);
        // One byte less must fail as TooLarge, whichever part of the reply the missing byte falls
        // in.
        const Fed over = read(wire, wire.size() - 1, 1);
        EXPECT_EQ(over.state, State::Failed);
        EXPECT_EQ(over.fault, Fault::TooLarge);
    }
    // Announced past the cap: refused when the head ends, nothing of the body read.
    for (const std::string& head : {std::string("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n"),
                                    std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffff\r\n")}) {
        SCOPED_TRACE(head);
        // Both announced sizes, a Content-Length of 99999999999 and a chunk size of fffffff in
        // hex, exceed this 1024-byte cap.
        HTTPReplyReader r(1024);
        // The failure must come from the same feed that delivers the head or size line, before any
        // body is sent.
        EXPECT_EQ(r.feed(head), State::Failed);
        EXPECT_EQ(r.fault(), Fault::TooLarge);
    }
}

// Whatever part of the reply never ends, reading stops at the cap: the reader holds no more than
// the cap however much the server sends.
TEST(HTTPReplyReader, AnEndlessHeadStopsAtTheCap) {
    // start opens a part of the reply, and repeated continues it forever without ending it.
    struct Case {
        const char* name;
        std::string start;
        std::string repeated;
    };
    // Each repeated unit builds a 1000-byte block: 1000 single bytes, 125 eight-byte headers, or
    // 40 of the 25-byte interim replies. The run of zeros makes one chunk-size line that never
    // ends.
    const std::vector<Case> cases = {
        {"status line", "HTTP/1.1 200 ", "x"},
        {"one header", "HTTP/1.1 200 OK\r\nX-Long: ", "x"},
        {"many headers", "HTTP/1.1 200 OK\r\n", "X-A: b\r\n"},
        {"chunk-size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "0"},
        {"interim replies", "", "HTTP/1.1 100 Continue\r\n\r\n"},
    };
    const size_t cap = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPReplyReader r(cap);
        r.feed(c.start);
        std::string block;
        // Feeding whole blocks tests that the reader stops inside a piece and does not accept it
        // entirely.
        while (block.size() < 1000)
            block += c.repeated;
        size_t fed = c.start.size();
        // The 100-times-cap limit only stops the loop if the reader never fails.
        while (r.state() == State::Reading && fed < 100 * cap) {
            r.feed(block);
            fed += block.size();
        }
        EXPECT_EQ(r.state(), State::Failed);
        EXPECT_EQ(r.fault(), Fault::TooLarge);
        // The reader counts exactly cap bytes as read, not the bytes of the block that carried it
        // past the cap.
        EXPECT_EQ(r.bytesRead(), cap);
        // Failing at the first byte past the cap means at most the block that crossed it was fed
        // beyond the cap.
        EXPECT_LT(fed, cap + 2 * block.size()) << "it fails at the first byte past the cap";
    }
}
