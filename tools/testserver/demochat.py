"""The demo world's conference chat on the game connection: the chat button's open request asks
for a chat name, the named player is put into the "General" conference with two other users, who
answer every line; a third user comes and goes. New conferences can be made and joined."""

import struct

# Chat message numbers (packet 0xB2).
JOINED_NOTICE, LEFT_NOTICE = 4, 3
USER_SAYS, USER_WHISPERS = 37, 38
ADD_CONFERENCE, ASK_NAME, OPEN_CHAT = 1000, 1003, 1005
UPDATE_USER, CLEAR_USERS, JOINED_CONFERENCE = 1006, 1008, 1009
USERS = [("1", "Mira"), ("0", "Tobin")]
VISITOR = "Orla"


def features():
    """The features packet (0xB9) that turns the paperdoll's chat button on."""
    return struct.pack(">BH", 0xB9, 1)


def _wide(text):
    return text.encode("utf-16-be") + b"\0\0"


def message(number, one="", two=""):
    """A chat message (0xB2) with its two strings."""
    body = struct.pack(">H", number) + b"enu\0" + _wide(one) + _wide(two)
    return struct.pack(">BH", 0xB2, 3 + len(body)) + body


def chat_text(line_type, text):
    """A chat text line (0xB3) in the colours of a speaker class."""
    body = b"enu\0" + struct.pack(">H", line_type) + _wide(text)
    return struct.pack(">BH", 0xB3, 3 + len(body)) + body


def gm_page(customer, x, y):
    """A help call for the GM tools (0xC3): the greeter is stuck by the road."""
    name, location = b"Greeter", b"by the road"
    message = "I am stuck behind the barrel!".encode("utf-16-le")
    body = (b"\0\0\0\0" + struct.pack(">IIII", 1001, 7, 42, customer) + bytes([len(name)]) + name + b"\0\0" +
            bytes([len(location)]) + location + struct.pack(">IHIIiIIIIb", 754, 0, x, y, 0, 1, 2, 0, 0, 1) +
            b"enu" + struct.pack(">H", len(message) // 2) + message)
    return struct.pack(">BH", 0xC3, 3 + len(body)) + body


def spoken_word(p):
    """The text of a speech packet (0x03 or 0xAD), or None."""
    if p[0] == 0x03 and len(p) >= 9:
        return p[8:].split(b"\0", 1)[0].decode("latin-1")
    if p[0] == 0xAD and len(p) >= 12:
        units = p[12:]
        return units[: len(units) - len(units) % 2].decode("utf-16-be", "replace").split("\0", 1)[0]
    return None


def _text_at(p, start):
    return p[start:].decode("utf-16-be", errors="replace").split("\0")[0]


class Chat:
    def __init__(self):
        self.name = None
        self.conference = None
        self.lines = 0
        self.conferences = {"General": "", "Traders": "gold"}

    def heard(self, p, customer, x, y):
        """The spoken word "page": a help call for the GM tools."""
        word = spoken_word(p)
        if word is not None and word.strip().lower() == "page":
            return [gm_page(customer, x, y)]
        return []

    def answer(self, p, say):
        """The chat's answer to a client packet, or None when it is no chat packet."""
        if p[0] == 0xB5 and len(p) >= 64:
            name = _text_at(p, 2)[:30]
            if name:
                self.name = name
                say("CHAT NAME %s" % name)
            if not self.name:
                return [message(ASK_NAME)]
            return self.open()
        if p[0] == 0xB3 and len(p) >= 9:
            command = _text_at(p, 7)
            say("CHAT %s" % command)
            return self.command(command)
        return None

    def open(self):
        out = [message(OPEN_CHAT, self.name)]
        for conference, password in self.conferences.items():
            out.append(message(ADD_CONFERENCE, conference, "1" if password else "0"))
        return out + self.join("General")

    def join(self, conference):
        self.conference = conference
        out = [message(CLEAR_USERS), message(JOINED_CONFERENCE, conference)]
        for speaker_class, user in USERS + [("0", self.name)]:
            out.append(message(UPDATE_USER, speaker_class + user))
        out.append(message(USER_SAYS, "1Mira", "Welcome to %s, %s!" % (conference, self.name)))
        return out

    def command(self, command):
        letter, rest = command[:1], command[1:]
        if self.name is None:
            return []
        if letter == "a":
            self.lines += 1
            out = [message(USER_SAYS, "0" + self.name, rest),
                   message(USER_SAYS, "0Tobin", "I hear you, %s: \"%s\"" % (self.name, rest))]
            if self.lines % 2 == 1:
                out += [message(UPDATE_USER, "0" + VISITOR), message(JOINED_NOTICE, VISITOR)]
            else:
                out += [message(USER_SAYS, "0" + VISITOR, "Bye all!"), message(LEFT_NOTICE, VISITOR)]
            return out
        if letter == "b":
            # A name in double quotes (as the conference menu writes it) or one word, then the
            # password.
            rest = rest.strip()
            if rest.startswith('"') and '"' in rest[1:]:
                wanted, _, password = rest[1:].partition('"')
            else:
                wanted, _, password = rest.partition(" ")
            if wanted not in self.conferences:
                return [chat_text(5, "There is no conference called %s." % wanted)]
            if self.conferences[wanted] and self.conferences[wanted] != password.strip():
                return [chat_text(5, "That is not the password of %s." % wanted)]
            return self.join(wanted)
        if letter == "c":
            wanted, password = rest, ""
            if wanted.endswith("}") and "{" in wanted:
                wanted, password = wanted[:-1].split("{", 1)
            self.conferences[wanted] = password
            return [message(ADD_CONFERENCE, wanted, "1" if password else "0")] + self.join(wanted)
        if letter == "e":
            to, _, text = rest.partition(" ")
            if to not in [user for _, user in USERS]:
                return [chat_text(5, "%s is not here." % to)]
            return [message(USER_WHISPERS, "0" + to, "Psst, I got your \"%s\"." % text)]
        if letter == "X":
            self.conference = None
            return []
        return [chat_text(5, "The demo chat does not know that command.")]
