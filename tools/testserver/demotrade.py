"""The demo world's secure trade with the greeter: "trade" makes the two trade containers (worn
by the player and by the greeter), puts the greeter's offer (a pile of gold) into his and opens
the trade window; items the player drops into the own pane go into the player's container. When
the player checks the own box the greeter checks his too, and a moment later the trade closes;
a right click on the window cancels it.

  Trade().heard(text)       the packets that answer a spoken line (empty for other lines)
  Trade().owns(container)   whether a drop goes into the player's trade container
  Trade().drop(held, serial, x, y)  the packets that put the dropped item into it
  Trade().answer(p, say)    the packets that answer a client 0x6F, or None for other packets
  Trade().tick(now, say)    the packets due by now (the close after both boxes are checked)

Packets are built field by field, big-endian, as the client reads them.
"""

import struct
import time

PLAYER_SERIAL = 0x00001234
GREETER_SERIAL = 0x00002000
GREETER_NAME = "Greeter"
OWN_BOX = 0x40000601
GREETER_BOX = 0x40000602
GREETER_GOLD = 0x40000603
BOX_GRAPHIC = 0x0040  # a container of the tile data
TRADE_LAYER = 0
GOLD_GRAPHIC = 0x0070
CLOSE_DELAY = 1.5

SYSTEM_HUE = 0x03B2


def _variable(kind, body):
    return struct.pack(">BH", kind, 3 + len(body)) + body


def system_line(text):
    body = struct.pack(">IHBHH", 0xFFFFFFFF, 0xFFFF, 0, SYSTEM_HUE, 3) + b"enu\0" + b"System".ljust(30, b"\0")
    return _variable(0xAE, body + text.encode("utf-16-be") + b"\0\0")


def equip(serial, graphic, layer, wearer):
    return struct.pack(">BIHBBIH", 0x2E, serial, graphic, 0, layer, wearer, 0)


def add_to_container(serial, graphic, amount, x, y, container):
    return struct.pack(">BIHBHHHIH", 0x25, serial, graphic, 0, amount, x, y, container, 0)


def secure_trade(action, serial, value1, value2, name=None):
    body = struct.pack(">BIII", action, serial, value1, value2)
    if name is None:
        body += b"\0"
    else:
        body += b"\1" + name.encode("latin-1") + b"\0"
    return _variable(0x6F, body)


class Trade:
    """One trade with the greeter at a time."""

    def __init__(self):
        self.open = False
        self.close_at = None
        self.offered = []

    def heard(self, text):
        if text.strip().lower() != "trade" or self.open:
            return []
        self.open = True
        self.close_at = None
        self.offered = []
        return [equip(OWN_BOX, BOX_GRAPHIC, TRADE_LAYER, PLAYER_SERIAL),
                equip(GREETER_BOX, BOX_GRAPHIC, TRADE_LAYER, GREETER_SERIAL),
                add_to_container(GREETER_GOLD, GOLD_GRAPHIC, 50, 40, 30, GREETER_BOX),
                secure_trade(0, GREETER_SERIAL, OWN_BOX, GREETER_BOX, GREETER_NAME)]

    def owns(self, container):
        return self.open and container == OWN_BOX

    def drop(self, held, serial, x, y):
        """The held item (serial, graphic, amount, hue) into the player's trade container."""
        if held is None or held[0] != serial:
            return [struct.pack(">B", 0x29)]
        _, graphic, amount, _ = held
        if x == 0xFFFF:
            x, y = 30, 30
        self.offered.append(serial)
        return [add_to_container(serial, graphic, amount, x, y, OWN_BOX), struct.pack(">B", 0x29)]

    def answer(self, p, say):
        if p[0] != 0x6F:
            return None
        if len(p) < 17 or not self.open:
            return []
        action, serial, value = struct.unpack(">BII", p[3:12])
        if serial != OWN_BOX:
            return []
        if action == 1:
            say("TRADE CANCEL")
            self.open = False
            return [secure_trade(1, OWN_BOX, 0, 0), system_line("The greeter shrugs: no trade.")]
        if action == 2:
            checked = 1 if value else 0
            say("TRADE CHECK %d" % checked)
            self.close_at = time.monotonic() + CLOSE_DELAY if checked else None
            return [secure_trade(2, OWN_BOX, checked, checked)]
        return []

    def tick(self, now, say):
        if self.close_at is None or now < self.close_at:
            return []
        self.close_at = None
        self.open = False
        say("TRADE DONE %d" % len(self.offered))
        return [secure_trade(1, OWN_BOX, 0, 0), system_line("The greeter thanks you for the trade.")]
