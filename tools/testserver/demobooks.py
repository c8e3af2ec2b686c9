"""The demo world's books: a readable book and a writable one lying by the road. A double click
on a book opens it (its header 0x93; the writable book sends all its pages at once, the readable
one answers the client's page requests); pages and titles the player writes are kept for the
connection.

  scene()               the packets that lay the books by the road
  Books().use(serial)   the packets that answer a double click on the serial (empty for others)
  Books().answer(p, say)  the packets that answer a client book packet, or None when p is none

Packets are built field by field, big-endian, as the client reads them.
"""

import struct

START_X, START_Y = 1496, 1624

READABLE_SERIAL = 0x40000510
WRITABLE_SERIAL = 0x40000511
BOOK_GRAPHIC = 0x00C0

READABLE_TITLE = "The Road North"
READABLE_AUTHOR = "A Traveller"
READABLE_PAGES = [
    ["The road runs north", "from the crossing,", "past the barrel and", "the merchant's stall."],
    ["Beyond the house", "the hills begin."],
    ["Say trade to the", "greeter to swap", "your goods."],
    ["Turn the pages with", "the corners at the", "top of the book."],
    ["The end."],
]
WRITABLE_PAGE_COUNT = 4


def _variable(kind, body):
    return struct.pack(">BH", kind, 3 + len(body)) + body


def _fixed(text, width):
    raw = text.encode("latin-1")[:width]
    return raw + b"\0" * (width - len(raw))


def world_item(serial, graphic, x, y, z=0, hue=0):
    body = struct.pack(">IHHHHb", serial | 0x80000000, graphic, 1, x, y | 0x8000 if hue else y, z)
    if hue:
        body += struct.pack(">H", hue)
    return _variable(0x1A, body)


def header(serial, writable, title, author, pages):
    return struct.pack(">BIBBH", 0x93, serial, writable, writable, pages) + _fixed(title, 60) + _fixed(author, 30)


def pages_packet(serial, pages):
    """0x66 with (number, lines) pages."""
    body = struct.pack(">IH", serial, len(pages))
    for number, lines in pages:
        body += struct.pack(">HH", number, len(lines))
        for line in lines:
            body += line.encode("latin-1") + b"\0"
    return _variable(0x66, body)


def scene():
    """The two books on the road, a little south of the start, side by side."""
    return [world_item(READABLE_SERIAL, BOOK_GRAPHIC, START_X + 1, START_Y + 2),
            world_item(WRITABLE_SERIAL, BOOK_GRAPHIC, START_X, START_Y + 2, hue=0x0059)]


class Books:
    """The writable book's title, author and pages as the player left them."""

    def __init__(self):
        self.title = "My Journal"
        self.author = "Alden"
        self.pages = [[] for _ in range(WRITABLE_PAGE_COUNT)]

    def use(self, serial):
        serial &= 0x7FFFFFFF
        if serial == READABLE_SERIAL:
            return [header(READABLE_SERIAL, 0, READABLE_TITLE, READABLE_AUTHOR, len(READABLE_PAGES))]
        if serial == WRITABLE_SERIAL:
            written = [(i + 1, lines) for i, lines in enumerate(self.pages)]
            return [header(WRITABLE_SERIAL, 1, self.title, self.author, WRITABLE_PAGE_COUNT),
                    pages_packet(WRITABLE_SERIAL, written)]
        return []

    def answer(self, p, say):
        kind = p[0]
        if kind == 0x93 and len(p) >= 99:
            serial = struct.unpack(">I", p[1:5])[0]
            if serial != WRITABLE_SERIAL:
                return []
            self.title = p[9:69].split(b"\0", 1)[0].decode("latin-1")
            self.author = p[69:99].split(b"\0", 1)[0].decode("latin-1")
            say("BOOK TITLE %s" % self.title)
            return []
        if kind == 0x66 and len(p) >= 13:
            serial, count, number, lines = struct.unpack(">IHHH", p[3:13])
            if lines == 0xFFFF:  # a request for a page
                say("BOOK PAGE %08X %d" % (serial, number))
                if serial == READABLE_SERIAL and 1 <= number <= len(READABLE_PAGES):
                    return [pages_packet(serial, [(number, READABLE_PAGES[number - 1])])]
                return []
            if serial == WRITABLE_SERIAL and 1 <= number <= WRITABLE_PAGE_COUNT:
                text = p[13:].split(b"\0")[:lines]
                self.pages[number - 1] = [t.decode("latin-1") for t in text]
                say("BOOK WRITE %d %s" % (number, "|".join(self.pages[number - 1])))
            return []
        return None
