"""The demo world's spellbook and dye tub. The player wears a backpack holding a spellbook with a
few spells in it: a double click on the backpack (on the paperdoll) opens it, a double click on the
book opens the spellbook window (0x24 with the spellbook kind, then one item per spell whose amount
is the spell number). Casting from the book or a spell icon (the text command 0x12, types 39 and
86) is logged. A dye tub stands by the road: a double click asks the client for a hue (0x95), and
the hue the client answers with colours the tub.

  scene()                 the packets that lay the tub by the road and put the pack on the player
  Spells().use(serial)    the packets that answer a double click on the serial (empty for others)
  Spells().answer(p, say) the packets that answer a client cast or dye reply, or None for others

Packets are built field by field, big-endian, as the client reads them.
"""

import struct

START_X, START_Y = 1496, 1624
PLAYER_SERIAL = 0x00001234

BACKPACK_SERIAL = 0x40000520
BACKPACK_GRAPHIC = 0x00C4
BACKPACK_LAYER = 21
BACKPACK_GUMP = 60
SPELLBOOK_SERIAL = 0x40000521
SPELLBOOK_GRAPHIC = 3834  # the graphic the client opens as a book of spells
SPELLBOOK_KIND = 0xFFFF
SPELL_GRAPHIC = 0x1F2E
FIRST_SPELL_SERIAL = 0x40000530
# Spell numbers the book holds: some of each circle.
SPELLS = [1, 4, 5, 6, 11, 16, 18, 22, 29, 30, 32, 42, 43, 51, 55, 64]

DYE_TUB_SERIAL = 0x40000522
DYE_TUB_GRAPHIC = 0x00C3
DYE_TUB_HUE = 0x0021
DYE_VALUE = 0x0FAB  # handed back unchanged in the client's reply

CAST_FROM_BOOK = 39
CAST_FROM_ICON = 86


def _variable(kind, body):
    return struct.pack(">BH", kind, 3 + len(body)) + body


def world_item(serial, graphic, x, y, z=0, hue=0):
    body = struct.pack(">IHHHHb", serial | 0x80000000, graphic, 1, x, y | 0x8000 if hue else y, z)
    if hue:
        body += struct.pack(">H", hue)
    return _variable(0x1A, body)


def equip(serial, graphic, layer, wearer):
    return struct.pack(">BIHBBIH", 0x2E, serial, graphic, 0, layer, wearer, 0)


def open_container(serial, gump):
    return struct.pack(">BIH", 0x24, serial, gump)


def contents(container, rows):
    """0x3C with (serial, graphic, amount, x, y) rows, all in the container."""
    body = struct.pack(">H", len(rows))
    for serial, graphic, amount, x, y in rows:
        body += struct.pack(">IHBHHHIH", serial, graphic, 0, amount, x, y, container, 0)
    return _variable(0x3C, body)


def dye_request(serial, value, graphic):
    return struct.pack(">BIHH", 0x95, serial, value, graphic)


def scene():
    """The dye tub by the road just east of the player, and the backpack on the player."""
    return [world_item(DYE_TUB_SERIAL, DYE_TUB_GRAPHIC, START_X + 1, START_Y - 1, hue=DYE_TUB_HUE),
            equip(BACKPACK_SERIAL, BACKPACK_GRAPHIC, BACKPACK_LAYER, PLAYER_SERIAL)]


class Spells:
    """The tub's hue as the player last dyed it."""

    def __init__(self):
        self.tub_hue = DYE_TUB_HUE

    def use(self, serial):
        serial &= 0x7FFFFFFF
        if serial == BACKPACK_SERIAL:
            return [open_container(BACKPACK_SERIAL, BACKPACK_GUMP),
                    contents(BACKPACK_SERIAL, [(SPELLBOOK_SERIAL, SPELLBOOK_GRAPHIC, 1, 70, 90)])]
        if serial == SPELLBOOK_SERIAL:
            rows = [(FIRST_SPELL_SERIAL + i, SPELL_GRAPHIC, n, 0, 0) for i, n in enumerate(SPELLS)]
            return [open_container(SPELLBOOK_SERIAL, SPELLBOOK_KIND), contents(SPELLBOOK_SERIAL, rows)]
        if serial == DYE_TUB_SERIAL:
            return [dye_request(DYE_TUB_SERIAL, DYE_VALUE, DYE_TUB_GRAPHIC)]
        return []

    def answer(self, p, say):
        kind = p[0]
        if kind == 0x12 and len(p) >= 5:
            command = p[3]
            if command not in (CAST_FROM_BOOK, CAST_FROM_ICON):
                return None
            text = p[4:].split(b"\0", 1)[0].decode("latin-1", "replace")
            say("CAST %d %s" % (command, text))
            return []
        if kind == 0x95 and len(p) >= 9:
            serial, value, hue = struct.unpack(">IHH", p[1:9])
            say("DYE %08X %04X %d" % (serial, value, hue))
            if serial == DYE_TUB_SERIAL and value == DYE_VALUE and 0 < hue < 0x0BB8:
                self.tub_hue = hue
                return [world_item(DYE_TUB_SERIAL, DYE_TUB_GRAPHIC, START_X + 1, START_Y - 1, hue=hue)]
            return []
        return None
