"""The demo world's bulletin board, standing by the road east of the barrel. A double click opens
it with its messages (the message items go into the board, then the board window and one line
per message); a double click on a line asks for the message, which the server sends whole.
Messages the player posts are added to the board, and the player's own messages can be removed.

  scene()                the packet that places the board
  Board().use(serial)    the packets that answer a double click on the board (empty for others)
  Board().answer(p, say) the packets that answer a client 0x71, or None for other packets

Packets are built field by field, big-endian, as the client reads them.
"""

import struct

START_X, START_Y = 1496, 1624
BOARD_SERIAL = 0x40000900
BOARD_GRAPHIC = 0x00C1
MESSAGE_GRAPHIC = 0x00A0  # the message items are never drawn: any graphic does
BOARD_TITLE = "Crossing Board"


def _variable(kind, body):
    return struct.pack(">BH", kind, 3 + len(body)) + body


def _counted(text):
    raw = text.encode("latin-1")[:254] + b"\0"
    return struct.pack(">B", len(raw)) + raw


def world_item(serial, graphic, x, y):
    body = struct.pack(">IHHHHb", serial | 0x80000000, graphic, 1, x, y, 0)
    return _variable(0x1A, body)


def scene():
    return [world_item(BOARD_SERIAL, BOARD_GRAPHIC, START_X + 4, START_Y - 1)]


class Board:
    def __init__(self):
        # serial: (parent, author, subject, time, lines)
        self.messages = {
            0x40000901: (0, "Brea", "Apples for sale", "Day 3",
                         ["Fresh apples from the hills,", "two coins a dozen.", "Ask for Brea by the road."]),
            0x40000902: (0x40000901, "Greeter", "RE: Apples for sale", "Day 4", ["I will take a dozen."]),
            0x40000903: (0, "Guard", "Road north closed", "Day 5",
                         ["The road north is closed", "after dark. Travel by day."]),
        }
        self.next_serial = 0x40000910

    def _contents(self):
        body = struct.pack(">H", len(self.messages))
        for i, serial in enumerate(self.messages):
            body += struct.pack(">IHBHHHIH", serial, MESSAGE_GRAPHIC, 0, 1, 10 + i, 10, BOARD_SERIAL, 0)
        return _variable(0x3C, body)

    def _line(self, serial):
        parent, author, subject, time, _ = self.messages[serial]
        body = struct.pack(">BIII", 1, BOARD_SERIAL, serial, parent)
        return _variable(0x71, body + _counted(author) + _counted(subject) + _counted(time))

    def use(self, serial):
        if serial & 0x7FFFFFFF != BOARD_SERIAL:
            return []
        title = BOARD_TITLE.encode("latin-1") + b"\0"
        packets = [self._contents(), _variable(0x71, struct.pack(">BI", 0, BOARD_SERIAL) + title)]
        return packets + [self._line(s) for s in self.messages]

    def answer(self, p, say):
        if p[0] != 0x71:
            return None
        if len(p) < 12:
            return []
        sub, board, serial = struct.unpack(">BII", p[3:12])
        if sub == 3 and serial in self.messages:
            say("BOARD READ %08X" % serial)
            _, author, subject, time, lines = self.messages[serial]
            body = struct.pack(">BII", 2, BOARD_SERIAL, serial) + _counted(author) + _counted(subject)
            body += _counted(time) + struct.pack(">HHB", 0x190, 0, 0) + struct.pack(">B", len(lines))
            for line in lines:
                body += _counted(line)
            return [_variable(0x71, body)]
        if sub == 5:
            # board, reply-to, counted subject, line count, counted lines
            reply_to = serial
            at = 12
            n = p[at] if at < len(p) else 0
            subject = p[at + 1:at + 1 + n].split(b"\0", 1)[0].decode("latin-1", "replace")
            at += 1 + n
            count = p[at] if at < len(p) else 0
            at += 1
            lines = []
            for _ in range(count):
                if at >= len(p):
                    break
                n = p[at]
                lines.append(p[at + 1:at + 1 + n].split(b"\0", 1)[0].decode("latin-1", "replace"))
                at += 1 + n
            new = self.next_serial
            self.next_serial += 1
            self.messages[new] = (reply_to, "Alden", subject, "Today", lines)
            say("BOARD POST %s" % subject)
            add = struct.pack(">BIHBHHHIH", 0x25, new, MESSAGE_GRAPHIC, 0, 1, 10, 10, BOARD_SERIAL, 0)
            return [add, self._line(new)]
        if sub == 6 and serial in self.messages and self.messages[serial][1] == "Alden":
            say("BOARD REMOVE %08X" % serial)
            del self.messages[serial]
            return [struct.pack(">BI", 0x1D, serial)]
        return []
