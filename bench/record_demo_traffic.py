#!/usr/bin/python3
"""Records what the demo world's game server sends in a short session, as plain packets: the
character list, entering the world, the scene, a walk around the house (with the steps the
walls deny), speech with the greeter's answer, a target, the status, the paperdoll, the barrel
opened and the gold picked up and put down, and the keep-alive. The Huffman benchmark decodes
this stream coded as the server codes it.

  bench/record_demo_traffic.py OUT

The session runs against the demo world's own code (tools/testserver) with a connection that
takes its client packets from the list below and keeps every packet sent.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "testserver"))
import demo  # noqa: E402
import demoworld  # noqa: E402
import testserver  # noqa: E402


def text(s, width):
    return s.encode("latin-1")[:width].ljust(width, b"\0")


def speech(line):
    units = line.encode("utf-16-be") + b"\0\0"
    body = struct.pack(">BHH", 0, 0x0034, 3) + b"enu\0" + units
    return struct.pack(">BH", 0xAD, 3 + len(body)) + body


def client_packets():
    yield struct.pack(">BI", 0x91, 0x5EED1234) + text("demo", 30) + text("demo", 30)
    yield struct.pack(">BI", 0x5D, 0xEDEDEDED) + text("Alden", 30) + b"\0" * 30 + struct.pack(">I", 0) + b"\0" * 4
    seq = 0
    # Round the house, into its wall and back: acknowledged and denied steps.
    for direction in [2] * 6 + [4] * 6 + [6] * 6 + [0] * 6 + [3] * 5 + [7] * 5:
        yield struct.pack(">BBBI", 0x02, direction, seq, 0)
        seq = seq % 255 + 1
    for line in ("hail", "hello there", "target", "how are you today", "hail friend"):
        yield speech(line)
    yield struct.pack(">BIBIHHhH", 0x6C, 0, testserver.DEMO_TARGET_CURSOR, 0, demoworld.GREETER_SERIAL,
                      demoworld.START_X + 2, demoworld.START_Y - 2, 0, 0x190)
    yield struct.pack(">BIBI", 0x34, 0xEDEDEDED, 4, demoworld.PLAYER_SERIAL)
    yield struct.pack(">BI", 0x06, demoworld.PLAYER_SERIAL | 0x80000000)
    yield struct.pack(">BI", 0x06, demoworld.BARREL_SERIAL)
    yield struct.pack(">BIH", 0x07, demoworld.GOLD_SERIAL, 10)
    yield struct.pack(">BIHHbI", 0x08, demoworld.GOLD_SERIAL, demoworld.START_X + 1, demoworld.START_Y, 0,
                      0xFFFFFFFF)
    yield struct.pack(">BI", 0x73, 7)


class RecordingConnection(testserver.Connection):
    """A game connection whose client is the list above; what it sends is kept in order."""

    def __init__(self):
        super().__init__(None, "game", 1, None)
        self.packets = client_packets()
        self.sent = bytearray()

    def read_packet(self, timeout=testserver.READ_TIMEOUT):
        try:
            return next(self.packets)
        except StopIteration:
            raise testserver.Failure("the client closed the connection")

    def send(self, packet):
        self.sent += packet


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    testserver.say = lambda line: None
    world = demo.Demo.__new__(demo.Demo)
    world.characters = list(demo.CHARACTERS)
    c = RecordingConnection()
    try:
        world.game_role(c)
    except testserver.Failure:
        pass
    with open(sys.argv[1], "wb") as f:
        f.write(bytes(c.sent))
    print("%d bytes" % len(c.sent))
    return 0


if __name__ == "__main__":
    sys.exit(main())
