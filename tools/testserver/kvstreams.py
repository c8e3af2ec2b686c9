"""The stream layers of the protocol, seen from the server side: the deployment data, the
login scrambler (undone), the client's send cipher (undone), the Huffman code the server sends
with, and the packet-length table. Written apart from the client on purpose."""

import struct

from Cryptodome.Cipher import Blowfish

KEY_COUNT = 25


class DeploymentError(Exception):
    pass


class Deployment:
    """Reads "deployment.cfg" (see the client's reader for the format)."""

    def __init__(self, path):
        self.seed_masks = None
        self.scrambler = None
        self.key_change_interval = None
        self.first_key_index = None
        self.key_index_step = None
        self.key_index_modulus = None
        self.keys = [None] * KEY_COUNT
        self.vectors1 = [None] * KEY_COUNT
        self.vectors2 = [None] * KEY_COUNT
        with open(path, "r", encoding="ascii") as f:
            for number, line in enumerate(f, 1):
                line = line.split("#", 1)[0].split()
                if not line:
                    continue
                try:
                    self._take(line)
                except (ValueError, IndexError) as e:
                    raise DeploymentError("line %d: %s" % (number, e))
        for name in ("seed_masks", "scrambler", "key_change_interval", "first_key_index",
                     "key_index_step", "key_index_modulus"):
            if getattr(self, name) is None:
                raise DeploymentError("missing " + name)
        if None in self.keys or None in self.vectors1 or None in self.vectors2:
            raise DeploymentError("missing table entry")
        if len(self.seed_masks) != 4 or len(self.scrambler) != 3:
            raise DeploymentError("seed_masks needs four values and scrambler three")
        if self.key_change_interval < 1 or not 1 <= self.key_index_modulus <= KEY_COUNT:
            raise DeploymentError("bad key_change_interval or key_index_modulus")
        if any(len(k) != 6 for k in self.keys) or any(len(v) != 16 for v in self.vectors1 + self.vectors2):
            raise DeploymentError("keys are 6 bytes and vectors 16")

    def _take(self, words):
        name, args = words[0], words[1:]
        if name == "seed_masks":
            self.seed_masks = [int(a, 16) for a in args[:4]]
        elif name == "scrambler":
            self.scrambler = [int(a, 16) for a in args[:3]]
        elif name in ("key_change_interval", "first_key_index", "key_index_step", "key_index_modulus"):
            setattr(self, name, int(args[0]))
        elif name in ("key", "vector1", "vector2"):
            index = int(args[0])
            if not 0 <= index < KEY_COUNT:
                raise ValueError("table index %d" % index)
            value = bytes.fromhex(args[1])
            table = {"key": self.keys, "vector1": self.vectors1, "vector2": self.vectors2}[name]
            table[index] = value
        else:
            raise ValueError("unknown name " + name)


M32 = 0xFFFFFFFF


class Descrambler:
    """Undoes the login connection's XOR keystream."""

    def __init__(self, deployment, seed):
        m = deployment.seed_masks
        self.a, self.b, self.c = deployment.scrambler
        inverted = ~seed & M32
        k0 = (((inverted & 0xFFFF) ^ m[1]) << 16) | ((seed & 0xFFFF) ^ m[0])
        k1 = (((inverted >> 16) ^ m[2]) << 16) | ((seed >> 16) ^ m[3])
        self.k0, self.k1 = k0, k1

    def feed(self, data):
        out = bytearray()
        k0, k1 = self.k0, self.k1
        for byte in data:
            out.append(byte ^ (k0 & 0xFF))
            new1 = ((((((k1 >> 1) | (k0 << 31)) & M32) ^ self.a) >> 1 | (k0 << 31)) & M32) ^ self.b
            new0 = (((k0 >> 1) | (k1 << 31)) & M32) ^ self.c
            k0, k1 = new0, new1
        self.k0, self.k1 = k0, k1
        return bytes(out)


class CipherStream:
    """Undoes the game connection's Blowfish CFB64 stream with its key changes."""

    def __init__(self, deployment):
        self.d = deployment
        self.count = 0
        self._init(1, deployment.first_key_index)

    def _init(self, direction, index):
        index %= KEY_COUNT
        self.key_index = index
        table = self.d.vectors1 if direction == 1 else self.d.vectors2
        self.register = bytearray(table[index][:8])
        self.ecb = Blowfish.new(self.d.keys[index], Blowfish.MODE_ECB)
        self.position = 0
        self.pad = b""

    def feed(self, data):
        out = bytearray()
        for byte in data:
            if self.count >= self.d.key_change_interval:
                self._init(0, (self.key_index + self.d.key_index_step) % self.d.key_index_modulus)
                self.count = 0
            if self.position == 0:
                self.pad = self.ecb.encrypt(bytes(self.register))
            out.append(byte ^ self.pad[self.position])
            self.register[self.position] = byte
            self.position = (self.position + 1) % 8
            self.count += 1
        return bytes(out)


HUFFMAN_CODES = [
    "00", "11111", "100010", "0110100", "1110101", "101000", "111011", "0110010",
    "11100000", "01100010", "1010110", "01111001", "110011101", "10010111", "101010", "1010111",
    "01110001", "01011011", "111001100", "10100111", "0100101", "1001111", "01100110", "01111101",
    "110010001", "111001110", "0111111", "010010000", "01011001", "01111011", "10010001", "11000110",
    "101101", "110000110", "01101111", "010010011", "0111001100", "01011010", "0110101110", "0111000000",
    "101001000", "101001010", "010000010", "0110011111", "101110001", "100100000", "011100111", "0111110011",
    "101001011", "100000000", "110010000", "010011", "101100001", "100100101", "100110011", "110010101",
    "101110011", "111001010", "010000110", "111101001", "011011011", "111101100", "010001011", "010000101",
    "01010", "10010110", "10011100", "111000011", "110011100", "010001111", "110001111", "010010001",
    "010000111", "011000110", "101110111", "010001001", "011010110", "010001100", "111101110", "111101011",
    "010000100", "101100100", "101110101", "111001101", "01011110", "010001000", "100101011", "101110010",
    "100001010", "010001101", "100111010", "100011100", "0111100001", "0111100000", "110000111", "0111011100",
    "0111011111", "1110100", "110011111", "10001101", "11100100", "1111001", "011101010", "011100001",
    "01000000", "1000001", "100001011", "010110000", "01101010", "11000001", "1110001", "1111000",
    "10110001", "101001100", "1000011", "01110110", "1100110", "1001101", "010001010", "101111",
    "11001001", "011001110", "101001001", "101100000", "0110111010", "0110011110", "1110011111", "011100101",
    "110010100", "110000100", "100100110", "0110000", "01101100", "100100001", "111101000", "0111000001",
    "0100011101", "0101100011", "1110000101", "1111011011", "0101111101", "0100000110", "1110010111", "1001001110",
    "0101110", "10011000", "1100111100", "1100101110", "0111101001", "010111111", "1111011111", "0111011101",
    "1100101101", "1011101101", "1100001011", "0100000111", "1011101000", "1111011110", "0100100101", "0111101000",
    "011101001", "0111001101", "0110110101", "101100101", "1000110010", "1011100001", "01110101110", "01111000110",
    "01111100010", "1000000101", "1010011010", "1001001000", "1011001101", "1000111011", "01111000101", "1001010001",
    "1011101001", "1001010010", "111101010", "01110100000", "01110010001", "1000111100", "01110010010", "01111010101",
    "1000110011", "1011001100", "01110010000", "0110111011", "01110100001", "01111000100", "1000010001", "1000000011",
    "100101010", "1000110001", "01111100000", "1010011011", "01111010111", "1000000010", "01110101101", "1000010011",
    "1001010011", "1100101100", "1000111101", "1000111111", "1100101111", "0100011100", "1110000100", "1100011100",
    "0101111100", "1100001010", "1011100000", "1001110110", "1001010000", "01111100011", "1110010110", "0110001111",
    "1000000100", "1000000110", "1000110000", "1001100101", "1000010010", "1000111110", "01110101100", "01110010011",
    "01111100001", "0111011110", "01111010110", "1100011101", "01111100101", "01111100100", "1000000111", "01111000111",
    "1001110111", "01111010100", "11000000", "0101100010", "1111011010", "0100100100", "0110110100", "1001100100",
    "1100111101", "0111010001", "0110101111", "1110011110", "1001001111", "01101110011", "1001001001", "01101110010",
    "101100111", "1000010000", "1000111010", "0110111000", "01110101111", "0110001110", "1011101100", "1100010",
    "1101",]
END_OF_PACKET = 256


def huffman_encode(packet):
    """One packet's bytes as the game server sends them: each byte's code, the end-of-packet
    code, then zero bits up to the byte boundary."""
    bits = "".join(HUFFMAN_CODES[b] for b in packet) + HUFFMAN_CODES[END_OF_PACKET]
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


VAR = None
PACKET_LENGTHS = [
    104, 5, 7, VAR, 2, 5, 5, 7, 14, 5, 11, 266, VAR, 3, VAR, 61,
    215, VAR, VAR, 10, 6, 9, 1, VAR, VAR, VAR, VAR, 37, VAR, 5, 4, 8,
    19, 8, 3, 26, 7, 20, 5, 2, 5, 1, 5, 2, 2, 17, 15, 10,
    5, 1, 2, 2, 10, 653, VAR, 8, 7, 9, VAR, VAR, VAR, 2, 37, VAR,
    201, VAR, VAR, 553, 713, 5, VAR, 11, 73, 93, 5, 9, VAR, VAR, 6, 2,
    VAR, VAR, VAR, 2, 12, 1, 11, 110, 106, VAR, VAR, 4, 2, 73, VAR, 49,
    5, 9, 15, 13, 1, 4, VAR, 21, VAR, VAR, 3, 9, 19, 3, 14, VAR,
    28, VAR, 5, 2, VAR, 35, 16, 17, VAR, 9, VAR, 2, VAR, 13, 2, VAR,
    62, VAR, 2, 39, 69, 2, VAR, VAR, 66, VAR, VAR, VAR, 11, VAR, VAR, VAR,
    19, 65, VAR, 99, VAR, 9, VAR, 2, VAR, 26, VAR, 258, 309, 51, VAR, VAR,
    3, 9, 9, 9, 149, VAR, VAR, 4, VAR, VAR, 5, VAR, VAR, VAR, VAR, 13,
    VAR, VAR, VAR, VAR, VAR, 64, 9, VAR, VAR, 3, 6, 9, 3, VAR, VAR, VAR,
    36, VAR, VAR, VAR, 6,]


def packet_length(data):
    """The whole length of the packet at the start of data, or None while it cannot be told
    (too few bytes); raises ValueError for a type without a row or a bad length."""
    if not data:
        return None
    t = data[0]
    if t >= len(PACKET_LENGTHS):
        raise ValueError("packet type 0x%02X has no length" % t)
    length = PACKET_LENGTHS[t]
    if length is VAR:
        if len(data) < 3:
            return None
        length = struct.unpack(">H", data[1:3])[0]
        if length < 3:
            raise ValueError("packet 0x%02X declares length %d" % (t, length))
    return length
