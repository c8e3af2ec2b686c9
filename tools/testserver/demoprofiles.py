"""The demo world's character profiles: a double click on the greeter opens his paperdoll, and
the paperdoll's profile icon (the scroll at its bottom left) asks for the profile (0xB8), which
the server answers for the player and the greeter. The player's own profile can be edited; the
text the client sends back on closing is kept for the connection.

  Profiles().use(serial)     the packets that answer a double click (the greeter's paperdoll)
  Profiles().answer(p, say)  the packets that answer a client 0xB8, or None for other packets

Packets are built field by field, big-endian, as the client reads them.
"""

import struct

PLAYER_SERIAL = 0x00001234
GREETER_SERIAL = 0x00002000


def _variable(kind, body):
    return struct.pack(">BH", kind, 3 + len(body)) + body


def paperdoll(serial, title):
    return struct.pack(">BI60sB", 0x88, serial, title.encode("latin-1"), 0)


def profile(serial, title, fixed, text):
    body = struct.pack(">I", serial) + title.encode("latin-1") + b"\0"
    body += fixed.encode("utf-16-be") + b"\0\0" + text.encode("utf-16-be") + b"\0\0"
    return _variable(0xB8, body)


class Profiles:
    def __init__(self):
        self.texts = {
            PLAYER_SERIAL: ("Alden the Wanderer", "Account of the demo world.",
                            "Click here and type to write your own profile."),
            GREETER_SERIAL: ("The Greeter", "Stands by the road.",
                             "Greets everyone who passes; say hail, or trade to swap goods."),
        }

    def use(self, serial):
        if serial & 0x7FFFFFFF == GREETER_SERIAL:
            return [paperdoll(GREETER_SERIAL, "The Greeter")]
        return []

    def answer(self, p, say):
        if p[0] != 0xB8:
            return None
        if len(p) < 8:
            return []
        command, serial = struct.unpack(">BI", p[3:8])
        if command == 0:
            say("PROFILE %08X" % serial)
            if serial in self.texts:
                return [profile(serial, *self.texts[serial])]
            return []
        if command == 1 and serial == PLAYER_SERIAL and len(p) >= 12:
            count = struct.unpack(">H", p[10:12])[0]
            text = p[12:12 + 2 * count].decode("utf-16-be", "replace")
            title, fixed, _ = self.texts[serial]
            self.texts[serial] = (title, fixed, text)
            say("PROFILE UPDATE %s" % text)
        return []
