#!/usr/bin/env python3
"""scripts/fuzz's verdict on an input that went past the hang limit once: run again alone, it is
let off as slowed by the machine only when it then runs within half of the limit (in one of
three tries). A made-up fuzz target stands in for libFuzzer: it leaves one such input and
reports how long its replay took."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', 'fuzz')

# Writes a seed when asked for its seeds, leaves a FAKE_KIND input where the fuzzer's are kept
# when it fuzzes, and takes FAKE_MS milliseconds when it runs one input again.
FAKE_TARGET = r'''#!/usr/bin/env bash
if [ -n "${TAVRINO_FUZZ_SEEDS:-}" ]; then
  mkdir -p "$TAVRINO_FUZZ_SEEDS" && echo seed >"$TAVRINO_FUZZ_SEEDS/seed"
  exit 0
fi
prefix=
for a in "$@"; do
  case "$a" in -artifact_prefix=*) prefix=${a#-artifact_prefix=} ;; esac
done
if [ -n "$prefix" ]; then
  echo input >"${prefix}${FAKE_KIND}-0123"
  echo "#2 INITED cov: 5 ft: 6"
  echo "stat::number_of_executed_units: 10"
  exit 0
fi
for a in "$@"; do last=$a; done
echo "Executed $last in $FAKE_MS ms"
'''


class SlowedInputs(unittest.TestCase):
	def campaign(self, kind, ms):
		"""The exit status of scripts/fuzz over the made-up target, and its summary line."""
		root = tempfile.mkdtemp(prefix='tavrino-fuzz-script-')
		self.addCleanup(shutil.rmtree, root)
		os.makedirs(os.path.join(root, 'scripts'))
		shutil.copy(SCRIPT, os.path.join(root, 'scripts', 'fuzz'))
		bin_dir = os.path.join(root, 'build', 'fuzz', 'fuzz')
		os.makedirs(bin_dir)
		target = os.path.join(bin_dir, 'fake')
		with open(target, 'w') as f:
			f.write(FAKE_TARGET)
		os.chmod(target, os.stat(target).st_mode | stat.S_IXUSR)
		env = dict(os.environ, FAKE_KIND=kind, FAKE_MS=str(ms))
		r = subprocess.run(['bash', os.path.join(root, 'scripts', 'fuzz'), 'fake', '--seconds', '1', '--timeout', '10',
		                    '--jobs', '1', '--no-build'], env=env, capture_output=True, text=True, timeout=60)
		summary = [l for l in r.stdout.splitlines() if l.startswith('fake: ')]
		return r.returncode, summary[0] if summary else ''

	def test_an_input_past_the_limit_once_is_a_fault_unless_it_then_runs_well_within_it(self):
		cases = [
			('timeout', 1, 0),        # killed at the limit once, 1 ms alone: the machine was slow
			('slow-unit', 1, 0),      # ended just past the limit once, 1 ms alone: the same
			('timeout', 9000, 1),     # 9 s of a 10 s limit alone: slow by its own bytes
			('slow-unit', 9000, 1),
			('slow-unit', 5000, 1),   # half of the limit is not within half of it
		]
		for kind, ms, status in cases:
			with self.subTest(kind=kind, ms=ms):
				code, summary = self.campaign(kind, ms)
				self.assertEqual(code, status, summary)
				self.assertIn('crashes %d' % status, summary)
				self.assertEqual('ran within half of it again' in summary, status == 0, summary)


if __name__ == '__main__':
	unittest.main()
