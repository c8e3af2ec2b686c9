"""The side servers of the test server, on loopback only.

Translation double: the server side of the translation link. It reads request messages (a
32-bit little-endian id, target and source language words, then UTF-16LE text ended by a zero
unit) and answers each with a reply of the same id whose text is the request's text in upper
case. Modes:
  normal   one reply per request, sent at once
  split    each reply is sent in two pieces with a pause between them
  batch    replies are held until two requests have come, then both go out in one send
Each request prints "XLAT id TEXT".

Ping responder: answers the 40-byte ping datagrams. Modes:
  echo          the datagram back to its sender
  bogus-sender  the datagram back, but from another port
  bogus-reply   the datagram back with a server index of 250
  silent        no answer
Each datagram prints "PING index round".
"""

import socket
import struct
import threading
import time

LOOPBACK = "127.0.0.1"
XLAT_MODES = ("normal", "split", "batch")
PING_MODES = ("echo", "bogus-sender", "bogus-reply", "silent")
MAX_REQUEST_UNITS = 4096


def _reply_bytes(rid, target, source, text):
    body = text.upper().encode("utf-16-le") + b"\0\0"
    return struct.pack("<iII", rid, target, source) + body


class StreamDouble:
    """A TCP listener that serves every connection on its own thread with the subclass's _serve."""

    def __init__(self, port, host=LOOPBACK):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((host, port))
        self.listener.listen(4)

    def port(self):
        return self.listener.getsockname()[1]

    def start(self):
        threading.Thread(target=self._accept_loop, daemon=True).start()

    def _accept_loop(self):
        while True:
            conn, _ = self.listener.accept()
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        raise NotImplementedError


class TranslationDouble(StreamDouble):
    def __init__(self, port, mode, say):
        super().__init__(port)
        self.mode = mode
        self.say = say

    def _serve(self, conn):
        buf = b""
        held = []
        try:
            while True:
                data = conn.recv(4096)
                if not data:
                    return
                buf += data
                while True:
                    msg, buf = self._take_request(buf)
                    if msg is None:
                        break
                    rid, target, source, text = msg
                    self.say("XLAT %d %s" % (rid, text))
                    reply = _reply_bytes(rid, target, source, text)
                    if self.mode == "split":
                        half = len(reply) // 2
                        conn.sendall(reply[:half])
                        time.sleep(0.15)
                        conn.sendall(reply[half:])
                    elif self.mode == "batch":
                        held.append(reply)
                        if len(held) == 2:
                            conn.sendall(held[0] + held[1])
                            held = []
                    else:
                        conn.sendall(reply)
        except OSError:
            return
        finally:
            conn.close()

    @staticmethod
    def _take_request(buf):
        if len(buf) < 14:
            return None, buf
        at = 12
        while at + 1 < len(buf):
            if buf[at] == 0 and buf[at + 1] == 0:
                rid, target, source = struct.unpack("<iII", buf[:12])
                text = buf[12:at].decode("utf-16-le", errors="replace")
                return (rid, target, source, text), buf[at + 2:]
            at += 2
            if (at - 12) // 2 > MAX_REQUEST_UNITS:
                raise OSError("request too long")
        return None, buf


class PingResponder:
    def __init__(self, port, mode, say):
        self.mode = mode
        self.say = say
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((LOOPBACK, port))
        self.other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.other.bind((LOOPBACK, 0))

    def port(self):
        return self.sock.getsockname()[1]

    def start(self):
        threading.Thread(target=self._loop, daemon=True).start()

    def _loop(self):
        while True:
            data, sender = self.sock.recvfrom(2048)
            if len(data) >= 4:
                self.say("PING %d %d" % (data[2], data[3]))
            if self.mode == "echo":
                self.sock.sendto(data, sender)
            elif self.mode == "bogus-sender":
                self.other.sendto(data, sender)
            elif self.mode == "bogus-reply":
                bad = bytearray(data)
                if len(bad) >= 4:
                    bad[2] = 250
                self.sock.sendto(bytes(bad), sender)
