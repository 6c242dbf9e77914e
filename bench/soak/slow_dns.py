#!/usr/bin/env python3
"""A DNS server that answers every query with NXDOMAIN after a delay, as networks that block
trackers by DNS often do. It listens on 127.0.0.1:53 (UDP and TCP) and never forwards a query.

    slow_dns.py [DELAY_SECONDS] [LOG_FILE]
"""
import asyncio
import struct
import sys

DELAY = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0
LOG = open(sys.argv[2], "a", buffering=1) if len(sys.argv) > 2 else None
queries = 0


def nxdomain(query: bytes) -> bytes:
    """The query's header and question, answered NXDOMAIN with no records."""
    if len(query) < 12:
        return b""
    ident, flags, qdcount = struct.unpack("!HHH", query[:6])
    # End of the question section: labels up to the zero byte, then type and class.
    end = 12
    for _ in range(qdcount):
        while end < len(query) and query[end] != 0:
            end += 1 + query[end]
        end += 5
    opcode = flags & 0x7800
    rd = flags & 0x0100
    reply_flags = 0x8000 | opcode | 0x0400 | rd | 0x0080 | 3  # QR, AA, RD, RA, RCODE=NXDOMAIN
    return struct.pack("!HHHHHH", ident, reply_flags, qdcount, 0, 0, 0) + query[12:end]


def note(query: bytes):
    global queries
    queries += 1
    if LOG:
        LOG.write("query %d\n" % queries)


class Udp(asyncio.DatagramProtocol):
    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, addr):
        note(data)
        asyncio.get_running_loop().call_later(DELAY, self.transport.sendto, nxdomain(data), addr)


async def tcp(reader, writer):
    try:
        while True:
            size = struct.unpack("!H", await reader.readexactly(2))[0]
            data = await reader.readexactly(size)
            note(data)
            await asyncio.sleep(DELAY)
            reply = nxdomain(data)
            writer.write(struct.pack("!H", len(reply)) + reply)
            await writer.drain()
    except (asyncio.IncompleteReadError, ConnectionError):
        writer.close()


async def main():
    loop = asyncio.get_running_loop()
    await loop.create_datagram_endpoint(Udp, local_addr=("127.0.0.1", 53))
    server = await asyncio.start_server(tcp, "127.0.0.1", 53)
    print("slow DNS ready", flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
