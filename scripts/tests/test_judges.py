#!/usr/bin/env python3
"""The judges of the round trip and the damage sweep (scripts/lib/democheck.py), each on runs
that hold and runs that fall short: made-up run results (output, exit, clock, memory, time,
pictures), and the reading of the files the tools damage."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import democheck as dc  # noqa: E402

W, H = 20, 10  # 200 pixels: one pixel is half a percent


def picture(changed=0, colour=(200, 40, 40), step=(26, 0, 0)):
	"""A grey picture with its first `changed` pixels moved by `step` from grey."""
	rgb = bytearray(bytes(colour) * (W * H))
	for i in range(changed):
		for c in range(3):
			rgb[i * 3 + c] = (colour[c] + step[c]) % 256
	return dc.Picture(W, H, rgb)


def run(out='', status=0, signal=None, timed_out=False, cpu=0.5, rss_mb=50, end_ms=10000, end_frames=600, pic=None):
	r = dc.RunResult()
	r.out, r.status, r.signal, r.timed_out = out, status, signal, timed_out
	r.cpu, r.rss_kb, r.end_ms, r.end_frames = cpu, rss_mb * 1024, end_ms, end_frames
	r.picture = pic if pic is not None else picture()
	return r


class Pictures(unittest.TestCase):
	def test_a_pixel_differs_by_more_than_a_tenth_of_a_channel(self):
		cases = [
			((25, 0, 0), 0.0),    # 25 of 255 is within the tenth
			((26, 0, 0), 5.0),    # 26 is past it: 10 of 200 pixels
			((0, 0, 230), 5.0),   # any channel, either way (-26 modulo 256)
		]
		for step, percent in cases:
			with self.subTest(step=step):
				self.assertAlmostEqual(dc.differing_percent(picture(), picture(10, step=step)), percent)

	def test_missing_or_other_sized_pictures_differ_wholly(self):
		self.assertEqual(dc.differing_percent(picture(), None), 100.0)
		self.assertEqual(dc.differing_percent(picture(), dc.Picture(W, H + 1, bytes(W * (H + 1) * 3))), 100.0)

	def test_png_written_reads_back(self):
		p = picture(7)
		with tempfile.TemporaryDirectory() as d:
			path = os.path.join(d, 'p.png')
			dc.write_png(path, p)
			back = dc.read_png(path)
		self.assertEqual((back.width, back.height, back.rgb), (p.width, p.height, p.rgb))


class RunHealth(unittest.TestCase):
	def test_a_clean_run_holds(self):
		self.assertEqual(dc.judge_run_health(run('Message: Saved [OK]\nEnd: 10000 ms, 600 frames\n'), run()), [])

	def test_what_ends_or_spoils_a_run(self):
		base = run(cpu=1.0, rss_mb=50, out='Warning: told twice\nWarning: told twice\n')
		cases = [
			('signal', run(status=None, signal=11), 'signal 11'),
			('stopped', run(status=None, timed_out=True), 'did not end'),
			('address', run('==1==ERROR: AddressSanitizer: heap-buffer-overflow on address\n', status=1), 'sanitizer'),
			('undefined', run('a.cpp:3:5: runtime error: shift exponent 40\n', status=1), 'sanitizer'),
			('assertion', run('tavrino: x.cpp:10: f: Assertion `n < 4\' failed.\n', status=None, signal=6), 'assertion'),
			('memory', run(rss_mb=151), '101 MB over'),
			('time', run(cpu=5.5), 'CPU'),
			('told 4 times', run('Warning: a\n' * 4), 'printed 4 times'),
			('told again', run('Warning: a\nWarning: the last message was repeated 3 times\n'), 'printed 4 times'),
			('told again in turn', run('Warning: a\nWarning: b\nWarning: the message "a" was repeated 3 more times\n'),
			 'printed 4 times'),
		]
		for name, r, seen in cases:
			with self.subTest(name):
				found = dc.judge_run_health(r, base)
				self.assertTrue(any(seen in s for s in found), found)

	def test_the_bounds_themselves_hold(self):
		base = run(cpu=1.0, rss_mb=50)
		cases = [
			('100 MB over', run(rss_mb=150)),
			('5 times the time', run(cpu=5.0)),
			('more than 5 times but not 2 s more', run(cpu=0.6), run(cpu=0.1)),
			('told 3 times', run('Warning: a\n' * 3)),
			('told as often as the undamaged run', run('Warning: a\n' * 5), run('Warning: a\n' * 5)),
		]
		for case in cases:
			name, r = case[0], case[1]
			b = case[2] if len(case) > 2 else base
			with self.subTest(name):
				self.assertEqual(dc.judge_run_health(r, b), [])


class RoundTripLoad(unittest.TestCase):
	def test_a_load_that_shows_the_moment_of_saving_holds(self):
		at, idle = picture(), picture(40)
		for name, shown in [('as at saving, but for 2% of it', picture(4)), ('as 2 s on without input', picture(41))]:
			with self.subTest(name):
				self.assertEqual(dc.judge_roundtrip_load(run(pic=shown), at, idle), [])

	def test_a_load_that_falls_short(self):
		at, idle = picture(), picture(40)
		cases = [
			('another picture', run(pic=picture(5)), 'pixels differ'),
			('refused', run('Message: tovan.003 is damaged [OK]\n'), 'refused or told'),
			('a warning', run('Warning: a script ran past its end\n'), 'warning'),
			('an error', run('Error: cannot read the room\n', status=1), 'error'),
			('a sanitizer report', run('==1==ERROR: LeakSanitizer: detected memory leaks\n', status=1), 'sanitizer'),
			('no picture', run(pic=dc.Picture(0, 0, b'')), 'pixels differ'),
		]
		for name, r, seen in cases:
			with self.subTest(name):
				found = dc.judge_roundtrip_load(r, at, idle)
				self.assertTrue(any(seen in s for s in found), found)


class TakingInput(unittest.TestCase):
	def test_the_loaded_game_answers_as_the_played_on_one(self):
		on, idle = picture(60), picture()
		cases = [
			('the input changes nothing played on', picture(), None, picture(), picture(), True),
			('the loaded game shows what the played-on one does', picture(60), None, on, idle, True),
			('the loaded game answers otherwise', picture(30), picture(), on, idle, True),
			('the loaded game stays as it was', picture(1), picture(), on, idle, False),
			('not known without the idle run', picture(30), None, on, idle, None),
		]
		for name, loaded_in, loaded_idle, played_on, played_idle, answers in cases:
			with self.subTest(name):
				self.assertEqual(dc.answers_input(loaded_in, loaded_idle, played_on, played_idle), answers)


class NextInput(unittest.TestCase):
	"""The input after a moment of saving that the loaded game is to answer."""

	def demo(self, text):
		d = dc.Demo.__new__(dc.Demo)
		d.lines = dc.script_lines(text)
		return d

	def test_a_release_of_what_was_held_across_the_save_is_passed_over(self):
		text = ('100 key 32\n23980 keydown 273\n23990 ldown\n24580 keyup 273\n24600 lup\n'
		        '25000 keyup 276\n26000 key 276\n27000 quit\n')
		cases = [
			# moment of saving, the moment of the input the loaded game is to answer
			('nothing held', 20000, 23980),
			('a key and the left button held: the releases are passed over', 24000, 25000),
			('a press after the save counts', 23985, 23990),
			('the left button still held after the key was let go', 24590, 25000),
			('a release of a key never pressed counts', 24601, 25000),
			('the quit is no input', 26001, None),
		]
		d = self.demo(text)
		for name, at, expected in cases:
			with self.subTest(name):
				m = d.input_after(dc.Moment(at, False))
				self.assertEqual(m.value if m else None, expected)

	def test_a_key_pressed_again_after_its_release_is_held_again(self):
		d = self.demo('100 keydown 13\n200 keyup 13\n300 keydown 13\n500 keyup 13\n600 key 32\n')
		self.assertEqual(d.input_after(dc.Moment(250, False)).value, 300)
		self.assertEqual(d.input_after(dc.Moment(400, False)).value, 600)
		self.assertEqual(dc.held_across(d.before(dc.Moment(250, False))), set())
		self.assertEqual(dc.held_across(d.before(dc.Moment(400, False))), {'key 13'})


class DamagedSave(unittest.TestCase):
	base = run()

	def test_sound_outcomes(self):
		cases = [
			('refused naming the file', run('Error: Reading data failed (quon.004: its room is 900)\n'
			                                'Message: Reading data failed (quon.004: its room is 900) [OK]\n')),
			('taken and played on', run()),
			('taken with a warning naming it', run('Warning: quon.004: a counter past its end, set to 0\n')),
		]
		for name, r in cases:
			with self.subTest(name):
				self.assertEqual(dc.judge_damaged_save(r, self.base, 'saves/quon.004'), [])

	def test_faults(self):
		cases = [
			('refused without naming the file', run('Message: The game could not be loaded [OK]\n'), True, 'does not name'),
			('taken, then the game ends', run('', status=1), True, 'exit status 1'),
			('taken, then the game quits early', run(end_ms=3000, end_frames=100), True, 'ended at 3000'),
			('taken, and an error', run('Error: the room has no exit\n'), True, 'printed an error'),
			('taken, and no input after it', run(), False, 'takes no input'),
			('refused, then the game ends', run('Message: quon.004 is damaged [OK]\n', status=1), True, 'then ended'),
			('a crash', run(status=None, signal=11), True, 'signal'),
		]
		for name, r, answers, seen in cases:
			with self.subTest(name):
				found = dc.judge_damaged_save(r, self.base, 'saves/quon.004', answers)
				self.assertTrue(any(seen in s for s in found), found)


class DamagedData(unittest.TestCase):
	base = run()

	def test_sound_outcomes(self):
		cases = [
			('plays on', run()),
			('plays on, warned once', run('Warning: ROOMS.DAT: room 4 has 70000 exits, read none\n')),
			('ends naming the file', run('Error: rooms.dat: the directory runs past the end\n', status=1, end_ms=0)),
		]
		for name, r in cases:
			with self.subTest(name):
				self.assertEqual(dc.judge_damaged_data(r, self.base, 'DATA/ROOMS.DAT'), [])

	def test_faults(self):
		cases = [
			('ends without naming the file', run('Error: cannot read the directory\n', status=1, end_ms=0), 'without naming'),
			('ends with exit 0 before its quit', run(end_ms=2000, end_frames=90), 'exit 0'),
			('runs away with memory', run(rss_mb=400), 'MB over'),
			('does not end', run(status=None, timed_out=True), 'did not end'),
			('tells one warning over and over', run('Warning: ROOMS.DAT: bad exit\n' * 9), 'printed 9 times'),
		]
		for name, r, seen in cases:
			with self.subTest(name):
				found = dc.judge_damaged_data(r, self.base, 'DATA/ROOMS.DAT')
				self.assertTrue(any(seen in s for s in found), found)


class Damage(unittest.TestCase):
	def test_values_of_each_width(self):
		self.assertEqual(dc.damage_values(1, 100), [0, 0xFF, 0x7F, 0x80, 101])
		self.assertEqual(dc.damage_values(1, 300), [0, 0xFF, 0x7F, 0x80])  # the size does not fit
		self.assertEqual(dc.damage_values(2, 300), [0, 0xFFFF, 0x7FFF, 0x8000, 301])
		self.assertEqual(dc.damage_values(4, 300), [0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 301])

	def test_a_field_is_set_in_the_files_byte_order(self):
		data = bytes(range(8))
		self.assertEqual(dc.damaged(data, 2, 2, 0x1234, 'le'), b'\x00\x01\x34\x12\x04\x05\x06\x07')
		self.assertEqual(dc.damaged(data, 2, 2, 0x1234, 'be'), b'\x00\x01\x12\x34\x04\x05\x06\x07')
		self.assertIsNone(dc.damaged(data, 6, 4, 0, 'le'))       # past the end
		self.assertIsNone(dc.damaged(data, 0, 1, 0, 'le'))       # already that value

	def test_fields_and_a_fixed_sample_of_offsets(self):
		self.assertEqual(dc.cases(5, [(3, 9)]), [(3, 1), (3, 2), (4, 1)])
		chosen = dc.sample_offsets([(0, 100), (200, 300)], 6)
		self.assertEqual(len(chosen), 6)
		self.assertTrue({0, 200} <= chosen)
		self.assertEqual(chosen, dc.sample_offsets([(0, 100), (200, 300)], 6))
		# Fewer offsets than ranges: spread over their bytes, the 100th of the 200 the one.
		self.assertEqual(dc.sample_offsets([(0, 100), (200, 300)], 1), {200})

	def test_the_parts_of_a_save(self):
		desc = b'rt 3000'
		header = b'TVSG' + struct.pack('>HHB', 1, 2, 5) + b'tovan' + struct.pack('>H', len(desc)) + desc + \
		    struct.pack('>HBBBBII', 2026, 1, 1, 0, 0, 3000, 30)
		data = header + b'THMB' + bytes(26) + b'PAYLOAD'
		lay = dc.save_layout(data)
		self.assertEqual((lay.description, lay.play_time), ('rt 3000', 3000))
		self.assertEqual(lay.header, (0, len(header)))
		self.assertEqual(lay.thumb_header, (len(header), len(header) + 22))
		self.assertEqual(lay.payload, (len(header) + 30, len(data)))
		# The same header after a payload the engine wrote first, found through the trailer.
		tail = b'ENGINE' + header + b'THMB' + bytes(26) + b'TVSX' + struct.pack('>I', 6)
		lay = dc.save_layout(tail)
		self.assertEqual((lay.description, lay.payload), ('rt 3000', (0, 6)))
		self.assertIsNone(dc.save_layout(b'not a save'))

	def test_the_saves_the_chooser_lists(self):
		desc = b'rt 3000'
		header = b'TVSG' + struct.pack('>HHB', 1, 2, 5) + b'tovan' + struct.pack('>H', len(desc)) + desc + \
		    struct.pack('>HBBBBII', 2026, 1, 1, 0, 0, 3000, 0)
		good = header + b'PAYLOAD'
		lay = dc.save_layout(good)
		cases = [
			('a damaged payload', good[:-1] + b'X', True),
			('a damaged description', good.replace(b'rt 3000', b'rt 9999'), True),
			('a damaged magic', b'XVSG' + good[4:], False),
			('a newer container', good[:4] + b'\x00\x02' + good[6:], False),
			('another engine', good.replace(b'tovan', b'tovax'), False),
		]
		for name, data, shown in cases:
			with self.subTest(name):
				self.assertEqual(dc.listed(data, lay), shown)

	def test_slot_of_a_saves_name(self):
		for name, slot in [('tovan.001', 1), ('qj01.sav', 1), ('drav-Autosave.000', 0), ('VEMRA1.sav', 1), ('x', None)]:
			self.assertEqual(dc.slot_of(name), slot, name)


class Measuring(unittest.TestCase):
	"""What run_program reads of a program's end: its status or signal, and its own peak memory,
	not the memory of the process that starts it."""

	def measure(self, args):
		with tempfile.TemporaryDirectory() as d:
			return dc.run_program(args, dict(os.environ), 60, d)

	def test_status_signal_and_output(self):
		r = self.measure(['sh', '-c', 'echo told; exit 3'])
		self.assertEqual((r.status, r.signal, r.out), (3, None, 'told\n'))
		r = self.measure(['sh', '-c', 'kill -11 $$'])
		self.assertEqual((r.status, r.signal), (None, 11))

	def test_a_run_is_stopped_by_its_cpu_time_or_a_wait_for_ever(self):
		# A run given little of the CPU (a loaded machine) is not stopped for the time it waits;
		# one that spins is stopped at its CPU limit, one that waits for ever at HANG_FACTOR times it.
		with tempfile.TemporaryDirectory() as d:
			waits = dc.run_program(['sleep', '2'], dict(os.environ), 1, d)
			spins = dc.run_program(['sh', '-c', 'while :; do :; done'], dict(os.environ), 1, d)
			stalls = dc.run_program(['sleep', '100'], dict(os.environ), 0.2, d)
		self.assertEqual((waits.timed_out, waits.status), (False, 0))
		self.assertTrue(spins.timed_out)
		self.assertGreaterEqual(spins.cpu, 1)
		self.assertLess(spins.wall, dc.HANG_FACTOR)
		self.assertTrue(stalls.timed_out)
		self.assertLess(stalls.cpu, 0.2)

	def test_peak_memory_is_the_programs_own(self):
		held = b'x' * (300 << 20)  # this process holds 300 MB while it starts the program
		small = self.measure(['true'])
		big = self.measure([sys.executable, '-c', 'b = b"y" * (200 << 20)'])
		del held
		self.assertLess(small.rss_kb, 100 << 10)
		self.assertGreater(big.rss_kb, 200 << 10)


class Scripts(unittest.TestCase):
	def test_lines_moments_and_the_menu(self):
		lines = dc.script_lines('# a comment\n300 move 1 2\n\nf20 key 13 # frames\n900 quit\n')
		self.assertEqual([(m.word(), b) for m, b in lines], [('300', 'move 1 2'), ('f20', 'key 13'), ('900', 'quit')])
		self.assertEqual(dc.script_text(dc.menu_save(dc.Moment(5000), 'rt 5000')),
		                 '5000 key ctrl+286\n5000 dialog press GlobalMenu.Save\n5000 dialog type rt 5000\n5000 dialog key 13\n')


def load_script(name):
	from importlib.machinery import SourceFileLoader
	import importlib.util
	path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', name)
	loader = SourceFileLoader(name.replace('-', '_') + '_script', path)
	spec = importlib.util.spec_from_loader(loader.name, loader)
	module = importlib.util.module_from_spec(spec)
	loader.exec_module(module)
	return module


def load_roundtrip():
	return load_script('roundtrip')


class FakeRunner:
	"""The runs' folders of a made-up runner: one a run, numbered, under its work folder."""

	def folder(self, label):
		self.count += 1
		path = os.path.join(self.work, '%03d-%s' % (self.count, label))
		os.makedirs(path)
		return path


class SavedOver(unittest.TestCase):
	"""A load from the menu that shows another picture, or one alike 2 s after it that does not
	answer the demo's next input, is told, not judged, only when the demo's own play wrote over
	the save before the menu loads it; where the demo's own play saved in a later slot (the
	chooser's last, which the menu loads) the save is loaded again, chosen where the chooser lists
	it, and judged; a write after the load (the loaded game's own) leaves it a fault."""

	class Demo:
		name, frames = 'made-up', False
		lines = [(dc.Moment(500), 'key 115'), (dc.Moment(3000), 'quit')]  # 500: the game's own save

		def before(self, at):
			return [(m, b) for m, b in self.lines if m.value < at.value]

		def input_after(self, at):
			return None

	class Runner(FakeRunner):
		"""A made-up game whose save under test is game.001 ('the save'). The host's chooser lists
		the saves by slot; the menu's load takes the last (End) or the one Home and Down pick.
		A sound game shows the save chosen as saved only when it is this one; a game at fault
		shows another picture after any load from the menu."""

		def __init__(self, work, writer, files, at_fault):
			self.work, self.writer, self.files, self.at_fault, self.count = work, writer, files, at_fault, 0

		def write(self, savepath):
			for name in self.files:
				with open(os.path.join(savepath, name), 'wb') as f:
					f.write(b'another')

		def shows_this_save(self, events, savepath):
			keys = [b for _, b in events if b.startswith('dialog key')]
			listed = sorted(os.listdir(savepath), key=dc.slot_of)
			chosen = listed[-1] if 'dialog key 279' in keys else listed[min(keys.count('dialog key 274'), len(listed) - 1)]
			with open(os.path.join(savepath, chosen), 'rb') as f:
				return chosen == 'game.001' and f.read() == b'the save' and not self.at_fault

		def run(self, label, events=(), stop=None, savepath=None, save_slot=None, screenshot=True):
			loads = any(b == 'dialog press GlobalMenu.Load' for _, b in events)
			if savepath and self.writer == 'the demo' and any(b == 'key 115' for _, b in events):
				self.write(savepath)
			good = not loads or self.shows_this_save(events, savepath)
			if savepath and self.writer == 'the loaded game' and loads:
				self.write(savepath)
			r = run(pic=self.picture_of(events, loads, good))
			r.folder, r.savepath = self.folder(label), savepath
			return r

		def picture_of(self, events, loads, good):
			return picture() if good else picture(100)

	class ClickingDemo(Demo):
		"""The game's own save at 500, then a click at 1500, the next input after the save of 1000."""
		lines = [(dc.Moment(500), 'key 115'), (dc.Moment(1500), 'click 10 10'), (dc.Moment(9000), 'quit')]

		def between(self, start, end):
			return [(m, b) for m, b in self.lines if start.value <= m.value < end.value and b != 'quit']

		def input_after(self, at):
			return next((m for m, b in self.lines if m.value >= at.value and b != 'quit'), None)

	class AlikeRunner(Runner):
		"""Any load from the menu looks as the moment of saving 2 s after it (the other save shows
		much the same room), but only the one that shows this save answers a click after the load
		as the played-on game does."""

		def picture_of(self, events, loads, good):
			load = [m.value for m, b in events if b == 'dialog press GlobalMenu.Load']
			clicked = any(b.startswith('click') and m.value > (load[0] if load else 0) for m, b in events)
			return picture(50) if clicked and good else picture()

	def test_only_a_write_before_the_load_is_told_and_a_later_slot_is_passed_over(self):
		rt = load_roundtrip()
		over = "the demo's own play saved over it first"
		cases = [
			# who writes, the files written, the game's load at fault, told, faults
			('the demo', ['game.001'], False, True, 0),
			('the demo', ['game.003'], False, False, 0),
			('the demo', ['game.000', 'game.003'], False, False, 0),
			('the demo', ['game.003'], True, False, 1),
			('the demo', ['game.000'], True, False, 1),
			('the loaded game', ['game.001'], True, False, 1),
			('the loaded game', ['game.003'], True, False, 1),
			('nobody', [], True, False, 1),
		]
		for unlike in ('at 2 s', 'given the next input'):
			demo, runner = (self.Demo, self.Runner) if unlike == 'at 2 s' else (self.ClickingDemo, self.AlikeRunner)
			for writer, files, at_fault, told, faults in cases:
				with self.subTest(unlike=unlike, writer=writer, files=files, at_fault=at_fault), \
				     tempfile.TemporaryDirectory() as work:
					saved = os.path.join(work, 'game.001')
					with open(saved, 'wb') as f:
						f.write(b'the save')
					trip = rt.Trip(None, 'build/x', demo(), runner(work, writer, files, at_fault), keep=True)
					m, load_at = dc.Moment(1000), dc.Moment(2000)
					trip.saves[m.value] = (saved, 1, run(), run())
					trip.load(m, load_at)
					self.assertEqual([r[2] for r in trip.load_refusals], [over] if told else [])
					self.assertEqual(len(trip.faults), faults, trip.faults)
					if faults and unlike != 'at 2 s':
						self.assertIn('takes no input', trip.faults[0][1])


class ComeBackBehind(unittest.TestCase):
	"""A load whose picture 2 s after it matches neither the moment of saving nor the game left
	2 s longer is looked at again once both games have rested without input: alike then, it is
	told as come back behind the played-on game (the load's fades took the time of a scene that
	moves fast); unlike then too, or telling a warning then, or answering the demo's next input
	given then otherwise than the played-on game does, it stays a fault."""

	Demo = SavedOver.Demo

	class Runner(FakeRunner):
		def __init__(self, work, at_rest, out=''):
			self.work, self.at_rest, self.out, self.count = work, at_rest, out, 0

		def run(self, label, events=(), stop=None, savepath=None, save_slot=None, screenshot=True):
			if label.startswith('rest-'):
				r = run()  # the played-on game at rest
			elif label.endswith('-rest'):
				r = run(pic=self.at_rest, out=self.out)  # the loaded game at rest
			else:
				r = run(pic=picture(100))  # 2 s after the load: another moment of the scene
			r.folder, r.savepath = self.folder(label), savepath
			return r

	@staticmethod
	def load_once(work, demo, runner, load_at):
		"""The save of 1000 (slot 1) loaded once, at start or from the menu at load_at: the trip."""
		saved = os.path.join(work, 'game.001')
		with open(saved, 'wb') as f:
			f.write(b'the save')
		trip = load_roundtrip().Trip(None, 'build/x', demo, runner, keep=True)
		m = dc.Moment(1000)
		trip.saves[m.value] = (saved, 1, run(), run())
		trip.load(m, load_at)
		return trip

	def test_a_load_alike_at_rest_is_behind_and_one_unlike_a_fault(self):
		cases = [('alike', picture(2), '', True), ('unlike', picture(100), '', False),
		         ('alike with a warning', picture(), 'Warning: something\n', False)]
		for name, at_rest, out, behind in cases:
			for load_at in (None, dc.Moment(2000)):
				with self.subTest(case=name, load_at=load_at), tempfile.TemporaryDirectory() as work:
					trip = self.load_once(work, self.Demo(), self.Runner(work, at_rest, out), load_at)
					self.assertEqual((len(trip.behind), len(trip.faults)), (1, 0) if behind else (0, 1))

	class Game(FakeRunner):
		"""A made-up game saved at 1000, whose next input is a click at 1500. The loaded game is
		behind for its first 6 s (another moment of a scene that moves fast), then shows as the
		played-on one at rest. A click (after the load, for a loaded game) answers with what a flag
		of the game says, and the load either keeps the flag or loses it."""

		def __init__(self, work, keeps_flag):
			self.work, self.keeps_flag, self.count = work, keeps_flag, 0

		def run(self, label, events=(), stop=None, savepath=None, save_slot=None, screenshot=True):
			load = [m.value for m, b in events if b == 'dialog press GlobalMenu.Load']
			loaded = save_slot is not None or bool(load)
			since_load = stop.value - (load[0] if load else 0)
			if any(b.startswith('click') for m, b in events if (load[0] if load else 0) < m.value < stop.value):
				r = run(pic=picture(50) if self.keeps_flag or not loaded else picture(20))
			else:
				r = run(pic=picture(100) if loaded and since_load < 6000 else picture())
			r.folder, r.savepath = self.folder(label), savepath
			return r

	class ClickingDemo(SavedOver.Demo):
		lines = [(dc.Moment(1500), 'click 10 10'), (dc.Moment(9000), 'quit')]

		def between(self, start, end):
			return [(m, b) for m, b in self.lines if start.value <= m.value < end.value and b != 'quit']

		def input_after(self, at):
			return next((m for m, b in self.lines if m.value >= at.value and b != 'quit'), None)

	def test_a_load_behind_answers_the_next_input_at_rest_as_the_played_on_game(self):
		# Either way the loaded game answers the click 2 s after the load; only at rest does the
		# lost flag show against the played-on game given the same click.
		for keeps_flag in (True, False):
			for load_at in (None, dc.Moment(2000)):
				with self.subTest(keeps_flag=keeps_flag, load_at=load_at), tempfile.TemporaryDirectory() as work:
					trip = self.load_once(work, self.ClickingDemo(), self.Game(work, keeps_flag), load_at)
					self.assertEqual((len(trip.behind), len(trip.faults)), (1, 0) if keeps_flag else (0, 1))
					if not keeps_flag:
						self.assertIn('given the next input', trip.faults[0][1])


class UndamagedDataRun(unittest.TestCase):
	"""A data file's damaged copies are judged against its undamaged run's time and memory: when
	that run was stopped (an emulated build's long demo past the first time allowed) or ended by
	a signal, the file is told as not swept and no case is judged, instead of every case being a
	fault against a run that measured nothing."""

	class Demo:
		name, frames = 'made-up', False
		lines = [(dc.Moment(500), 'key 27'), (dc.Moment(3000), 'quit')]

	class Args:
		range, sample, offset, width, value, jobs, keep, sheets = None, 0, [4], [1], 0xFF, 1, True, 0

	class Runner(FakeRunner):
		def __init__(self, work, base):
			self.work, self.base, self.count, self.timeout = work, base, 0, 10

		def run(self, label, events=(), sheet=False, screenshot=True, game=None):
			r = self.base() if label.startswith('base') else run(cpu=20, rss_mb=200)
			r.sheet, r.folder = picture(), self.folder(label)
			return r

	def test_a_stopped_undamaged_run_judges_no_case(self):
		ds = load_script('damage-sweep')
		stopped = lambda: run(status=None, timed_out=True, cpu=0, rss_mb=0)
		killed = lambda: run(status=None, signal=9, cpu=0, rss_mb=0)
		measured = lambda: run(cpu=20, rss_mb=200)
		for name, base, broken in [('stopped', stopped, 1), ('killed', killed, 1), ('measured', measured, 0)]:
			with self.subTest(base=name), tempfile.TemporaryDirectory() as work:
				demo = self.Demo()
				demo.game = os.path.join(work, 'game')
				os.makedirs(demo.game)
				with open(os.path.join(demo.game, 'DATA.BIN'), 'wb') as f:
					f.write(bytes(16))
				s = ds.Sweep(None, 'build/x', demo, self.Runner(work, base), self.Args())
				s.sweep_data('DATA.BIN', None)
				self.assertEqual((len(s.broken), len(s.faults), s.tried), (broken, 0, 1 - broken))


class SlowOnce(unittest.TestCase):
	"""A damaged run told as slow beside the undamaged run is judged again beside a new undamaged
	run: a machine grown busy in between slows both, and only a case slow again is a fault."""

	class Runner(FakeRunner):
		def __init__(self, work, busy_later):
			self.work, self.count, self.timeout, self.busy_later = work, 0, 10, busy_later

		def run(self, label, events=(), sheet=False, screenshot=True, game=None):
			base = label.startswith('base')
			# The undamaged runs took 1 s of CPU; the machine was busier when the case ran.
			cpu = (18 if self.busy_later and 'again' in label else 1) if base else 20
			r = run(cpu=cpu, rss_mb=200)
			r.sheet, r.folder = picture(), self.folder(label)
			return r

	def test_only_a_case_slow_again_is_a_fault(self):
		ds = load_script('damage-sweep')
		for busy_later, faults in [(True, 0), (False, 1)]:
			with self.subTest(busy_later=busy_later), tempfile.TemporaryDirectory() as work:
				demo = UndamagedDataRun.Demo()
				demo.game = os.path.join(work, 'game')
				os.makedirs(demo.game)
				with open(os.path.join(demo.game, 'DATA.BIN'), 'wb') as f:
					f.write(bytes(16))
				s = ds.Sweep(None, 'build/x', demo, self.Runner(work, busy_later), UndamagedDataRun.Args())
				s.sweep_data('DATA.BIN', None)
				self.assertEqual((len(s.faults), s.slowed, s.tried), (faults, 1 - faults, 1))


if __name__ == '__main__':
	unittest.main()
