"""The messenger-link double: the server side of the client's messenger link, on loopback.

Both ways, a message is UTF-16LE text ended by one zero unit. A command the client sends is two
characters, its argument and CR LF ("/s " CR LF asks for the message list). The double keeps one
mailbox for every connection: three letters to the player (one unread), each with a body, and
two addresses. When a client connects it announces new mail ("/p"). It answers:

  /s        the message list ("/s  " and, per letter, its id line and header lines), led by a
            new-address notice (id 100, subject "NEW_ADDRESS") until the client deletes it
  /r ID     the letter's body ("/r  ID", its headers, an empty line, the body, "." line), or
            "DEAD" when there is no such letter
  /b        the address list, ended by a "." line
  /o ID     deletes the letter
  /j ID 1   marks the letter read
  /x MAIL   a mail sent: "To: ", "From: ", "Subject: ", an empty line and the body
  /g PAGE   a web page ("/h  " and a small HTML page)
  /a /d /v  address changes (printed only)

Every command prints one line: "MESSENGER connected", "MESSENGER list 3", "MESSENGER body 103",
"MESSENGER addresses 2", "MESSENGER deleted 102", "MESSENGER read 103",
"MESSENGER sent <to> <subject>", "MESSENGER page <address>", "MESSENGER closed",
"MESSENGER command <text>" for anything else. A message longer than MAX_MESSAGE_UNITS ends the
connection.
"""

import threading

from sideservers import StreamDouble

LOOPBACK = "127.0.0.1"
MESSENGER_PORT = 5300
MAX_MESSAGE_UNITS = 32000

PLAYER = '<player@messenger.korvane> "Alden" ()'
LETTERS = (
    {
        "id": 101,
        "from": '<greeter@velmora> "Greeter" (the town greeter)',
        "date": "Mon, Dec 06 10:00:00 1999 GMT",
        "subject": "Welcome to Velmora",
        "read": 1,
        "body": "Welcome, traveller!\r\nThe bank is north of the fountain.",
    },
    {
        "id": 102,
        "from": '<brea@velmora> "Brea" (friend)',
        "date": "Tue, Dec 07 18:30:00 1999 GMT",
        "subject": "Meet at the bank",
        "read": 1,
        "body": "See you at the bank at dusk.\r\n- Brea",
    },
    {
        "id": 103,
        "from": '<brea@velmora> "Brea" (friend)',
        "date": "Wed, Dec 08 09:15:00 1999 GMT",
        "subject": "A new quest",
        "read": 0,
        "body": "I found a map to the old mine.\r\nCome and see it!",
    },
)
# The notice the list carries until the client deletes it: it tells the client to fetch the address
# book ("/b"), which it does not do otherwise.
ADDRESS_NOTICE_ID = 100
ADDRESS_NOTICE = {
    "id": ADDRESS_NOTICE_ID,
    "from": '"0"<0@0>(0)',
    "date": "Mon, Dec 06 09:00:00 1999 GMT",
    "subject": "NEW_ADDRESS",
    "read": 1,
}
ADDRESSES = (
    '<greeter@velmora> "Greeter" (the town greeter)',
    '<brea@velmora> "Brea" (friend)',
)


def encode(text):
    return text.encode("utf-16-le") + b"\0\0"


class Mailbox:
    def __init__(self):
        self.lock = threading.Lock()
        self.letters = [dict(letter) for letter in LETTERS]
        self.addresses = list(ADDRESSES)
        self.address_notice = True

    def find(self, mid):
        for letter in self.letters:
            if letter["id"] == mid:
                return letter
        return None

    @staticmethod
    def headers(letter):
        return "To: %s\r\nFrom: %s\r\nDate: %s\r\nSubject: %s\r\n" % (
            PLAYER, letter["from"], letter["date"], letter["subject"])

    def message_list(self):
        with self.lock:
            listed = ([ADDRESS_NOTICE] if self.address_notice else []) + self.letters
            items = "".join("%d\r\n%sRead: %d\r\n" % (l["id"], self.headers(l), l["read"]) for l in listed)
            return "/s  " + items, len(self.letters)

    def body(self, mid):
        with self.lock:
            letter = self.find(mid)
            if letter is None:
                return "/r  %d\r\nDEAD\r\n" % mid
            return "/r  %d\r\n%s\r\n%s\r\n.\r\n" % (mid, self.headers(letter), letter["body"])

    def address_list(self):
        with self.lock:
            return "/b  " + "".join(a + "\r\n" for a in self.addresses) + ".\r\n", len(self.addresses)

    def delete(self, mid):
        with self.lock:
            if mid == ADDRESS_NOTICE_ID and self.address_notice:
                self.address_notice = False
                return True
            letter = self.find(mid)
            if letter is not None:
                self.letters.remove(letter)
            return letter is not None

    def mark_read(self, mid):
        with self.lock:
            letter = self.find(mid)
            if letter is not None:
                letter["read"] = 1
            return letter is not None


def leading_number(text):
    digits = ""
    for c in text.strip():
        if not c.isdigit() or len(digits) >= 9:
            break
        digits += c
    return int(digits) if digits else None


def between(text, open_char, close_char):
    start = text.find(open_char)
    if start < 0:
        return ""
    end = text.find(close_char, start + 1)
    return text[start + 1:end] if end >= 0 else text[start + 1:]


def read_mail(text):
    """The To address and the subject of a mail text."""
    to, subject = "", ""
    for line in text.split("\r\n"):
        if line == "":
            break
        if line.lower().startswith("to: "):
            to = between(line, "<", ">")
        elif line.lower().startswith("subject: "):
            subject = line[len("subject: "):]
    return to, subject


class MessengerDouble(StreamDouble):
    def __init__(self, port, say, host=LOOPBACK):
        super().__init__(port, host)
        self.say = say
        self.mailbox = Mailbox()

    def _serve(self, conn):
        self.say("MESSENGER connected")
        buf = b""
        try:
            conn.sendall(encode("/p  "))
            while True:
                data = conn.recv(4096)
                if not data:
                    return
                buf += data
                while True:
                    message, buf = self._take_message(buf)
                    if message is None:
                        break
                    reply = self.answer(message)
                    if reply:
                        conn.sendall(encode(reply))
        except (OSError, ValueError):
            return
        finally:
            self.say("MESSENGER disconnected")
            conn.close()

    @staticmethod
    def _take_message(buf):
        at = 0
        while at + 1 < len(buf):
            if buf[at] == 0 and buf[at + 1] == 0:
                return buf[:at].decode("utf-16-le", errors="replace"), buf[at + 2:]
            at += 2
        if len(buf) // 2 > MAX_MESSAGE_UNITS:
            raise ValueError("message too long")
        return None, buf

    def answer(self, message):
        """The reply to one client message (None: no reply); prints what was done."""
        command = message[:2].lower()
        rest = message[2:]
        argument = rest[1:] if rest.startswith(" ") else rest
        if argument.endswith("\r\n"):
            argument = argument[:-2]
        if command == "/s":
            text, count = self.mailbox.message_list()
            self.say("MESSENGER list %d" % count)
            return text
        if command == "/r":
            mid = leading_number(argument)
            if mid is None:
                self.say("MESSENGER command %s" % message.strip())
                return None
            self.say("MESSENGER body %d" % mid)
            return self.mailbox.body(mid)
        if command == "/b":
            text, count = self.mailbox.address_list()
            self.say("MESSENGER addresses %d" % count)
            return text
        if command == "/o":
            mid = leading_number(argument)
            if mid is not None and self.mailbox.delete(mid):
                self.say("MESSENGER deleted %d" % mid)
            else:
                self.say("MESSENGER command %s" % message.strip())
            return None
        if command == "/j":
            mid = leading_number(argument)
            if mid is not None and self.mailbox.mark_read(mid):
                self.say("MESSENGER read %d" % mid)
            return None
        if command == "/x":
            to, subject = read_mail(rest.lstrip("\r\n"))
            self.say("MESSENGER sent %s %s" % (to, subject))
            return None
        if command == "/g":
            self.say("MESSENGER page %s" % argument)
            return "/h  <html><body><h1>Korvane Messenger</h1><p>%s</p></body></html>" % (
                argument.replace("<", "").replace(">", ""))
        if command == "/y":
            self.say("MESSENGER closed")
            return None
        self.say("MESSENGER command %s" % message.strip().replace("\r\n", " | "))
        return None
