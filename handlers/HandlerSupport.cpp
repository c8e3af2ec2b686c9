/*
 * Guards packet handlers against short input; a packet of exactly the minimum size passes without
 * logging.
 */
#include "handlers/HandlerSupport.h"

#include "app/KVReport.h"

bool LongEnough(PacketSpan packet, size_t least, const char* method) {
    if (packet.size() >= least) {
        return true;
    }
    KVReport::warning("%s: packet of %zu bytes is too short.\n", method, packet.size());
    return false;
}
