"""The demo world's party and combat corner: a companion, Mira, who joins the player's party when
the player says "party" (or presses Add New Member in the party window) and answers party chat
lines; the greeter, who can be attacked (the attack bar shows its health); and "quest", which
points the quest arrow at the barrel ("quest off" hides it)."""

import struct

COMPANION_SERIAL = 0x00002300
COMPANION_NAME = b"Mira"
COMPANION_BODY = 0x191
GREETER_NAME = b"Greeter"
GREETER_HITS = (27, 40)
COMPANION_HITS = (50, 50)


def _extended(sub, body):
    payload = struct.pack(">H", sub) + body
    return struct.pack(">BH", 0xBF, 3 + len(payload)) + payload


def member_list(serials):
    return _extended(6, struct.pack(">BB", 1, len(serials)) + b"".join(struct.pack(">I", s) for s in serials))


def member_removed(removed, remaining):
    body = struct.pack(">BBI", 2, len(remaining), removed) + b"".join(struct.pack(">I", s) for s in remaining)
    return _extended(6, body)


def party_line(sender, text, private=False):
    return _extended(6, struct.pack(">BI", 3 if private else 4, sender) + text.encode("utf-16-be") + b"\0\0")


def quest_arrow(active, x, y):
    return struct.pack(">BBHH", 0xBA, 1 if active else 0, x, y)


def status(serial, name, hits, hits_max):
    body = struct.pack(">I30sHHBB", serial, name, hits, hits_max, 0, 0)
    return struct.pack(">BH", 0x11, 3 + len(body)) + body


def _text(units):
    units = units[: len(units) - len(units) % 2]
    return units.decode("utf-16-be", "replace").split("\0", 1)[0]


class Party:
    def __init__(self, player, greeter, barrel_at):
        self.player = player
        self.greeter = greeter
        self.barrel_at = barrel_at
        self.members = []

    def scene(self, start, appear):
        """The companion, standing south-west of the start (appear makes a mobile's packet)."""
        return [appear(COMPANION_SERIAL, COMPANION_BODY, start[0] - 1, start[1] + 2, 0, 4)]

    def join(self, say):
        if COMPANION_SERIAL in self.members:
            return [party_line(COMPANION_SERIAL, "I am already with you.")]
        self.members = [self.player, COMPANION_SERIAL]
        say("PARTY JOINED %08X" % COMPANION_SERIAL)
        # Her status first, so that her name is known when her greeting arrives.
        return [member_list(self.members), status(COMPANION_SERIAL, COMPANION_NAME, *COMPANION_HITS),
                party_line(COMPANION_SERIAL, "Glad to travel with you!")]

    def heard(self, text, say):
        word = text.strip().lower()
        if word == "party":
            return self.join(say)
        if word == "quest":
            return [quest_arrow(True, self.barrel_at[0], self.barrel_at[1])]
        if word == "quest off":
            return [quest_arrow(False, 0, 0)]
        return []

    def answer(self, p, say):
        """The packets the party and combat corner plays; None for any other."""
        kind = p[0]
        if kind == 0x34 and len(p) >= 10 and p[5] == 4:
            asked = struct.unpack(">I", p[6:10])[0]
            if asked == COMPANION_SERIAL:
                return [status(COMPANION_SERIAL, COMPANION_NAME, *COMPANION_HITS)]
            if asked == self.greeter:
                return [status(self.greeter, GREETER_NAME, *GREETER_HITS)]
            return None
        if kind == 0x05 and len(p) >= 5:
            target = struct.unpack(">I", p[1:5])[0]
            say("ATTACK %08X" % target)
            if target == self.greeter:
                return [struct.pack(">BI", 0xAA, target), status(self.greeter, GREETER_NAME, *GREETER_HITS)]
            return []
        if kind == 0xBF and len(p) >= 6 and struct.unpack(">H", p[3:5])[0] == 6:
            return self.party_command(p[5], p[6:], say)
        return None

    def party_command(self, command, rest, say):
        say("PARTY %d" % command)
        if command == 1:  # add: the companion is the one to add
            return self.join(say)
        if command == 2 and len(rest) >= 4:  # remove a member, or leave
            removed = struct.unpack(">I", rest[:4])[0]
            if not self.members:
                return []
            removed = removed or COMPANION_SERIAL
            members, self.members = self.members, []
            return [member_removed(removed, [m for m in members if m != removed])]
        if command == 4:  # a line to the party: it is heard and answered
            text = _text(rest)
            say("PARTY LINE %s" % text)
            return [party_line(self.player, text),
                    party_line(COMPANION_SERIAL, "Mira nods: \"%s\"" % text[:60])] + self.heard(text, say)
        if command == 3 and len(rest) >= 4:  # a private line to one member
            text = _text(rest[4:])
            return [party_line(self.player, text, private=True),
                    party_line(COMPANION_SERIAL, "Mira whispers back: understood.", private=True)]
        return []
