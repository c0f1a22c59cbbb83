#!/usr/bin/env python3
# Writes the seeds of fuzz_udp_datagrams: UDP audio datagrams as its input
# holds them (a repeat byte, then each datagram's two-byte length and its
# bytes). Run from anywhere; the seeds go beside this script.
import math
import os
import random
import struct

RATE = 48000
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_udp_datagrams")


def tone(count, hz=800, level=0.3, start=0):
    return [int(32767 * level * math.sin(2 * math.pi * hz * (start + i) / RATE)) for i in range(count)]


def pcm(samples):
    return b"".join(struct.pack("<h", max(-32768, min(32767, s))) for s in samples)


def seed(name, repeats, datagrams):
    data = bytes([repeats]) + b"".join(struct.pack("<H", len(d)) + d for d in datagrams)
    assert len(data) <= 4096, name  # the fuzz runs' -max_len
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


def split(data, size):
    return [data[i : i + size] for i in range(0, len(data), size)]


os.makedirs(here, exist_ok=True)
# A keyed tone, a dit's worth on and off, in datagrams of 512 bytes.
keyed = pcm(tone(960) + [0] * 960)
seed("tone_in_order", 31, split(keyed, 512))
# The same, two neighbours swapped, one lost, an odd and an empty datagram.
parts = split(keyed, 400)
parts[1], parts[2] = parts[2], parts[1]
del parts[4]
parts.insert(3, parts[3][:301])
parts.append(b"")
seed("swapped_lost_odd", 31, parts)
# Full scale both ways, then silence.
seed("full_scale", 15, [pcm([32767, -32768] * 256), pcm([0] * 256), b"\x00\x80" * 100 + b"\x7f"])
# Bytes of no meaning, and lengths past the input's end.
rng = random.Random(24)
seed("garbage", 7, [bytes(rng.randrange(256) for _ in range(rng.randrange(600))) for _ in range(5)])
with open(os.path.join(here, "length_past_end"), "wb") as f:
    f.write(bytes([3, 0xDC, 0x05]) + pcm(tone(300)))
# An empty datagram first: the decoder's first block holds no sample.
seed("empty_first", 3, [b"", b"\x01", pcm(tone(480))])
