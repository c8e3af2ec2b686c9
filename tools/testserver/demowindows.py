"""The demo world's windows that the server opens: the skill list the skills button asks for,
and the windows reached by spoken words ("tip", "pick", "choose", "ask", "buy", "sell", "radar",
"map"), with the answers to what the player does in them.

  scene()                 the packets that place the merchant, who wears the box of wares
  Windows().heard(p)      the packets that answer the player's speech packet p (empty when the
                          line is none of the words)
  Windows().answer(p, say)  the packets that answer a client packet of these windows, or None
                          when the packet is not one of theirs

Packets are built field by field, big-endian, as the client reads them.
"""

import struct

PLAYER_SERIAL = 0x00001234
START_X, START_Y = 1496, 1624

WORDS = ("tip", "pick", "choose", "ask", "buy", "sell", "radar", "map")

SYSTEM_HUE = 0x03B2

# The skill list: (skill number from 1, value and base in tenths, lock state 0 up, 1 down, 2 locked).
SKILLS = [
    (1, 452, 452, 0),
    (6, 1000, 1000, 2),
    (9, 7, 7, 1),
    (16, 315, 300, 0),
    (25, 523, 523, 0),
    (41, 880, 850, 0),
    (47, 210, 210, 1),
]

TIPS = [
    "Walk with the arrow keys, or hold the right mouse button and point where to go.",
    "Double click the barrel by the road to look inside it.",
    "Say buy to trade with the merchant, pick or choose to answer a question, ask to be asked "
    "your name.",
    "The paperdoll opens when you double click yourself; its buttons show the journal, your "
    "status and your skills.",
]

PICKER_SERIAL = 0x00002200
OBJECT_MENU = 0x0101
TEXT_MENU = 0x0102
OBJECT_CHOICES = [(0x0041, 0, "a barrel"), (0x0040, 0, "a wooden chest"), (0x0022, 0, "a bush"),
                  (0x0030, 0, "a rock")]
TEXT_CHOICES = ["Go north to the hills", "Go south along the road", "Stay by the fire"]

QUERY_SERIAL = 0x00002201
QUERY_ID = 0x0201
QUERY_LIMIT = 20

MERCHANT_SERIAL = 0x00002100
MERCHANT_NAME = "Merchant"
MERCHANT_X, MERCHANT_Y = START_X - 1, START_Y + 3
STOCK_BOX_SERIAL = 0x40002101
STOCK_BOX_GRAPHIC = 11000  # the vendor box of the tile data
STOCK_LAYER = 26
SHOP_WINDOW = 0x30
# What the merchant sells: serial, graphic, amount, hue, price, name (in the window's order).
WARES = [
    (0x40002111, 0x0041, 5, 0, 45, "barrel"),
    (0x40002112, 0x0040, 3, 0, 60, "wooden chest"),
    (0x40002113, 0x0050, 2, 0, 80, "lamp post"),
]


# What the merchant would buy from the player: serial, graphic, hue, amount, price, name.
OFFERS = [
    (0x40002121, 0x0040, 0, 1, 20, "wooden chest"),
    (0x40002122, 0x0022, 0, 4, 2, "bush"),
]


PLURALS = {"bush": "bushes", "wooden chest": "wooden chests"}


def _counted(amount, name):
    """An amount of a thing in words: 1 barrel, 2 barrels, 4 bushes."""
    return "%d %s" % (amount, name if amount == 1 else PLURALS.get(name, name + "s"))


def _variable(kind, body):
    return struct.pack(">BH", kind, 3 + len(body)) + body


def _text_field(text, width):
    raw = text.encode("latin-1")[:width]
    return raw + b"\0" * (width - len(raw))


def system_line(text):
    """A line from the system over nobody (unicode speech 0xAE)."""
    body = struct.pack(">IHBHH", 0xFFFFFFFF, 0xFFFF, 0, SYSTEM_HUE, 3) + b"enu\0" + _text_field("System", 30)
    return _variable(0xAE, body + text.encode("utf-16-be") + b"\0\0")


def skill_list():
    """0x3A of list type 0: every skill the player has, ended by skill number 0."""
    body = b"\x00"
    for number, value, base, lock in SKILLS:
        body += struct.pack(">HHHB", number, value, base, lock)
    return _variable(0x3A, body + b"\0\0")


def tip(number):
    """0xA6 of kind 0 (a tip) with the tip's number and text."""
    text = TIPS[number % len(TIPS)].encode("latin-1")
    return _variable(0xA6, struct.pack(">BIH", 0, number % len(TIPS), len(text)) + text)


def picker(menu, question, entries):
    """0x7C: the question and one (graphic, hue, text) per entry; graphic 0 makes a text picker."""
    q = question.encode("latin-1")
    body = struct.pack(">IHB", PICKER_SERIAL, menu, len(q)) + q + struct.pack(">B", len(entries))
    for graphic, hue, text in entries:
        t = text.encode("latin-1")
        body += struct.pack(">HHB", graphic, hue, len(t)) + t
    return _variable(0x7C, body)


def text_query():
    """0xAB: a text request with a title, cancel allowed, a text field of QUERY_LIMIT letters."""
    title = b"What is your name, traveller?\0"
    description = b"Up to %d letters.\0" % QUERY_LIMIT
    body = struct.pack(">IHH", QUERY_SERIAL, QUERY_ID, len(title)) + title
    body += struct.pack(">BBIH", 1, 1, QUERY_LIMIT, len(description)) + description
    return _variable(0xAB, body)


def mobile_appear(serial, body, x, y, direction):
    fields = struct.pack(">IHHHbBHBB", serial, body, x, y, 0, direction, 0, 0, 1) + b"\0\0\0\0"
    return _variable(0x78, fields)


def equip(serial, graphic, layer, wearer, hue=0):
    return struct.pack(">BIHBBIH", 0x2E, serial, graphic, 0, layer, wearer, hue)


def box_contents(container, rows):
    """0x3C: the items in a container, each at a place inside it."""
    body = struct.pack(">H", len(rows))
    for i, (serial, graphic, amount, hue) in enumerate(rows):
        body += struct.pack(">IHBHHHIH", serial, graphic, 0, amount, 30 + 40 * i, 40, container, hue)
    return _variable(0x3C, body)


def buy_list(container, rows):
    """0x74: price and name of each item of the box, in the order of the box's contents."""
    body = struct.pack(">IB", container, len(rows))
    for price, name in rows:
        n = name.encode("latin-1") + b"\0"
        body += struct.pack(">IB", price, len(n)) + n
    return _variable(0x74, body)


def open_shop():
    """The wares put into the merchant's box, their prices (in the order of the box's contents),
    then the shop window on him."""
    rows = [(serial, graphic, amount, hue) for serial, graphic, amount, hue, _, _ in WARES]
    prices = [(price, name) for _, _, _, _, price, name in WARES]
    return [box_contents(STOCK_BOX_SERIAL, rows), buy_list(STOCK_BOX_SERIAL, prices),
            struct.pack(">BIH", 0x24, MERCHANT_SERIAL, SHOP_WINDOW)]


def sell_list():
    """0x9E: the merchant's offers for the player's things; the sell window opens on it."""
    body = struct.pack(">IH", MERCHANT_SERIAL, len(OFFERS))
    for serial, graphic, hue, amount, price, name in OFFERS:
        n = name.encode("latin-1")
        body += struct.pack(">IHHHHH", serial, graphic, hue, amount, price, len(n)) + n
    return _variable(0x9E, body)


RADAR_OPEN_SERIAL = 1
RADAR_SMALL = 5010


def radar_window():
    """The open-window packet (0x24) that opens the radar: serial 1 opens it, kind 5010 the small
    frame (asking again while it is open swaps in the large one)."""
    return struct.pack(">BIH", 0x24, RADAR_OPEN_SERIAL, RADAR_SMALL)


MAP_SERIAL = 0x40002300
MAP_GRAPHIC = 0x0100  # a chart by its tile data
MAP_ART = 5021        # the density chart
# The chart's world rectangle (around the landscape and its island) and its size in pixels.
MAP_AREA = (1100, 1300, 1900, 1950)
MAP_SIZE = (200, 160)
# The two pins of the course, in chart pixels: the crossroads and the island's west coast.
MAP_PINS = [(99, 80), (40, 70)]


def map_item_and_chart(player_x, player_y):
    """The map item ("map") put down beside the player, the chart it opens (0x90) and its course
    of two pins (0x56 command 1, append)."""
    body = struct.pack(">IHHHHb", MAP_SERIAL | 0x80000000, MAP_GRAPHIC, 1, player_x + 1, player_y, 0)
    packets = [struct.pack(">BH", 0x1A, 3 + len(body)) + body]
    packets.append(struct.pack(">BIHHHHHHH", 0x90, MAP_SERIAL, MAP_ART, *MAP_AREA, *MAP_SIZE))
    for x, y in MAP_PINS:
        packets.append(struct.pack(">BIBBHH", 0x56, MAP_SERIAL, 1, 0, x, y))
    return packets


def scene():
    """The merchant beside the road, wearing the box he sells from."""
    return [mobile_appear(MERCHANT_SERIAL, 0x190, MERCHANT_X, MERCHANT_Y, 4),
            equip(STOCK_BOX_SERIAL, STOCK_BOX_GRAPHIC, STOCK_LAYER, MERCHANT_SERIAL)]


class Windows:
    """What the server remembers of the windows of one connection: the last tip shown (the tips
    window's arrows ask for the one before or after it)."""

    def __init__(self):
        self.tips_shown = False
        self.last_tip = -1
        self.map_editing = False

    @staticmethod
    def spoken_text(p):
        """The line of a speech packet (0x03 or 0xAD), or None for other packets."""
        if p[0] == 0x03 and len(p) >= 9:
            return p[8:].split(b"\0", 1)[0].decode("latin-1")
        if p[0] == 0xAD and len(p) >= 12:
            units = p[12:]
            return units[: len(units) - len(units) % 2].decode("utf-16-be", "replace").split("\0", 1)[0]
        return None

    def heard(self, p):
        """The windows opened by a spoken word (speech packets 0x03 and 0xAD)."""
        text = self.spoken_text(p)
        return self.spoken(text) if text is not None else []

    def spoken(self, text):
        word = text.strip().lower()
        if word == "tip":
            self.tips_shown = True
            self.last_tip = (self.last_tip + 1) % len(TIPS)
            return [tip(self.last_tip)]
        if word == "pick":
            return [picker(OBJECT_MENU, "Which one would you like?", OBJECT_CHOICES)]
        if word == "choose":
            return [picker(TEXT_MENU, "Where to now?", [(0, 0, t) for t in TEXT_CHOICES])]
        if word == "ask":
            return [text_query()]
        if word == "buy":
            return open_shop()
        if word == "sell":
            return [sell_list()]
        if word == "radar":
            return [radar_window()]
        if word == "map":
            return map_item_and_chart(START_X, START_Y)
        return []

    def answer(self, p, say):
        kind = p[0]
        if kind == 0x56 and len(p) >= 11:
            serial, command, index, x, y = struct.unpack(">IBBHH", p[1:11])
            say("PLOT %d %d %d %d" % (command, index, x, y))
            if command == 6:  # a request to edit, or to stop: granted
                self.map_editing = not self.map_editing
                return [struct.pack(">BIBBHH", 0x56, serial, 7, 1 if self.map_editing else 0, 0, 0)]
            return []
        if kind == 0x34 and len(p) >= 10 and p[5] == 5:
            say("SKILLS %08X" % struct.unpack(">I", p[6:10])[0])
            return [skill_list()]
        if kind == 0xA7 and len(p) >= 4:
            if not self.tips_shown:
                return []  # the tip asked for at log-in: the demo world shows tips when asked
            _, number, forward = struct.unpack(">BHB", p[:4])
            self.last_tip = (number + (1 if forward else -1)) % len(TIPS)
            say("TIP %d" % self.last_tip)
            return [tip(self.last_tip)]
        if kind == 0x7D and len(p) >= 13:
            serial, menu, index, graphic, hue = struct.unpack(">IHHHH", p[1:13])
            say("PICKED %04X %d" % (menu, index))
            if index == 0:
                return [system_line("You did not choose.")]
            if menu == OBJECT_MENU and index <= len(OBJECT_CHOICES):
                return [system_line("You picked %s." % OBJECT_CHOICES[index - 1][2])]
            if menu == TEXT_MENU and index <= len(TEXT_CHOICES):
                return [system_line("You chose: %s." % TEXT_CHOICES[index - 1])]
            return []
        if kind == 0xAC and len(p) >= 12:
            serial, entry, flag, length = struct.unpack(">IHBH", p[3:12])
            text = p[12:12 + length].split(b"\0", 1)[0].decode("latin-1", "replace")
            say("ANSWER %04X %d %s" % (entry, flag, text))
            if flag == 0:
                return [system_line("You kept your name to yourself.")]
            return [system_line("Well met, %s!" % text if text else "A traveller with no name.")]
        if kind == 0x3B and len(p) >= 8:
            vendor, flag = struct.unpack(">IB", p[3:8])
            bought = []
            at = 8
            while at + 7 <= len(p):
                _, serial, amount = struct.unpack(">BIH", p[at:at + 7])
                bought.append((serial, amount))
                at += 7
            say("BUY %08X %s" % (vendor, " ".join("%08X:%d" % b for b in bought)))
            names = {w[0]: w[5] for w in WARES}
            what = ", ".join(_counted(amount, names.get(serial, "thing")) for serial, amount in bought)
            thanks = "The merchant thanks you for %s." % what if bought else "The merchant nods."
            return [struct.pack(">BHIB", 0x3B, 8, vendor, 0), system_line(thanks)]
        if kind == 0x9F and len(p) >= 9:
            vendor, count = struct.unpack(">IH", p[3:9])
            sold = []
            for i in range(count):
                at = 9 + 6 * i
                if at + 6 > len(p):
                    break
                sold.append(struct.unpack(">IH", p[at:at + 6]))
            say("SELL %08X %s" % (vendor, " ".join("%08X:%d" % s for s in sold)))
            names = {o[0]: o[5] for o in OFFERS}
            what = ", ".join(_counted(amount, names.get(serial, "thing")) for serial, amount in sold)
            thanks = "The merchant pays you for %s." % what if sold else "The merchant nods."
            return [struct.pack(">BHIB", 0x3B, 8, vendor, 0), system_line(thanks)]
        return None
