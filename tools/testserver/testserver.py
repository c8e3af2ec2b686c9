#!/usr/bin/python3
"""A scripted stand-in for the login and game servers, on loopback only.

The login role undoes the login scrambler of what the client sends; the game role undoes the
send cipher and Huffman-codes everything it sends. What each connection does is a scenario: a
small text file with a section per role ("[login]", "[game]"; "[login 2]" for the second login
connection, and so on; a numbered section falls back to the plain one), one step per line:

  expect HEX...                  the next client bytes must be these ("..": any byte)
  expect-packet TYPE             the next client packet must be of this type (hex)
  send HEX...                    send one packet (Huffman-coded on the game role)
  send-raw HEX...                send bytes exactly as given
  wait MS                        pause
  drop                           close the connection
  reset                          abort the connection (the client sees a reset)
  log TEXT                       print a line
  account-login ACCOUNT PASSWORD [KEY]   expect 0x80 and check it field by field
  login-denied REASON            send 0x82 refusing the account login with this reason
  server-list KEY NAME...        send 0xA8 listing these servers (login key KEY)
  select-server INDEX            expect 0xA0 choosing this server (after 0xA4, when that comes)
  relay KEY                      send 0x8C pointing at this server's game role, with KEY (hex)
  game-login ACCOUNT PASSWORD    check the seed is the relay key, expect 0x91 and check it
  character-list NAME...         send 0xA9 with these characters and one starting place
                                 ("-": a free slot, "NAME=PASSWORD": a character password)
  play-character NAME [SLOT [PASSWORD]]  expect 0x5D for this character and check it field by
                                 field (the password field empty unless given); send 0x1B and 0x55
  create-character NAME          expect 0x00 creating this character, check its fields are well
                                 formed, print them; send 0x1B and 0x55 (into the demo world's start)
  serve SECONDS                  read packets (answering 0x73 with 0x73) until closed or timed out
  demo-world SECONDS             play the demo world (demoworld.py) until closed or timed out; the
                                 player's speech (0x03, 0xAD) is echoed as 0xAE from the player, and
                                 a line with "hail" gets the greeter's answer and a numbered message;
                                 the line "target" asks for a target (0x6C), and the answer is told
                                 back as a system line; the skills request and the words "tip",
                                 "pick", "choose", "ask", "buy" and "sell" open the windows of
                                 demowindows.py

Every check prints "PASS what" or "FAIL what: why" on stdout (a failure also closes the
connection). The first line printed is "READY login=PORT game=PORT", followed by
" xlat=PORT", " ping=PORT" and " messenger=PORT" when those side servers run (see
sideservers.py and demomessenger.py). --host puts every role on another loopback address (the
client's messenger link goes to the game server's host on a fixed port, so tests that run side
by side give each server an address of its own).

  testserver.py --deployment FILE [--scenario FILE] [--login-port N] [--game-port N]
                [--xlat-port N --xlat-mode MODE] [--ping-port N --ping-mode MODE]
                [--messenger-port N] [--host 127.X.Y.Z]
  testserver.py --huffman-encode IN OUT     write IN's bytes Huffman-coded as one packet
"""

import argparse
import os
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demomessenger  # noqa: E402
import demoworld  # noqa: E402
import kvstreams  # noqa: E402
import sideservers  # noqa: E402

LOOPBACK = "127.0.0.1"
DEFAULT_SCENARIO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios", "login-road.txt")
READ_TIMEOUT = 10.0

print_lock = threading.Lock()


def say(text):
    with print_lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


class Failure(Exception):
    pass


class Dropped(Exception):
    pass


def text_field(s, width):
    raw = s.encode("latin-1")[:width]
    return raw + b"\0" * (width - len(raw))


def read_text(data, width):
    return data[:width].split(b"\0", 1)[0].decode("latin-1")


# The demo world: the player (serial 0x1234, "Alden") and a greeter beside it.
PLAYER_SERIAL = demoworld.PLAYER_SERIAL
PLAYER_NAME = "Alden"
GREETER_SERIAL = demoworld.GREETER_SERIAL
GREETER_NAME = "Greeter"
GREETER_ANSWER = "Well met, traveller!"
GIVES_GOLD_MESSAGE = 500001  # "~1_NAME~ gives ~2_AMOUNT~ gold."


def unicode_speech(serial, body, kind, hue, name, text, language=b"enu\0"):
    body_bytes = struct.pack(">IHBHH", serial, body, kind, hue, 3) + language + text_field(name, 30)
    body_bytes += text.encode("utf-16-be") + b"\0\0"
    return struct.pack(">BH", 0xAE, 3 + len(body_bytes)) + body_bytes


def localized_message(serial, body, number, name, arguments):
    body_bytes = struct.pack(">IHBHHI", serial, body, 0, 0x3B2, 3, number) + text_field(name, 30)
    body_bytes += arguments.encode("utf-16-le") + b"\0\0"
    return struct.pack(">BH", 0xC1, 3 + len(body_bytes)) + body_bytes


DEMO_TARGET_CURSOR = 0x00D3A001  # the cursor id of the target the demo world asks for


def target_report(p):
    """The system line that says what the player's target answer 0x6C named."""
    _, cursor, _, serial, x, y, z, graphic = struct.unpack(">BIBIHHhH", p[1:19])
    if x == 0xFFFF and y == 0xFFFF:
        text = "Targeting cancelled."
    elif serial:
        text = "You targeted object %08X (graphic 0x%04X)." % (serial, graphic)
    elif graphic:
        text = "You targeted the static 0x%04X at %d, %d, %d." % (graphic, x, y, z)
    else:
        text = "You targeted the ground at %d, %d, %d." % (x, y, z)
    say("TARGET %08X %s" % (cursor, text))
    return unicode_speech(0xFFFFFFFF, 0xFFFF, 0, 0x03B2, "System", text)


def client_speech(p):
    """The type and text of a client speech packet (0x03 or 0xAD), or None."""
    if p[0] == 0x03 and len(p) >= 9:
        return p[3], p[8:].split(b"\0", 1)[0].decode("latin-1")
    if p[0] == 0xAD and len(p) >= 12:
        units = p[12:]
        text = units[: len(units) - len(units) % 2].decode("utf-16-be", "replace")
        return p[3], text.split("\0", 1)[0]
    return None


def load_scenario(path):
    sections = {}
    current = None
    with open(path, "r", encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1].strip()
                sections.setdefault(current, [])
                continue
            if current is None:
                raise SystemExit("%s:%d: step outside a section" % (path, number))
            words = line.split()
            sections[current].append((number, words[0], words[1:]))
    return sections


def parse_hex(words):
    out = []
    for w in words:
        w = w.replace(",", "")
        for i in range(0, len(w), 2):
            pair = w[i:i + 2]
            out.append(None if pair == ".." else int(pair, 16))
    return out


class Server:
    def __init__(self, deployment, scenario):
        self.deployment = deployment
        self.scenario = scenario
        self.relay_key = None
        self.counts = {"login": 0, "game": 0}
        self.lock = threading.Lock()
        self.listeners = {}

    def listen(self, role, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((LOOPBACK, port))
        s.listen(8)
        self.listeners[role] = s
        return s.getsockname()[1]

    def port(self, role):
        return self.listeners[role].getsockname()[1]

    def accept_loop(self, role):
        listener = self.listeners[role]
        while True:
            conn, _ = listener.accept()
            with self.lock:
                self.counts[role] += 1
                number = self.counts[role]
            threading.Thread(target=self.run_connection, args=(role, number, conn), daemon=True).start()

    def steps_for(self, role, number):
        for name in ("%s %d" % (role, number), role):
            if name in self.scenario:
                return self.scenario[name]
        return []

    def run_connection(self, role, number, conn):
        c = Connection(self, role, number, conn)
        try:
            c.start()
            for line, command, args in self.steps_for(role, number):
                c.step(line, command, args)
        except Failure as e:
            say("FAIL %s" % e)
        except Dropped:
            pass
        except (OSError, ValueError) as e:
            say("FAIL %s %d: %s" % (role, number, e))
        finally:
            try:
                conn.close()
            except OSError:
                pass


class Connection:
    def __init__(self, server, role, number, sock):
        self.server = server
        self.role = role
        self.number = number
        self.sock = sock
        self.decoded = bytearray()
        self.undo = None
        self.seed = None

    # -- client bytes --
    def _receive(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise Failure("%s: timed out waiting for the client" % self.where())
        self.sock.settimeout(remaining)
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            raise Failure("%s: timed out waiting for the client" % self.where())
        if not data:
            raise Failure("%s: the client closed the connection" % self.where())
        return data

    def start(self):
        deadline = time.monotonic() + READ_TIMEOUT
        raw = bytearray()
        while len(raw) < 4:
            raw += self._receive(deadline)
        self.seed = struct.unpack(">I", raw[:4])[0]
        if self.role == "login":
            self.undo = kvstreams.Descrambler(self.server.deployment, self.seed)
        else:
            self.undo = kvstreams.CipherStream(self.server.deployment)
        self.decoded += self.undo.feed(bytes(raw[4:]))
        say("PASS %s seed %08x" % (self.where(), self.seed))

    def where(self):
        return "%s %d" % (self.role, self.number)

    def read(self, n, timeout=READ_TIMEOUT):
        deadline = time.monotonic() + timeout
        while len(self.decoded) < n:
            self.decoded += self.undo.feed(self._receive(deadline))
        out = bytes(self.decoded[:n])
        del self.decoded[:n]
        return out

    def read_packet(self, timeout=READ_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            length = kvstreams.packet_length(bytes(self.decoded[:3]))
            if length is not None and len(self.decoded) >= length:
                out = bytes(self.decoded[:length])
                del self.decoded[:length]
                return out
            self.decoded += self.undo.feed(self._receive(deadline))

    def expect_packet(self, type_byte, what):
        p = self.read_packet()
        if p[0] != type_byte:
            raise Failure("%s %s: packet 0x%02X instead of 0x%02X" % (self.where(), what, p[0], type_byte))
        return p

    # -- server bytes --
    def send(self, packet):
        if self.role == "game":
            self.sock.sendall(kvstreams.huffman_encode(packet))
        else:
            self.sock.sendall(packet)

    # -- steps --
    def step(self, line, command, args):
        what = "%s %s" % (self.where(), command)
        if command == "expect":
            want = parse_hex(args)
            got = self.read(len(want))
            for i, (w, g) in enumerate(zip(want, got)):
                if w is not None and w != g:
                    raise Failure("%s (line %d): byte %d is %02X, not %02X" % (what, line, i, g, w))
            say("PASS %s" % what)
        elif command == "expect-packet":
            self.expect_packet(int(args[0], 16), command)
            say("PASS %s %s" % (what, args[0]))
        elif command == "send":
            self.send(bytes(parse_hex(args)))
        elif command == "send-raw":
            self.sock.sendall(bytes(parse_hex(args)))
        elif command == "wait":
            time.sleep(int(args[0]) / 1000.0)
        elif command == "drop":
            say("PASS %s" % what)
            try:
                self.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            raise Dropped()
        elif command == "reset":
            say("PASS %s" % what)
            # Closing with a zero linger time sends a reset instead of the orderly end.
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            raise Dropped()
        elif command == "log":
            say("LOG %s %s" % (self.where(), " ".join(args)))
        elif command == "account-login":
            self.account_login(what, args)
        elif command == "login-denied":
            self.send(struct.pack(">BB", 0x82, int(args[0])))
        elif command == "server-list":
            self.server_list(args)
        elif command == "select-server":
            p = self.read_packet()
            if p[0] == 0xA4:  # the hardware profile goes first when it changed
                say("PASS %s hardware-profile" % self.where())
                p = self.read_packet()
            if p[0] != 0xA0:
                raise Failure("%s: packet 0x%02X instead of 0xA0" % (what, p[0]))
            index = struct.unpack(">H", p[1:3])[0]
            if index != int(args[0]):
                raise Failure("%s: server %d chosen, not %s" % (what, index, args[0]))
            say("PASS %s %d" % (what, index))
        elif command == "relay":
            key = int(args[0], 16)
            self.server.relay_key = key
            address = struct.unpack(">I", socket.inet_aton(LOOPBACK))[0]
            self.send(struct.pack(">BIHI", 0x8C, address, self.server.port("game"), key))
        elif command == "game-login":
            self.game_login(what, args)
        elif command == "character-list":
            self.character_list(args)
        elif command == "play-character":
            self.play_character(what, args)
        elif command == "create-character":
            self.create_character(what, args)
        elif command == "serve":
            self.serve(float(args[0]) if args else 30.0)
        elif command == "demo-world":
            try:
                demoworld.run(self, float(args[0]) if args else 3600.0, say, self.demo_speech)
            except OSError:
                pass
        else:
            raise Failure("%s: unknown step (line %d)" % (what, line))

    def account_login(self, what, args):
        p = self.expect_packet(0x80, "account-login")
        if len(p) != 62:
            raise Failure("%s: %d bytes, not 62" % (what, len(p)))
        for name, start, want in (("account", 1, args[0]), ("password", 31, args[1])):
            field = p[start:start + 30]
            text = read_text(field, 30)
            if text != want:
                if name == "password":  # never printed: the lines end up in test logs
                    raise Failure("%s: the password is not the expected one" % what)
                raise Failure("%s: %s %r, not %r" % (what, name, text, want))
            if any(field[len(text):]):
                raise Failure("%s: the %s field is not NUL-padded" % (what, name))
        if len(args) > 2 and p[61] != int(args[2]):
            raise Failure("%s: login key %d, not %s" % (what, p[61], args[2]))
        say("PASS %s %s" % (what, args[0]))

    def server_list(self, args):
        key, names = int(args[0]), args[1:]
        address = struct.unpack(">I", socket.inet_aton(LOOPBACK))[0]
        body = struct.pack(">BH", key, len(names))
        for i, name in enumerate(names):
            body += struct.pack(">H", i) + text_field(name, 32) + struct.pack(">BbI", 10, 0, address)
        self.send(struct.pack(">BH", 0xA8, 3 + len(body)) + body)

    def game_login(self, what, args):
        if self.server.relay_key is None or self.seed != self.server.relay_key:
            raise Failure("%s: seed %08x is not the relay key" % (what, self.seed))
        p = self.expect_packet(0x91, "game-login")
        key = struct.unpack(">I", p[1:5])[0]
        account, password = read_text(p[5:35], 30), read_text(p[35:65], 30)
        if key != self.server.relay_key:
            raise Failure("%s: key %08x, not the relay key" % (what, key))
        if account != args[0]:
            raise Failure("%s: account %r, not %r" % (what, account, args[0]))
        if password != args[1]:  # never printed: the lines end up in test logs
            raise Failure("%s: the password is not the expected one" % what)
        say("PASS %s %s" % (what, account))

    def character_list(self, names):
        # "-" is a free slot; "NAME=PASSWORD" a character with a password.
        body = struct.pack(">B", len([n for n in names if n != "-"]))
        for i in range(5):
            entry = names[i] if i < len(names) and names[i] != "-" else ""
            name, _, password = entry.partition("=")
            body += text_field(name, 30) + text_field(password, 30)
        body += struct.pack(">B", 1) + struct.pack(">B", 0) + text_field("Velmora", 31) + text_field("Harbour", 31)
        self.send(struct.pack(">BH", 0xA9, 3 + len(body)) + body)

    def play_character(self, what, args):
        p = self.expect_packet(0x5D, "play-character")
        if len(p) != 73:
            raise Failure("%s: %d bytes, not 73" % (what, len(p)))
        name = read_text(p[5:35], 30)
        if struct.unpack(">I", p[1:5])[0] != 0xEDEDEDED or name != args[0]:
            raise Failure("%s: character %r" % (what, name))
        if any(p[5 + len(name.encode("latin-1")):35]):
            raise Failure("%s: the name field is not NUL-padded" % what)
        want_password = args[2] if len(args) > 2 else ""
        if p[35:65] != text_field(want_password, 30):
            raise Failure("%s: character password %r, not %r" % (what, read_text(p[35:65], 30), want_password))
        slot = struct.unpack(">I", p[65:69])[0]
        if len(args) > 1 and slot != int(args[1]):
            raise Failure("%s: slot %d, not %s" % (what, slot, args[1]))
        say("PASS %s %s" % (what, name))
        confirm = struct.pack(">BIIHHHHBBIHHHH", 0x1B, 0x00001234, 0, 0x190, 1000, 1000, 0, 2, 0, 0,
                              0, 0, 6144, 4096) + b"\0" * 6
        self.send(confirm)
        self.send(bytes([0x55]))

    def create_character(self, what, args):
        p = self.expect_packet(0x00, "create-character")
        created = demoworld.read_created_character(p)
        if created is None:
            raise Failure("%s: a malformed request of %d bytes" % (what, len(p)))
        if created["name"] != args[0]:
            raise Failure("%s: character %r, not %r" % (what, created["name"], args[0]))
        say("PASS %s %s" % (what, demoworld.describe_created_character(created)))
        confirm = struct.pack(">BIIHHHHBBIHHHH", 0x1B, demoworld.PLAYER_SERIAL, 0, 0x190, demoworld.START_X,
                              demoworld.START_Y, demoworld.START_Z, 2, 0, 0, 0, 0, 6144, 4096) + b"\0" * 6
        self.send(confirm)
        self.send(bytes([0x55]))

    def demo_speech(self, p):
        """The demo world's answer to the player's speech: echoed over the player as 0xAE, and a
        line with "hail" gets the greeter's answer and a numbered message with arguments. False
        for a packet that is not speech."""
        if p[0] == 0x6C and len(p) >= 19:
            self.send(target_report(p))
            return True
        speech = client_speech(p)
        if speech is None:
            return False
        kind, text = speech
        say("SPEECH %s %02X %d %s" % (self.where(), p[0], kind, text))
        self.send(unicode_speech(PLAYER_SERIAL, 0x190, kind, 0x0034, PLAYER_NAME, text))
        for answer in demoworld.world_state_words(text, getattr(self, "player_at", None)):
            self.send(answer)
        if text.strip().lower() == "target":
            self.send(struct.pack(">BBIB", 0x6C, 1, DEMO_TARGET_CURSOR, 0) + b"\0" * 12)
        if "hail" in text.lower():
            self.send(unicode_speech(GREETER_SERIAL, 0x190, 0, 0x0035, GREETER_NAME, GREETER_ANSWER))
            self.send(localized_message(GREETER_SERIAL, 0x190, GIVES_GOLD_MESSAGE, GREETER_NAME,
                                        GREETER_NAME + "\t100"))
        return True

    def serve(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                p = self.read_packet(max(0.01, deadline - time.monotonic()))
            except Failure:
                return
            say("PACKET %s %02X %d" % (self.where(), p[0], len(p)))
            if p[0] == 0x73:
                self.send(p)


def use_host(host):
    """Every role listens on this loopback address (and the relay and server list name it)."""
    global LOOPBACK
    if not host.startswith("127."):
        raise SystemExit("testserver: --host must be a loopback address")
    LOOPBACK = host


def leave_with_parent():
    """Ends the server when the program that started it is gone (a test that stopped without
    cleaning up), so no server outlives its test and holds the test runner's output open."""
    parent = os.getppid()
    while True:
        time.sleep(0.5)
        if os.getppid() != parent:
            os._exit(0)


def main():
    threading.Thread(target=leave_with_parent, daemon=True).start()
    ap = argparse.ArgumentParser(description="Scripted login and game server on loopback.")
    ap.add_argument("--deployment")
    ap.add_argument("--scenario", default=DEFAULT_SCENARIO)
    ap.add_argument("--login-port", type=int, default=0)
    ap.add_argument("--game-port", type=int, default=0)
    ap.add_argument("--huffman-encode", nargs=2, metavar=("IN", "OUT"))
    ap.add_argument("--xlat-port", type=int, default=-1, help="run the translation double (0: any port)")
    ap.add_argument("--xlat-mode", choices=sideservers.XLAT_MODES, default="normal")
    ap.add_argument("--ping-port", type=int, default=-1, help="run the ping responder (0: any port)")
    ap.add_argument("--ping-mode", choices=sideservers.PING_MODES, default="echo")
    ap.add_argument("--messenger-port", type=int, default=-1,
                    help="run the messenger-link double (0: any port; the client uses %d)" % demomessenger.MESSENGER_PORT)
    ap.add_argument("--host", default=LOOPBACK, help="the loopback address every role listens on")
    a = ap.parse_args()
    use_host(a.host)

    if a.huffman_encode:
        with open(a.huffman_encode[0], "rb") as f:
            data = f.read()
        with open(a.huffman_encode[1], "wb") as f:
            f.write(kvstreams.huffman_encode(data))
        return 0
    if not a.deployment:
        ap.error("--deployment is needed")
    try:
        deployment = kvstreams.Deployment(a.deployment)
    except (OSError, kvstreams.DeploymentError) as e:
        sys.stderr.write("testserver: %s\n" % e)
        return 2
    server = Server(deployment, load_scenario(a.scenario))
    login = server.listen("login", a.login_port)
    game = server.listen("game", a.game_port)
    for role in ("login", "game"):
        threading.Thread(target=server.accept_loop, args=(role,), daemon=True).start()
    ready = "READY login=%d game=%d" % (login, game)
    if a.xlat_port >= 0:
        xlat = sideservers.TranslationDouble(a.xlat_port, a.xlat_mode, say)
        xlat.start()
        ready += " xlat=%d" % xlat.port()
    if a.ping_port >= 0:
        ping = sideservers.PingResponder(a.ping_port, a.ping_mode, say)
        ping.start()
        ready += " ping=%d" % ping.port()
    if a.messenger_port >= 0:
        messenger = demomessenger.MessengerDouble(a.messenger_port, say, LOOPBACK)
        messenger.start()
        ready += " messenger=%d" % messenger.port()
    say(ready)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        return 0


if __name__ == "__main__":
    sys.exit(main())
