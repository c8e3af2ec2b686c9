// The network suite's fake sockets and fixture, shared with the handler suites.
#include "tests/net/NetTestSupport.cpp"
