"""The demo world of the game role: after entering the world the player is placed at the
landscape's start, a few items and mobiles are described, walk requests are acknowledged (or
denied at the house walls) with the sequence rules, and one mobile walks a loop. A double click on
the barrel opens it with its contents; an item dropped into it goes to the place given.

Positions follow the forge's landscape: the start tile and the house whose walls run along the
edges of the square from (start + 4, start + 4) to (start + 10, start + 10), with a door in the
west wall.
"""

import struct
import time

import demoboards
import demobooks
import demochat
import demoparty
import demoprofiles
import demospells
import demotrade
import demowindows

START_X, START_Y, START_Z = 1496, 1624, 0
PLAYER_SERIAL = 0x00001234
GREETER_SERIAL = 0x00002000
GOLD_SERIAL = 0x40000101
PLAYER_BODY = 0x190
NOTORIETY = 1

DIRS = [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)]


def house_walls():
    walls = set()
    for i in range(4, 11):
        walls.add((4, i))
        walls.add((i, 4))
        walls.add((10, i))
        walls.add((i, 10))
    walls.discard((4, 7))  # the door
    return {(START_X + x, START_Y + y) for x, y in walls}


def loop_path():
    """A square of 4 tiles a side north of the crossroads, in view of the player, walked
    clockwise."""
    x0, y0, side = START_X - 4, START_Y - 6, 4
    path = [(x0 + i, y0) for i in range(side)]
    path += [(x0 + side, y0 + i) for i in range(side)]
    path += [(x0 + side - i, y0 + side) for i in range(side)]
    path += [(x0, y0 + side - i) for i in range(side)]
    return path


class WalkBook:
    """The server's side of the walk: the expected sequence and the player's tile."""

    def __init__(self, walls):
        self.walls = walls
        self.x, self.y, self.z = START_X, START_Y, START_Z
        self.facing = 0
        self.expected = 0

    def request(self, direction, sequence):
        """The answer to a walk request: ("ack", seq) or ("deny", seq, x, y, facing, z)."""
        d = direction & 7
        if sequence != self.expected:
            self.expected = 0
            return ("deny", sequence, self.x, self.y, self.facing, self.z)
        if d != self.facing:
            self.facing = d  # a turn on the spot
        else:
            nx, ny = self.x + DIRS[d][0], self.y + DIRS[d][1]
            if (nx, ny) in self.walls:
                self.expected = 0
                return ("deny", sequence, self.x, self.y, self.facing, self.z)
            self.x, self.y = nx, ny
        self.expected = (sequence + 1) & 0xFF or 1
        return ("ack", sequence)

    def resync(self):
        self.expected = 0


def player_update(book):
    return struct.pack(">BIHBHBHHHBb", 0x20, PLAYER_SERIAL, PLAYER_BODY, 0, 0, 0, book.x, book.y, 0,
                       book.facing, book.z)


def world_item(serial, graphic, x, y, z, amount=1):
    body = struct.pack(">IHHHHb", serial | 0x80000000, graphic, amount, x, y, z)
    return struct.pack(">BH", 0x1A, 3 + len(body)) + body


def mobile_appear(serial, body, x, y, z, direction, hue=0, notoriety=NOTORIETY):
    fields = struct.pack(">IHHHbBHBB", serial, body, x, y, z, direction, hue, 0, notoriety) + b"\0\0\0\0"
    return struct.pack(">BH", 0x78, 3 + len(fields)) + fields


def mobile_moved(serial, body, x, y, z, direction):
    return struct.pack(">BIHHHbBHBB", 0x77, serial, body, x, y, z, direction, 0, 0, NOTORIETY)


BARREL_SERIAL = 0x40000102
BARREL_GUMP = 9  # the window art of the barrel's graphic
# What the barrel holds: serial, graphic, amount, x and y in its window, hue.
BARREL_CONTENTS = [
    (0x40000111, 0x70, 40, 40, 100, 0),
    (0x40000112, 0x70, 1, 80, 130, 0x0021),
    (0x40000113, 0x40, 1, 50, 150, 0),
]


def open_container(serial, gump):
    return struct.pack(">BIH", 0x24, serial, gump)


def container_contents(rows):
    body = struct.pack(">H", len(rows))
    for serial, graphic, amount, x, y, hue in rows:
        body += struct.pack(">IHBHHHIH", serial, graphic, 0, amount, x, y, BARREL_SERIAL, hue)
    return struct.pack(">BH", 0x3C, 3 + len(body)) + body


def add_to_container(serial, graphic, amount, x, y, container, hue=0):
    return struct.pack(">BIHBHHHIH", 0x25, serial, graphic, 0, amount, x, y, container, hue)


class Barrel:
    """The barrel's contents as the server keeps them: opened on a double click, and an item
    dropped into it goes where the client put it."""

    def __init__(self):
        self.rows = {r[0]: list(r) for r in BARREL_CONTENTS}

    def use(self, serial):
        if serial != BARREL_SERIAL:
            return []
        return [open_container(BARREL_SERIAL, BARREL_GUMP), container_contents(list(self.rows.values()))]

    def drop(self, serial, x, y, container):
        row = self.rows.get(serial)
        if row is None or container != BARREL_SERIAL or x == 0xFFFF:
            return [struct.pack(">B", 0x29)]
        row[3], row[4] = x, y
        return [add_to_container(row[0], row[1], row[2], x, y, BARREL_SERIAL, row[5]), struct.pack(">B", 0x29)]


class Hand:
    """The item the player picked up, from the road or from the barrel: what is left of a pile
    stays where it lay (as a new item), and the item is put down on the ground or into the
    barrel again."""

    def __init__(self, barrel):
        self.barrel = barrel
        self.ground = {GOLD_SERIAL: [0x70, 25, START_X + 2, START_Y + 1, 0]}
        self.held = None  # (serial, graphic, amount, hue)
        self.next_serial = 0x40000200

    def pick_up(self, serial, amount):
        """The packets that leave the rest of a pile behind."""
        answers = []
        if serial in self.ground:
            graphic, total, x, y, z = self.ground.pop(serial)
            hue = 0
            if 0 < amount < total:
                rest = self.next_serial
                self.next_serial += 1
                self.ground[rest] = [graphic, total - amount, x, y, z]
                answers.append(world_item(rest, graphic, x, y, z, total - amount))
        elif serial in self.barrel.rows:
            _, graphic, total, x, y, hue = self.barrel.rows.pop(serial)
            if 0 < amount < total:
                rest = self.next_serial
                self.next_serial += 1
                self.barrel.rows[rest] = [rest, graphic, total - amount, x, y, hue]
                answers.append(add_to_container(rest, graphic, total - amount, x, y, BARREL_SERIAL, hue))
        else:
            return answers
        self.held = (serial, graphic, amount if amount > 0 else total, hue)
        return answers

    def drop(self, serial, x, y, z, container):
        held, self.held = self.held, None
        if held is None or held[0] != serial:
            return self.barrel.drop(serial, x, y, container)
        _, graphic, amount, hue = held
        if container == 0xFFFFFFFF:
            self.ground[serial] = [graphic, amount, x, y, z]
            return [world_item(serial, graphic, x, y, z, amount), struct.pack(">B", 0x29)]
        self.barrel.rows[serial] = [serial, graphic, amount, 60, 110, hue]
        if x == 0xFFFF:  # dropped on the barrel itself: somewhere inside
            x, y = 60, 110
        return self.barrel.drop(serial, x, y, container)


def direction_between(a, b):
    dx = (b[0] > a[0]) - (b[0] < a[0])
    dy = (b[1] > a[1]) - (b[1] < a[1])
    return DIRS.index((dx, dy)) if (dx, dy) in DIRS else 0


def run(conn, seconds, say, other=None):
    """Plays the demo world on a game connection until it closes or the time is up. Packets the
    world does not play itself go to other (the speech echo), when given."""
    book = WalkBook(house_walls())
    barrel = Barrel()
    hand = Hand(barrel)
    conn.send(player_update(book))
    conn.send(world_item(GOLD_SERIAL, 0x70, START_X + 2, START_Y + 1, 0, 25))  # gold on the road
    conn.send(world_item(0x40000102, 0x41, START_X + 3, START_Y - 1, 0))  # a barrel
    conn.send(mobile_appear(0x00000201, 0x190, START_X - 2, START_Y, 0, 2, 0x0021))  # a guard
    conn.send(mobile_appear(GREETER_SERIAL, 0x190, START_X + 2, START_Y - 2, 0, 6))  # the greeter, to the east
    path = loop_path()
    walker = 0x00000202
    at = 0
    conn.send(mobile_appear(walker, 0x190, path[0][0], path[0][1], 0, 2))
    windows = demowindows.Windows()
    chat = demochat.Chat()
    conn.send(demochat.features())  # the paperdoll's chat button
    for packet in demowindows.scene():  # the merchant
        conn.send(packet)
    books = demobooks.Books()
    trade = demotrade.Trade()
    profiles = demoprofiles.Profiles()
    board = demoboards.Board()
    for packet in demoboards.scene():  # the bulletin board
        conn.send(packet)
    for packet in demobooks.scene():  # the books by the road
        conn.send(packet)
    spells = demospells.Spells()
    for packet in demospells.scene():  # the dye tub by the road, the backpack with the spellbook
        conn.send(packet)
    party = demoparty.Party(PLAYER_SERIAL, GREETER_SERIAL, (START_X + 3, START_Y - 1))
    for packet in party.scene((START_X, START_Y), mobile_appear):  # the companion
        conn.send(packet)
    say("PASS %s demo-world placed" % conn.where())
    deadline = time.monotonic() + seconds
    next_loop = time.monotonic() + 0.4
    while time.monotonic() < deadline:
        try:
            p = conn.read_packet(max(0.01, min(deadline, next_loop) - time.monotonic()))
        except Exception as e:  # noqa: BLE001 - the scenario's Failure: a time-out or the end
            if "closed" in str(e):
                return
            p = None
        if p is not None:
            if p[0] == 0x02 and len(p) >= 3:
                answer = book.request(p[1], p[2])
                if answer[0] == "ack":
                    conn.send(struct.pack(">BBB", 0x22, answer[1], NOTORIETY))
                    conn.player_at = (book.x, book.y, book.z)  # where the spoken effects go
                    say("WALK %d %d %d" % (answer[1], book.x, book.y))
                else:
                    _, seq, x, y, facing, z = answer
                    conn.send(struct.pack(">BBHHBb", 0x21, seq, x, y, facing, z))
                    say("DENY %d %d %d" % (seq, x, y))
            elif p[0] == 0x22:
                book.resync()
                conn.send(player_update(book))
            elif p[0] == 0x07 and len(p) >= 7:
                serial, amount = struct.unpack(">IH", p[1:7])
                say("PICKUP %08X %d" % (serial, amount))
                for answer in hand.pick_up(serial, amount):
                    conn.send(answer)
            elif p[0] == 0x34 and len(p) >= 10 and p[5] == 4:
                # A status request: the player's full status (the demo character's own numbers).
                asked = struct.unpack(">I", p[6:10])[0]
                if asked == PLAYER_SERIAL:
                    body = struct.pack(">I30sHHBBBHHHHHHHIHH", PLAYER_SERIAL, b"Alden", 52, 60, 0, 1, 0,
                                       45, 35, 20, 35, 35, 20, 20, 125, 4, 38)
                    conn.send(struct.pack(">BH", 0x11, 3 + len(body)) + body)
                else:
                    for answer in party.answer(p, say) or []:
                        conn.send(answer)
            elif p[0] == 0x73:
                conn.send(p)
            elif p[0] == 0x72 and len(p) >= 5:
                # War or peace: the request's five bytes are the answer.
                say("WARMODE %d" % p[1])
                conn.send(p[:5])
            elif p[0] == 0x06 and len(p) >= 5:
                used = struct.unpack(">I", p[1:5])[0]
                if used & 0x7FFFFFFF == PLAYER_SERIAL:  # the player's own paperdoll
                    conn.send(struct.pack(">BI60sB", 0x88, PLAYER_SERIAL, b"Alden the Wanderer", 0))
                for answer in barrel.use(used):
                    conn.send(answer)
                for answer in books.use(used) + profiles.use(used) + board.use(used) + spells.use(used):
                    conn.send(answer)
            elif p[0] == 0x08 and len(p) >= 14:
                serial, x, y, z, container = struct.unpack(">IHHbI", p[1:14])
                if container == 0xFFFFFFFF:
                    say("DROP %08X %d %d %d" % (serial, x, y, z))
                if trade.owns(container):  # into the own pane of the trade window
                    held, hand.held = hand.held, None
                    dropped = trade.drop(held, serial, x, y)
                else:
                    dropped = hand.drop(serial, x, y, z, container)
                for answer in dropped:
                    conn.send(answer)
            elif (answers := spells.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif (answers := board.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif (answers := profiles.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif (answers := trade.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif (answers := books.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif (answers := chat.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif (answers := windows.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif (answers := party.answer(p, say)) is not None:
                for answer in answers:
                    conn.send(answer)
            elif other is not None:
                other(p)
                for answer in windows.heard(p) + party_heard(party, p, say):
                    conn.send(answer)
                for answer in trade.heard(windows.spoken_text(p) or ""):
                    conn.send(answer)
                for answer in chat.heard(p, GREETER_SERIAL, START_X + 2, START_Y - 2):
                    conn.send(answer)
        for answer in trade.tick(time.monotonic(), say):
            conn.send(answer)
        if time.monotonic() >= next_loop:
            nxt = (at + 1) % len(path)
            d = direction_between(path[at], path[nxt])
            at = nxt
            conn.send(mobile_moved(walker, 0x190, path[at][0], path[at][1], 0, d))
            next_loop = time.monotonic() + 0.4


def party_heard(party, p, say):
    """The party corner's answers to a spoken line (speech packets 0x03 and 0xAD)."""
    text = None
    if p[0] == 0x03 and len(p) >= 9:
        text = p[8:].split(b"\0", 1)[0].decode("latin-1")
    elif p[0] == 0xAD and len(p) >= 12:
        units = p[12:]
        text = units[: len(units) - len(units) % 2].decode("utf-16-be", "replace").split("\0", 1)[0]
    return party.heard(text, say) if text is not None else []


# Spoken words that show the world state and the effects: the weather, the light, a fireball
# from the greeter and a fire on the road, a song.
FIREBALL, FIRE_COLUMN = 14036, 14089
NIGHT_LEVEL = 25


def weather(kind, count):
    return struct.pack(">BBBb", 0x65, kind, count, 10)


def global_light(level):
    return struct.pack(">BB", 0x4F, level)


def graphic_effect(kind, source, target, graphic, src, dst, speed, duration, explode=0):
    return struct.pack(">BBIIHHHbHHbBBBBBB", 0x70, kind, source, target, graphic, src[0], src[1], src[2],
                       dst[0], dst[1], dst[2], speed, duration, 0, 0, 0, explode)


def world_state_words(text, player_at=None):
    """The packets that answer one spoken line: "rain", "snow" and "clear" set the weather, "night"
    and "day" the global light, "fire" sends a fireball from the greeter to the player and lights
    a fire on the ground beside the player, "music N" plays song N."""
    player_at = player_at or (START_X, START_Y, START_Z)
    words = text.strip().lower().split()
    if not words:
        return []
    first = words[0]
    if first == "rain":
        return [weather(0, 40)]
    if first == "snow":
        return [weather(2, 60)]
    if first == "clear":
        return [weather(255, 0)]
    if first == "night":
        return [global_light(NIGHT_LEVEL)]
    if first == "day":
        return [global_light(0)]
    if first == "fire":
        greeter = (START_X + 2, START_Y - 2, 0)
        beside = (player_at[0] + 1, player_at[1] + 1, player_at[2])
        return [graphic_effect(0, GREETER_SERIAL, PLAYER_SERIAL, FIREBALL, greeter, player_at, 2, 0, explode=1),
                graphic_effect(2, 0, 0, FIRE_COLUMN, beside, beside, 9, 150)]
    if first == "music" and len(words) > 1 and words[1].isdigit():
        return [struct.pack(">BH", 0x6D, int(words[1]) & 0xFFFF)]
    return []


# ---- character creation ----

CREATE_LENGTH = 104
MAX_CHARACTERS = 5


def read_created_character(p):
    """The fields of a create-character request (0x00) as a dict, or None when it is malformed."""
    if len(p) != CREATE_LENGTH or p[0] != 0x00 or p[1:5] != b"\xed\xed\xed\xed":
        return None
    name = p[10:40].split(b"\0", 1)[0].decode("latin-1")
    if not name or len(name) > 29:
        return None
    female, strength, dexterity, intelligence = p[70], p[71], p[72], p[73]
    skills = [(p[74 + 2 * k], p[75 + 2 * k]) for k in range(3)]
    skin, hair, hair_hue, beard, beard_hue = struct.unpack(">HHHHH", p[80:90])
    server, place = p[90], p[91]
    slot = struct.unpack(">I", p[92:96])[0]
    shirt, pants = struct.unpack(">HH", p[100:104])
    return {"name": name, "female": female, "stats": (strength, dexterity, intelligence), "skills": skills,
            "skin": skin, "hair": hair, "hair_hue": hair_hue, "beard": beard, "beard_hue": beard_hue,
            "server": server, "place": place, "slot": slot, "shirt": shirt, "pants": pants}


def add_created_character(characters, created):
    """Puts the new character into the account's list at the first free place (the list holds at
    most five); False when the account is full or the name is taken."""
    if len(characters) >= MAX_CHARACTERS or created["name"] in characters:
        return False
    characters.append(created["name"])
    return True


def describe_created_character(created):
    return "CREATE %r slot %d stats %s skills %s place %d server %d %s hair %d beard %d" % (
        created["name"], created["slot"], "/".join(str(s) for s in created["stats"]),
        ",".join("%d:%d" % s for s in created["skills"]), created["place"], created["server"],
        "female" if created["female"] else "male", created["hair"], created["beard"])
