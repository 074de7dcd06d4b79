#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A TCP relay that holds back every byte for a set time in each direction.

bench/network.sh uses it where the kernel has no netem (tc's delay): it listens on
LISTEN_ADDR:LISTEN_PORT and passes each connection on to TARGET_ADDR:TARGET_PORT, and
whatever it reads from one side it writes to the other side DELAY_MS milliseconds after
it read it. With half the round trip in each direction, a request and its answer take
the round trip on top of the network's own time, as behind a router with netem.

Usage: delay_relay.py LISTEN_ADDR LISTEN_PORT TARGET_ADDR TARGET_PORT DELAY_MS

Threads rather than asyncio: time.sleep waits to a tenth of a millisecond, while an
event loop's timers round up to whole milliseconds.
"""

import queue
import socket
import sys
import threading
import time

CHUNK = 256 * 1024


def no_delay(sock):
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


def read_side(source, pending):
    """Reads from SOURCE and queues each piece with the time it is due."""
    try:
        while True:
            data = source.recv(CHUNK)
            pending.put((time.monotonic(), data))
            if not data:
                return
    except OSError:
        pending.put((time.monotonic(), b""))


def write_side(source, target, pending, delay):
    """Writes each queued piece to TARGET once its delay is over; an empty one ends it.

    When TARGET is gone, SOURCE is shut too, so that its reader stops waiting."""
    try:
        while True:
            read_at, data = pending.get()
            wait = read_at + delay - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            if not data:
                target.shutdown(socket.SHUT_WR)
                return
            target.sendall(data)
    except OSError:
        try:
            source.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def one_way(source, target, delay):
    pending = queue.SimpleQueue()
    reader = threading.Thread(target=read_side, args=(source, pending), daemon=True)
    writer = threading.Thread(target=write_side, args=(source, target, pending, delay), daemon=True)
    reader.start()
    writer.start()
    return reader, writer


def serve_connection(client, target_address, delay):
    with client:
        try:
            server = socket.create_connection(target_address)
        except OSError:
            return
        with server:
            no_delay(client)
            no_delay(server)
            threads = one_way(client, server, delay) + one_way(server, client, delay)
            for thread in threads:
                thread.join()


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    listen_address = (argv[1], int(argv[2]))
    target_address = (argv[3], int(argv[4]))
    delay = float(argv[5]) / 1000
    listener = socket.create_server(listen_address)
    while True:
        client, _ = listener.accept()
        threading.Thread(
            target=serve_connection, args=(client, target_address, delay), daemon=True
        ).start()


if __name__ == "__main__":
    main(sys.argv)
