#!/usr/bin/env python3
"""scripts/monkey's own pieces: the still screen told from a frame log whose pictures hold the
pointer, the clicks that changed the picture, the peak memory growing steadily with play, and the drawn
input (the same from a seed, and what a cut leaves held let go)."""

import importlib.machinery
import importlib.util
import os
import random
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'lib'))
import democheck as dc  # noqa: E402

_loader = importlib.machinery.SourceFileLoader('monkey', os.path.join(HERE, '..', 'monkey'))
_spec = importlib.util.spec_from_loader('monkey', _loader)
monkey = importlib.util.module_from_spec(_spec)
_loader.exec_module(monkey)


def frames(until, step=100, change=()):
	"""A frame every step ms to until, its checksum changing at the moments given."""
	out, sum_ = [], 0
	for t in range(0, until + 1, step):
		if t in change:
			sum_ += 1
		out.append((t, '%x' % sum_))
	return out


def lines(*pairs):
	return [(dc.Moment(t), body) for t, body in pairs]


class StillScreen(unittest.TestCase):
	def test_a_picture_changing_only_with_the_pointer_is_still(self):
		keys = [(t, 'key 97') for t in range(1000, 90000, 5000)]
		cases = [
			# (what, frames, lines, still span)
			('no change at all', frames(90000), lines(*keys), (0, 90000)),
			('changes only where the pointer moved', frames(90000, change=(20000, 50000)),
			 lines(*(keys + [(19950, 'move 5 5'), (49950, 'move 6 6')])), (0, 90000)),
			('a change of its own halfway', frames(90000, change=(45000,)), lines(*keys), None),
			('input stops for more than 10 s', frames(90000), lines((1000, 'key 97'), (80000, 'key 97')), None),
		]
		for what, fr, ls, span in cases:
			with self.subTest(what):
				self.assertEqual(monkey.still_span(fr, ls, 0, 90000), span)


class HotPoints(unittest.TestCase):
	def test_a_click_is_hot_when_the_picture_changes_after_it_with_no_pointer_between(self):
		cases = [
			('changed 300 ms after', frames(3000, change=(1300,)), [], [(10, 20)]),
			('not changed', frames(3000), [], []),
			('changed, but the pointer moved between', frames(3000, change=(1300,)), [(1200, 'move 1 1')], []),
		]
		for what, fr, extra, hot in cases:
			with self.subTest(what):
				ls = lines(*([(1000, 'click 10 20')] + extra))
				self.assertEqual(monkey.hot_points(fr, ls, [(1000, 10, 20)]), hot)


class SteadyGrowth(unittest.TestCase):
	def test_a_peak_growing_with_play_after_the_first_segment_is_told(self):
		mb = 1024
		cases = [
			# (what, [(end ms, peak KB)] a segment, told)
			('release play of 600 s, growing 120 KB a minute',
			 [(155000, 14660), (305000, 15168), (455000, 15228), (605000, 15748)], False),
			('a scene of 2 MB loaded late, then flat', [(150000, 26948), (300000, 26956), (450000, 28812), (600000, 28788)], False),
			('the first segment filling the caches', [(30000, 20 * mb), (60000, 80 * mb), (90000, 80 * mb), (120000, 81 * mb)], False),
			('300 KB a room entry, a room each 10 s', [(150000, 20 * mb), (300000, 20 * mb + 4500),
			                                          (450000, 20 * mb + 9000), (600000, 20 * mb + 13500)], True),
			('2 MB a minute over 120 s', [(30000, 20 * mb), (60000, 21 * mb), (90000, 22 * mb), (120000, 23 * mb)], False),
			('6 MB a minute over 120 s', [(30000, 20 * mb), (60000, 26 * mb), (90000, 32 * mb), (120000, 38 * mb)], True),
		]
		for what, peaks, told in cases:
			with self.subTest(what):
				self.assertEqual(monkey.steady_growth(peaks)[2], told)
		self.assertIsNone(monkey.steady_growth([(60000, 20 * mb), (120000, 90 * mb)]))
		self.assertEqual(monkey.steady_growth([(0, 0), (60000, 1000), (120000, 3000)])[:2], (2000, 2000.0))


class Drawing(unittest.TestCase):
	def plan(self):
		p = monkey.Plan(random.Random('demo/1'), 320, 200, [97, 13, 27, 273], 'mk1')
		p.segment(1000, 60000, [(100, 100)])
		return p

	def test_a_seed_draws_the_same_input_within_the_screen(self):
		a, b = self.plan(), self.plan()
		self.assertEqual(dc.script_text(a.lines), dc.script_text(b.lines))
		self.assertGreater(a.inputs, 20)
		for _, body in a.lines:
			w = body.split()
			if w[0] in monkey.POINTER:
				self.assertTrue(0 <= int(w[1]) < 320 and 0 <= int(w[2]) < 200, body)

	def test_a_cut_lets_go_of_what_it_leaves_held(self):
		p = monkey.Plan(random.Random(1), 320, 200, [97], 'mk1')
		p.add(1000, 'keydown 97')
		p.add(1500, 'ldown 5 5')
		p.add(3000, 'keyup 97')
		p.add(3000, 'lup 5 5')
		p.cut(2000)
		self.assertEqual(dc.held_across(p.lines), set())
		self.assertTrue(all(m.value <= 2000 for m, _ in p.lines))


if __name__ == '__main__':
	unittest.main()
