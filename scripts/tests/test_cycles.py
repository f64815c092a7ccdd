#!/usr/bin/env python3
"""scripts/roundtrip --cycles: a save made in play, loaded and saved again at once, cycle after
cycle. Its judge on made-up saves (the game's own data growing, drifting, moved by the game's
clock, or coming back to the same bytes), and the cycles themselves on a made-up game whose
load and save add to what it holds."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import democheck as dc  # noqa: E402
from test_judges import FakeRunner, load_roundtrip, run  # noqa: E402


def container(payload, description='cycle', play_time=0, thumbnail=b''):
	"""A save in the host's container: header, thumbnail, then the game's payload."""
	engine = b'made-up'
	d = description.encode()
	return (b'TVSG' + struct.pack('>HHB', 1, 2 if thumbnail else 0, len(engine)) + engine + struct.pack('>H', len(d)) + d +
	        struct.pack('>HBBBB', 2027, 1, 4, 21, 0) + struct.pack('>II', play_time, len(thumbnail)) + thumbnail + payload)


class Payload(unittest.TestCase):
	def test_the_container_and_its_thumbnail_are_left_out(self):
		for data, want in [(container(b'GAME', play_time=5, thumbnail=b'T' * 30), b'GAME'),
		                   (b'OWN' + container(b'') + b'TVSX' + struct.pack('>I', 3), b'OWN'),
		                   (b'no container', b'no container')]:
			start, payload = dc.payload_of(data)
			self.assertEqual(payload, want)
			self.assertEqual(data[start:start + len(want)], want)


class Judge(unittest.TestCase):
	base = bytes(range(64))

	def with_at(self, data, offset, value):
		return data[:offset] + bytes([value]) + data[offset + 1:]

	def test_verdicts(self):
		b = self.base
		cases = [
			# name, payloads over the cycles, the clock's offsets, faults, told
			('the same bytes every cycle', [b] * 9, set(), 0, 0),
			('the first two cycles change, then the same',
			 [b + b'xx', self.with_at(b, 5, 1), self.with_at(b, 5, 2)] + [self.with_at(b, 5, 2)] * 6, set(), 0, 0),
			('a thing held once more each cycle', [b + b'\x07' * k for k in range(9)], set(), 1, 0),
			('a counter moving each cycle', [self.with_at(b, 9, k) for k in range(9)], set(), 1, 0),
			('a timer the clock moves', [self.with_at(b, 9, k) for k in range(9)], {9}, 0, 1),
			('the clock moves one byte, another drifts',
			 [self.with_at(self.with_at(b, 9, k), 40, 2 * k) for k in range(9)], {9}, 1, 1),
			('a shrinking save', [b[:64 - k] for k in range(9)], set(), 1, 0),
		]
		for name, payloads, clock, faults, told in cases:
			with self.subTest(name):
				f, t = dc.judge_cycles(payloads, None, clock)
				self.assertEqual((len(f), len(t)), (faults, told), (f, t))

	def test_a_drift_names_its_offsets_and_values(self):
		payloads = [self.with_at(self.base, 0x21, 0x30 + k) for k in range(9)]
		f, _ = dc.judge_cycles(payloads, [100] * 9, set())
		self.assertEqual(len(f), 1)
		self.assertIn('payload 0x21-0x22 (file 0x85)', f[0])
		self.assertIn('32 33 34 35 36 37 38', f[0])
		grown = dc.judge_cycles([self.base + b'\x07' * k for k in range(9)], [100] * 9, set())[0]
		self.assertIn('grows from cycle 2 to 3 (66 to 67 bytes', grown[0])
		self.assertIn('offset 0x42 (file 0xa6)', grown[0])


class MadeUpGame(FakeRunner):
	"""A game whose save holds a list that its load and save add to (grows), a counter they move
	(drift) or that its clock moves (clock), or neither (sound): a run with a save slot loads the
	save's payload and, with the menu's save in its events at frame or ms t, writes the next."""

	def __init__(self, work, fault, own_format=False):
		self.work, self.fault, self.own_format, self.count = work, fault, own_format, 0

	def run(self, label, events=(), stop=None, savepath=None, save_slot=None, screenshot=True):
		saving = [m for m, b in events if b == 'dialog press GlobalMenu.Save']
		payload = bytearray(b'start of play' + bytes(8))
		if save_slot is not None:
			with open(os.path.join(savepath, 'game.%03d' % save_slot), 'rb') as f:
				payload = bytearray(f.read()[4:] if self.own_format else dc.payload_of(f.read())[1])
		if saving:
			if self.fault == 'grows':
				payload += b'+'
			elif self.fault == 'drift':
				payload[-1] = (payload[-1] + 1) % 256
			elif self.fault == 'clock':
				payload[-2] = (payload[-2] + saving[0].value) % 256
			slot = 0 if save_slot is None else save_slot + 1
			with open(os.path.join(savepath, 'game.%03d' % slot), 'wb') as f:
				f.write(b'OWN:' + bytes(payload) if self.own_format else container(bytes(payload), play_time=self.count))
		r = run()
		r.folder, r.savepath = self.folder(label), savepath
		return r


class CyclesOfAGame(unittest.TestCase):
	class Demo:
		name, frames = 'made-up', False
		lines = [(dc.Moment(500), 'click 10 10'), (dc.Moment(3000), 'quit')]

		def before(self, at):
			return [(m, b) for m, b in self.lines if m.value < at.value]

	def test_a_save_that_grows_or_drifts_is_a_fault_and_the_clock_is_told(self):
		rt = load_roundtrip()
		cases = [('sound', 0, 0), ('grows', 1, 0), ('drift', 1, 0), ('clock', 0, 1)]
		# A game writing its saves in a format of its own (no host container) is cycled the same.
		for (fault, faults, told), own in [(c, False) for c in cases] + [(c, True) for c in cases]:
			with self.subTest(fault=fault, own_format=own), tempfile.TemporaryDirectory() as work:
				c = rt.Cycles(None, 'build/x', self.Demo(), MadeUpGame(work, fault, own), keep=True, count=6)
				c.cycle(dc.Moment(1000))
				self.assertEqual(c.unsaved, [])
				size = 25 if own else 21  # the made-up game's payload, and its own 4-byte mark
				self.assertEqual([sizes for _, sizes, _ in c.cycled][0][-1] - size, 7 if fault == 'grows' else 0)  # the save in play, then six cycles
				self.assertEqual((len(c.faults), len([t for t in c.told if 'clock' in t[1]])), (faults, told),
				                 (c.faults, c.told))
				for _, _, replay in c.faults:
					self.assertEqual(replay, 'scripts/roundtrip build/x --demo made-up --at 1000 --cycles 6 --keep')


if __name__ == '__main__':
	unittest.main()
