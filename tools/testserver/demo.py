#!/usr/bin/python3
"""The demo world: a login and game server on loopback for trying the client by hand.

It accepts any account and password, lists two shards, relays the client to its own game
role, lists two characters, and answers the road to entering the world (0x1B, then 0x55). A
new character (0x00) joins the list and enters the world the same way.
Deleting a character answers with the shorter list; the keep-alive is echoed; a new account
login (the character list's Back arrow) gets the server list again. It reuses the test server's
stream code (kvstreams, and the connection class of testserver.py).

The messenger-link double (demomessenger.py) runs beside it on port 5300, where the client's
messenger link looks for it; when that port is taken the demo goes on without it.

  demo.py --deployment FILE [--login-port N] [--game-port N] [--messenger-port N]

It prints "READY login=PORT game=PORT" (with " messenger=PORT" when the double runs) and then
one line per thing the client did.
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
import testserver  # noqa: E402

SHARDS = (("Velmora", 10, 0), ("Brightwater", 45, 0))
CHARACTERS = ["Alden", "Brea"]
RELAY_KEY = 0x5EED1234
IDLE_SECONDS = 3600.0


class Demo(testserver.Server):
    def __init__(self, deployment):
        super().__init__(deployment, {})
        self.characters = list(CHARACTERS)

    def run_connection(self, role, number, conn):
        c = testserver.Connection(self, role, number, conn)
        try:
            c.start()
            if role == "login":
                self.login_role(c)
            else:
                self.game_role(c)
        except (testserver.Failure, testserver.Dropped) as e:
            testserver.say("END %s %d %s" % (role, number, e))
        except (OSError, ValueError) as e:
            testserver.say("END %s %d: %s" % (role, number, e))
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def packets(self, c):
        while True:
            yield c.read_packet(IDLE_SECONDS)

    def login_role(self, c):
        for p in self.packets(c):
            if p[0] == 0x80:
                account = testserver.read_text(p[1:31], 30)
                testserver.say("LOGIN account %r" % account)
                self.send_server_list(c, p[61] if len(p) > 61 else 0)
            elif p[0] == 0xA0:
                index = struct.unpack(">H", p[1:3])[0]
                testserver.say("SHARD %d chosen" % index)
                self.relay_key = RELAY_KEY
                address = struct.unpack(">I", socket.inet_aton(testserver.LOOPBACK))[0]
                c.send(struct.pack(">BIHI", 0x8C, address, self.port("game"), RELAY_KEY))
            elif p[0] == 0x73:
                c.send(p)
            elif p[0] == 0x01:
                testserver.say("LOGOUT login")
                return

    def send_server_list(self, c, key):
        address = struct.unpack(">I", socket.inet_aton(testserver.LOOPBACK))[0]
        body = struct.pack(">BH", key, len(SHARDS))
        for i, (name, full, zone) in enumerate(SHARDS):
            body += struct.pack(">H", i) + testserver.text_field(name, 32) + struct.pack(">BbI", full, zone, address)
        c.send(struct.pack(">BH", 0xA8, 3 + len(body)) + body)

    def game_role(self, c):
        for p in self.packets(c):
            if p[0] == 0x91:
                testserver.say("GAME account %r" % testserver.read_text(p[5:35], 30))
                self.send_characters(c, 0xA9)
            elif p[0] == 0x5D:
                name = testserver.read_text(p[5:35], 30)
                slot = struct.unpack(">I", p[65:69])[0]
                testserver.say("PLAY %r slot %d" % (name, slot))
                c.send(login_confirm())
                c.send(bytes([0x55]))
                testserver.say("WORLD entered")
                # The demo world from here on: the scene, walking, the looping mobile, speech.
                try:
                    demoworld.run(c, 3600.0, testserver.say, c.demo_speech)
                except OSError:
                    pass
                return
            elif p[0] == 0x00:
                if self.create_character(c, p):
                    return
            elif p[0] == 0x83:
                slot = struct.unpack(">I", p[31:35])[0]
                testserver.say("DELETE slot %d" % slot)
                if 0 <= slot < len(self.characters):
                    del self.characters[slot]
                    self.send_characters(c, 0x86)
                else:
                    c.send(bytes([0x85, 1]))
            elif p[0] == 0x73:
                c.send(p)
            elif p[0] == 0x01:
                testserver.say("LOGOUT game")
                return

    def create_character(self, c, p):
        """A new character: added to the list and played at once, as after Play. True when the
        world was entered (the connection then ends with it)."""
        created = demoworld.read_created_character(p)
        if created is None:
            testserver.say("CREATE refused: malformed request")
            c.send(bytes([0x53, 4]))
            return False
        if not demoworld.add_created_character(self.characters, created):
            testserver.say("CREATE refused %r" % created["name"])
            c.send(bytes([0x53, 4]))
            return False
        testserver.say(demoworld.describe_created_character(created))
        c.send(login_confirm())
        c.send(bytes([0x55]))
        testserver.say("WORLD entered")
        try:
            demoworld.run(c, 3600.0, testserver.say, c.demo_speech)
        except OSError:
            pass
        return True

    def send_characters(self, c, kind):
        body = struct.pack(">B", len(self.characters))
        for i in range(5):
            name = self.characters[i] if i < len(self.characters) else ""
            body += testserver.text_field(name, 30) + testserver.text_field("", 30)
        if kind == 0xA9:
            body += struct.pack(">BB", 1, 0) + testserver.text_field("Velmora", 31) + testserver.text_field("Harbour", 31)
        c.send(struct.pack(">BH", kind, 3 + len(body)) + body)


def login_confirm():
    return struct.pack(">BIIHHHHBBIHHHH", 0x1B, demoworld.PLAYER_SERIAL, 0, 0x190, demoworld.START_X,
                       demoworld.START_Y, demoworld.START_Z, 2, 0, 0,
                       0, 0, 6144, 4096) + b"\0" * 6


def main():
    ap = argparse.ArgumentParser(description="The demo world on loopback.")
    ap.add_argument("--deployment", required=True)
    ap.add_argument("--login-port", type=int, default=0)
    ap.add_argument("--game-port", type=int, default=0)
    ap.add_argument("--messenger-port", type=int, default=demomessenger.MESSENGER_PORT,
                    help="the messenger-link double's port (-1: none)")
    a = ap.parse_args()
    try:
        deployment = kvstreams.Deployment(a.deployment)
    except (OSError, kvstreams.DeploymentError) as e:
        sys.stderr.write("demo: %s\n" % e)
        return 2
    demo = Demo(deployment)
    login = demo.listen("login", a.login_port)
    game = demo.listen("game", a.game_port)
    for role in ("login", "game"):
        threading.Thread(target=demo.accept_loop, args=(role,), daemon=True).start()
    ready = "READY login=%d game=%d" % (login, game)
    if a.messenger_port >= 0:
        try:
            messenger = demomessenger.MessengerDouble(a.messenger_port, testserver.say, testserver.LOOPBACK)
            messenger.start()
            ready += " messenger=%d" % messenger.port()
        except OSError as e:
            sys.stderr.write("demo: no messenger double: %s\n" % e)
    testserver.say(ready)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        return 0


if __name__ == "__main__":
    sys.exit(main())
