// The test server as a child process (with the network suite's other helpers).
#include "tests/net/NetTestSupport.cpp"
