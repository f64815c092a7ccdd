"""What the round trip (scripts/roundtrip) and the damage sweep (scripts/damage-sweep) share:
writing a demo game, running the tavrino program headless on it and reading what a run left
(its output, exit, clock, peak memory, CPU time, pictures), and the judges that decide whether a
run was sound. The judges are plain functions of a run's results, so that their own tests
(scripts/tests/test_judges.py) give them recorded and made-up results."""

import os
import re
import shlex
import shutil
import struct
import subprocess
import threading
import time
import zlib

# --- Pictures ------------------------------------------------------------------------------


class Picture:
	"""An RGB picture, three bytes a pixel, row by row."""

	def __init__(self, width, height, rgb):
		self.width, self.height, self.rgb = width, height, bytes(rgb)


def _paeth(a, b, c):
	p = a + b - c
	pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
	if pa <= pb and pa <= pc:
		return a
	return b if pb <= pc else c


def read_png(path):
	"""The picture of a PNG file of 8-bit grey, RGB, palette or RGBA pixels (not interlaced);
	None when it cannot be read."""
	try:
		with open(path, 'rb') as f:
			data = f.read()
	except OSError:
		return None
	if data[:8] != b'\x89PNG\r\n\x1a\n':
		return None
	pos, idat, palette = 8, [], b''
	width = height = depth = ctype = interlace = None
	while pos + 8 <= len(data):
		length, kind = struct.unpack('>I4s', data[pos:pos + 8])
		body = data[pos + 8:pos + 8 + length]
		pos += 12 + length
		if kind == b'IHDR':
			width, height, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
		elif kind == b'PLTE':
			palette = body
		elif kind == b'IDAT':
			idat.append(body)
		elif kind == b'IEND':
			break
	channels = {0: 1, 2: 3, 3: 1, 6: 4}.get(ctype)
	if width is None or depth != 8 or interlace or channels is None:
		return None
	try:
		raw = zlib.decompress(b''.join(idat))
	except zlib.error:
		return None
	stride = width * channels
	if len(raw) < (stride + 1) * height:
		return None
	rows = []
	prev = bytes(stride)
	for y in range(height):
		f = raw[y * (stride + 1)]
		line = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
		if f == 2:
			line = bytes((v + u) & 255 for v, u in zip(line, prev))
		elif f in (1, 3, 4):
			line = bytearray(line)
			for i in range(stride):
				a = line[i - channels] if i >= channels else 0
				b = prev[i]
				c = prev[i - channels] if i >= channels else 0
				if f == 1:
					line[i] = (line[i] + a) & 255
				elif f == 3:
					line[i] = (line[i] + ((a + b) >> 1)) & 255
				else:
					line[i] = (line[i] + _paeth(a, b, c)) & 255
			line = bytes(line)
		rows.append(line)
		prev = line
	pixels = b''.join(rows)
	if ctype == 2:
		return Picture(width, height, pixels)
	out = bytearray(width * height * 3)
	if ctype == 6:
		for c in range(3):
			out[c::3] = pixels[c::4]
	elif ctype == 0:
		for c in range(3):
			out[c::3] = pixels
	else:
		for i, v in enumerate(pixels):
			out[i * 3:i * 3 + 3] = palette[v * 3:v * 3 + 3]
	return Picture(width, height, out)


def write_png(path, picture):
	def chunk(kind, body):
		return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
	stride = picture.width * 3
	raw = b''.join(b'\x00' + picture.rgb[y * stride:(y + 1) * stride] for y in range(picture.height))
	with open(path, 'wb') as f:
		f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', picture.width, picture.height, 8, 2, 0, 0, 0)) +
		        chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))


def differing_percent(a, b):
	"""Of the pixels of two pictures of one size, the percentage that differ by more than 10% (26
	of 255) in a colour channel; 100 when either is missing or their sizes differ."""
	if a is None or b is None or a.width != b.width or a.height != b.height or a.width == 0:
		return 100.0
	if a.rgb == b.rgb:
		return 0.0
	pa, pb = a.rgb, b.rgb
	differ = 0
	for i in range(0, len(pa), 3):
		if pa[i:i + 3] != pb[i:i + 3] and (abs(pa[i] - pb[i]) > 25 or abs(pa[i + 1] - pb[i + 1]) > 25 or abs(pa[i + 2] - pb[i + 2]) > 25):
			differ += 1
	return differ * 100.0 / (a.width * a.height)


# The share of a frame's pixels that may differ between two pictures of the same moment of play:
# a pointer, a flame's frame, a fade step.
MAX_DIFF_PERCENT = 2.0


def side_by_side(pictures, labels=None, gap=4):
	"""The pictures in a row on a grey ground, each over a band the height of a label (a bar
	whose length is the label's number, the picture's difference in percent, when given)."""
	pictures = [p for p in pictures if p is not None]
	if not pictures:
		return None
	band = 6
	width = sum(p.width for p in pictures) + gap * (len(pictures) + 1)
	height = max(p.height for p in pictures) + 2 * gap + band
	out = bytearray(b'\x40' * (width * height * 3))
	x = gap
	for n, p in enumerate(pictures):
		for y in range(p.height):
			o = ((y + gap + band) * width + x) * 3
			out[o:o + p.width * 3] = p.rgb[y * p.width * 3:(y + 1) * p.width * 3]
		if labels and n < len(labels) and labels[n] is not None:
			bar = int(min(100.0, labels[n]) * p.width / 100)
			for y in range(gap, gap + band - 2):
				o = (y * width + x) * 3
				out[o:o + bar * 3] = b'\xff\x30\x30' * bar
		x += p.width + gap
	return Picture(width, height, out)


def stack(pictures, gap=4):
	"""The pictures one under the other, on a grey ground."""
	pictures = [p for p in pictures if p is not None]
	if not pictures:
		return None
	width = max(p.width for p in pictures)
	height = sum(p.height for p in pictures) + gap * (len(pictures) - 1)
	out = bytearray(b'\x40' * (width * height * 3))
	y0 = 0
	for p in pictures:
		for y in range(p.height):
			o = ((y0 + y) * width) * 3
			out[o:o + p.width * 3] = p.rgb[y * p.width * 3:(y + 1) * p.width * 3]
		y0 += p.height + gap
	return Picture(width, height, out)


# --- Event scripts -------------------------------------------------------------------------


class Moment:
	"""A moment of an event script: milliseconds of game time, or frames presented."""

	def __init__(self, value, frames=False):
		self.value, self.frames = value, frames

	def word(self):
		return ('f%d' if self.frames else '%d') % self.value

	def __repr__(self):
		return self.word()


def parse_moment(word):
	m = re.fullmatch(r'(f?)(\d+)', word)
	return Moment(int(m.group(2)), m.group(1) == 'f') if m else None


def script_lines(text):
	"""The event lines of a script (comments and blank lines left out), each (Moment or None, the
	line without its moment)."""
	lines = []
	for line in text.splitlines():
		line = line.split('#', 1)[0].strip()
		if not line:
			continue
		word, _, rest = line.partition(' ')
		m = parse_moment(word)
		lines.append((m, rest.strip()))
	return lines


# What each release verb of the event scripts lets go of, and the press verbs that hold it.
RELEASES = {'keyup': ('key', ('keydown',)), 'lup': ('left', ('ldown',)), 'rup': ('right', ('rdown',))}
PRESSES = {press: (what, release) for release, (what, presses) in RELEASES.items() for press in presses}


def release_of(body):
	"""What a script line lets go of ('key 273', 'left'), or None when it releases nothing."""
	verb, _, rest = body.partition(' ')
	if verb not in RELEASES:
		return None
	what = RELEASES[verb][0]
	return '%s %s' % (what, rest.split()[0]) if what == 'key' and rest.split() else what


def held_across(lines):
	"""What the lines (in order) leave pressed: keys by code, the left and right buttons."""
	held = set()
	for _, body in sorted(lines, key=lambda l: l[0].value):
		verb, _, rest = body.partition(' ')
		if verb in PRESSES:
			what = PRESSES[verb][0]
			held.add('%s %s' % (what, rest.split()[0]) if what == 'key' and rest.split() else what)
		elif verb in RELEASES:
			held.discard(release_of(body))
	return held


def script_text(lines):
	return ''.join('%s %s\n' % (m.word(), body) for m, body in lines)


def menu_save(at, name):
	"""The lines that save through the host's main menu at a moment, under a typed name."""
	return [(at, 'key ctrl+286'), (at, 'dialog press GlobalMenu.Save'), (at, 'dialog type ' + name), (at, 'dialog key 13')]


def menu_load_last(at):
	"""The lines that load the last save the host's chooser lists, through the main menu."""
	return [(at, 'key ctrl+286'), (at, 'dialog press GlobalMenu.Load'), (at, 'dialog key 279'), (at, 'dialog key 13')]


def menu_load_listed(at, index):
	"""The lines that load the save the host's chooser lists at index (0 the first), through the
	main menu: Home, then Down as often as index."""
	return ([(at, 'key ctrl+286'), (at, 'dialog press GlobalMenu.Load'), (at, 'dialog key 278')] +
	        [(at, 'dialog key 274')] * index + [(at, 'dialog key 13')])


def listed_before(folder, name):
	"""How many saves in a folder the host's chooser lists before the save named name: those of
	a lower slot whose names differ from it only in their digits and whose headers read as its."""
	with open(os.path.join(folder, name), 'rb') as f:
		own = save_layout(f.read())
	stem, slot = re.sub(r'\d+', '', name), slot_of(name)
	count = 0
	for f in os.listdir(folder):
		if f == name or re.sub(r'\d+', '', f) != stem or slot_of(f) is None or slot_of(f) >= slot:
			continue
		with open(os.path.join(folder, f), 'rb') as h:
			if own is None or listed(h.read(), own):
				count += 1
	return count


# --- Save files ----------------------------------------------------------------------------


class SaveLayout:
	"""Where the parts of a save in the host's container lie: the header (engine id, description,
	date, play time), the thumbnail's own header and pixels, and the engine's payload."""

	def __init__(self):
		self.description = None
		self.engine_id = None     # its length byte and the id's bytes, as stored
		self.play_time = None
		self.header = (0, 0)
		self.thumb_header = (0, 0)
		self.thumb_pixels = (0, 0)
		self.payload = (0, 0)


def save_layout(data):
	"""The layout of a save's bytes, or None when it holds no container header."""
	def at(pos):
		if len(data) < pos + 9 or data[pos:pos + 4] != b'TVSG':
			return None
		lay = SaveLayout()
		e = data[pos + 8]
		lay.engine_id = data[pos:pos + 9 + e][8:]
		p = pos + 9 + e
		if len(data) < p + 2:
			return None
		d = struct.unpack('>H', data[p:p + 2])[0]
		lay.description = data[p + 2:p + 2 + d].decode('utf-8', 'replace')
		p += 2 + d + 6
		if len(data) < p + 8:
			return None
		lay.play_time, thumb = struct.unpack('>II', data[p:p + 8])
		p += 8
		lay.header = (pos, p)
		lay.thumb_header = (p, p + min(thumb, 22))
		lay.thumb_pixels = (p + min(thumb, 22), p + thumb)
		lay.payload = (p + thumb, len(data))
		return lay
	lay = at(0)
	if lay:
		return lay
	if len(data) >= 8 and data[-8:-4] == b'TVSX':
		off = struct.unpack('>I', data[-4:])[0]
		lay = at(off)
		if lay:
			lay.payload = (0, off)
			return lay
	return None


def listed(data, undamaged):
	"""Whether the host's save chooser lists a save's bytes: their header reads as the undamaged
	save's does (the container's magic, version 1 and the same engine id)."""
	if undamaged is None:
		return True
	lay = save_layout(data)
	if lay is None:
		return False
	start = lay.header[0]
	return data[start + 4:start + 6] == b'\x00\x01' and lay.engine_id == undamaged.engine_id


def slot_of(name):
	"""The slot number in a save file's name (its last group of digits), or None."""
	groups = re.findall(r'\d+', name)
	return int(groups[-1]) if groups else None


# --- Runs ----------------------------------------------------------------------------------


def is_powerpc_program(path):
	"""Whether a file is an ELF program for 32-bit PowerPC (machine 20, big-endian)."""
	try:
		with open(path, 'rb') as f:
			head = f.read(20)
	except OSError:
		return False
	return len(head) == 20 and head[:4] == b'\x7fELF' and head[5] == 2 and struct.unpack('>H', head[18:20])[0] == 20


class Build:
	"""A build folder: its programs and plug-ins, and whether it has the sanitizers. The programs of
	the 32-bit big-endian PowerPC cross build (scripts/build be) run under user-mode emulation."""

	def __init__(self, path):
		self.path = os.path.abspath(path)
		self.tavrino = os.path.join(self.path, 'bin', 'tavrino')
		self.make_demo = os.path.join(self.path, 'bin', 'tavrino-make-demo')
		self.plugins = os.path.join(self.path, 'plugins')
		self.name = os.path.basename(self.path)
		self.sanitized = False
		self.runner = []
		cache = os.path.join(self.path, 'CMakeCache.txt')
		text = ''
		if os.path.exists(cache):
			with open(cache, errors='replace') as f:
				text = f.read()
			self.sanitized = 'TAVRINO_SANITIZE:BOOL=ON' in text
		if is_powerpc_program(self.tavrino):
			m = re.search(r'^TAVRINO_TARGET_PREFIX:[A-Z]+=(.*)$', text, re.M)
			prefix = m.group(1) if m else os.path.join(self.path, '..', 'be-deps', 'prefix')
			self.runner = ['qemu-ppc', '-L', '/usr/powerpc-linux-gnu', '-E',
			               'LD_LIBRARY_PATH=' + os.path.join(prefix, 'lib')]

	def program(self, path):
		"""The command's start that runs one of this build's programs."""
		return self.runner + [path]

	def run_timeout(self, plain):
		"""The seconds of CPU a demo's run may take before the undamaged run's own time is known:
		plain for a native optimised build; a sanitizer build and one run under emulation take
		several times as long (an emulated long demo takes most of a minute). A run that takes no
		CPU is given HANG_FACTOR times as long on the clock (run_program)."""
		return 120 if self.runner else 60 if self.sanitized else plain

	def tells_end(self):
		"""Whether this build's program has --print-end (a build before it runs the checks without
		telling where a run ended, so that an early end with exit 0 goes unseen)."""
		if not hasattr(self, '_tells_end'):
			try:
				out = subprocess.run(self.program(self.tavrino) + ['--help'], capture_output=True, text=True).stdout
			except OSError:
				out = ''
			self._tells_end = '--print-end' in out
		return self._tells_end

	def check(self):
		for p in (self.tavrino, self.make_demo):
			if not os.access(p, os.X_OK):
				return '%s is missing (scripts/build demo, or a build with the tests)' % p
		return None

	def demos(self):
		out = subprocess.run(self.program(self.make_demo) + ['--list'], capture_output=True, text=True, check=True).stdout
		return [l.strip() for l in out.splitlines() if l.strip()]


class Demo:
	"""A demo game written into a folder, with its events and settings."""

	def __init__(self, build, name, folder):
		self.name = name
		self.folder = folder
		self.game = os.path.join(folder, 'game')
		self.events_file = os.path.join(folder, 'demo.events')
		self.config = os.path.join(folder, 'demo.ini')
		if os.path.exists(folder):
			shutil.rmtree(folder)
		os.makedirs(folder)
		subprocess.run(build.program(build.make_demo) + [name, self.game, self.events_file, self.config], check=True,
		               capture_output=True)
		with open(self.events_file) as f:
			self.lines = script_lines(f.read())
		timed = [m for m, _ in self.lines if m is not None]
		self.frames = bool(timed) and all(m.frames for m in timed)
		self.quit = None
		for m, body in self.lines:
			if body == 'quit' and m is not None:
				self.quit = m

	def before(self, at):
		return [(m, b) for m, b in self.lines if m is not None and m.frames == at.frames and m.value < at.value]

	def between(self, start, end):
		return [(m, b) for m, b in self.lines
		        if m is not None and m.frames == start.frames and start.value <= m.value < end.value and b != 'quit']

	def input_after(self, at):
		"""The moment of the first input after at, not counting the quit, nor the release of a key or
		button pressed before at and held across it (a game loaded from a save starts with nothing
		held, so the release is no input to it); None when there is none."""
		held = held_across(self.before(at))
		later = [m for m, b in self.lines if m is not None and m.frames == at.frames and m.value >= at.value and
		         b != 'quit' and release_of(b) not in held]
		return min(later, key=lambda m: m.value) if later else None


class RunResult:
	"""What one run of the program left."""

	def __init__(self):
		self.status = None        # exit status; None when it ended by a signal or was stopped
		self.signal = None        # the signal that ended it
		self.timed_out = False    # stopped after the time allowed
		self.out = ''             # its output, both streams
		self.cpu = 0.0            # seconds of CPU time
		self.wall = 0.0
		self.rss_kb = 0           # peak resident memory
		self.end_ms = None        # the game's clock when it ended (--print-end)
		self.end_frames = None
		self.picture = None       # the screenshot, when one was asked for
		self.sheet = None         # the contact sheet, when one was asked for


class Runner:
	"""Runs the tavrino program of a build on a demo, in a folder of its own for each run."""

	def __init__(self, build, demo, work, timeout=120.0):
		self.build, self.demo, self.work, self.timeout = build, demo, work, timeout
		self._count = 0
		self._lock = threading.Lock()

	def folder(self, label):
		with self._lock:
			self._count += 1
			n = self._count
		path = os.path.join(self.work, '%05d-%s' % (n, re.sub(r'[^A-Za-z0-9_.-]', '_', label)))
		os.makedirs(path)
		return path

	def command(self, folder, events=None, stop=None, save_slot=None, savepath=None, game=None, screenshot=True,
	            sheet=False):
		args = self.build.program(self.build.tavrino) + ['--plugin-dir', self.build.plugins, '--path', game or self.demo.game, '--config',
		        self.demo.config, '--headless', '--savepath', savepath or os.path.join(folder, 'saves')]
		if self.build.tells_end():
			args.append('--print-end')
		if events is not None:
			path = os.path.join(folder, 'run.events')
			with open(path, 'w') as f:
				f.write(script_text(events))
			args += ['--events', path]
		if stop is not None:
			args += ['--frames', str(stop.value)] if stop.frames else ['--stop-at', str(stop.value)]
		if save_slot is not None:
			args += ['--save-slot', str(save_slot)]
		if screenshot:
			args += ['--screenshot', os.path.join(folder, 'shot.png')]
		if sheet:
			args += ['--contact-sheet', os.path.join(folder, 'sheet.png'), '--contact-interval', '2000']
		return args

	def env(self, folder):
		env = dict(os.environ)
		env['XDG_CONFIG_HOME'] = os.path.join(folder, 'config')
		env['XDG_DATA_HOME'] = os.path.join(folder, 'data')
		env['ASAN_OPTIONS'] = 'detect_leaks=1:abort_on_error=0'
		env['UBSAN_OPTIONS'] = 'print_stacktrace=1:halt_on_error=1'
		return env

	def run(self, label, timeout=None, keep_files=False, **kw):
		folder = self.folder(label)
		savepath = kw.get('savepath') or os.path.join(folder, 'saves')
		os.makedirs(savepath, exist_ok=True)
		kw['savepath'] = savepath
		args = self.command(folder, **kw)
		result = run_program(args, self.env(folder), timeout or self.timeout, folder)
		if kw.get('screenshot', True):
			result.picture = read_png(os.path.join(folder, 'shot.png'))
		if kw.get('sheet'):
			result.sheet = read_png(os.path.join(folder, 'sheet.png'))
		result.folder = folder
		result.savepath = savepath
		result.args = args
		return result


# A run that takes no CPU (one waiting for ever) is stopped after this many times its CPU limit
# on the clock.
HANG_FACTOR = 10


def group_cpu(group):
	"""The CPU seconds the live processes of process group group have taken."""
	ticks = 0
	for entry in os.listdir('/proc'):
		if not entry.isdigit():
			continue
		try:
			with open('/proc/%s/stat' % entry) as f:
				fields = f.read().rsplit(')', 1)[1].split()
		except (OSError, IndexError):
			continue
		# After the name: state, ppid, pgrp, ..., utime and stime (fields 14 and 15 of stat).
		if len(fields) > 12 and int(fields[2]) == group:
			ticks += int(fields[11]) + int(fields[12])
	return ticks / os.sysconf('SC_CLK_TCK')


def run_program(args, env, timeout, folder):
	"""Runs a program with its output into a file, measuring its CPU time and peak memory (through
	GNU time, whose small image is all the program's process holds before it starts: a process
	forked from this one would count this one's memory as the program's). The run is stopped
	(timed_out) once it has taken timeout seconds of CPU, or HANG_FACTOR times timeout on the
	clock: a loaded or slow machine gives a run less of the CPU, not more work, so that the
	verdict does not depend on how busy the machine is."""
	r = RunResult()
	out_path = os.path.join(folder, 'out.txt')
	usage_path = os.path.join(folder, 'usage.txt')
	start = time.monotonic()
	with open(out_path, 'wb') as out:
		proc = subprocess.Popen(['/usr/bin/time', '-f', '%M %U %S', '-o', usage_path] + args, stdout=out,
		                        stderr=subprocess.STDOUT, env=env, cwd=folder, start_new_session=True)
		ended = threading.Event()
		taken = [0.0]  # the CPU seconds the run had taken when last looked at

		def watch():
			while not ended.wait(0.5):
				taken[0] = group_cpu(proc.pid)
				if taken[0] > timeout or time.monotonic() - start > HANG_FACTOR * timeout:
					_stop(proc, r)
					return

		watcher = threading.Thread(target=watch, daemon=True)
		watcher.start()
		_, raw, usage = os.wait4(proc.pid, 0)
		ended.set()
		watcher.join()
		proc.returncode = 0
	r.wall = time.monotonic() - start
	# A run stopped is not waited for by GNU time: its CPU is what the watch last saw.
	r.cpu = max(usage.ru_utime + usage.ru_stime, taken[0] if r.timed_out else 0)
	try:
		with open(usage_path) as f:
			told = f.read().splitlines()
	except OSError:
		told = []
	for line in told:
		m = re.match(r'Command terminated by signal (\d+)', line)
		if m:
			r.signal = int(m.group(1))
		m = re.fullmatch(r'(\d+) ([\d.]+) ([\d.]+)', line.strip())
		if m:
			r.rss_kb = int(m.group(1))
			r.cpu = float(m.group(2)) + float(m.group(3))
	if r.signal is None:
		if os.WIFSIGNALED(raw):
			r.signal = os.WTERMSIG(raw)
		else:
			r.status = os.WEXITSTATUS(raw)
	with open(out_path, 'rb') as f:
		r.out = f.read().decode('utf-8', 'replace')
	m = re.search(r'^End: (\d+) ms, (\d+) frames$', r.out, re.M)
	if m:
		r.end_ms, r.end_frames = int(m.group(1)), int(m.group(2))
	return r


def _stop(proc, result):
	result.timed_out = True
	try:
		os.killpg(proc.pid, 9)
	except OSError:
		pass


def shell_line(args):
	return ' '.join(shlex.quote(a) for a in args)


# --- Reading a run's output ----------------------------------------------------------------

SANITIZER = re.compile(r'(AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer|MemorySanitizer|'
                       r'runtime error: )')
ASSERTION = re.compile(r'(Assertion .* failed|assertion failed|terminate called|Aborted)', re.I)


def lines_of(out, prefix):
	return [l[len(prefix):].strip() for l in out.splitlines() if l.startswith(prefix)]


def messages(out):
	"""The host's message dialogs of a run, the text of each without its buttons."""
	return [re.sub(r' \[[^\]]*\]$', '', l) for l in lines_of(out, 'Message:')]


def errors(out):
	return lines_of(out, 'Error:')


def warnings(out):
	return lines_of(out, 'Warning:')


def sanitizer_report(out):
	m = SANITIZER.search(out)
	if not m:
		return None
	line = out[out.rfind('\n', 0, m.start()) + 1:]
	return line.split('\n', 1)[0].strip()


def assertion(out):
	m = ASSERTION.search(out)
	return m.group(0) if m else None


def repeated_messages(out, limit=3):
	"""The lines a run printed more than limit times (a line told again as "the last message was
	repeated N times", or an earlier one as 'the message "X" was repeated N more times', counts N
	times more), each with its count."""
	counts, last = {}, None
	for line in out.splitlines():
		m = re.match(r'Warning: the last message was repeated (once|(\d+) times)$', line)
		if m and last is not None:
			counts[last] += 1 if m.group(1) == 'once' else int(m.group(2))
			continue
		m = re.match(r'Warning: the message "(.*)" was repeated (once more|(\d+) more times)$', line)
		if m:
			told = 'Warning: ' + m.group(1)
			counts[told] = counts.get(told, 0) + (1 if m.group(2) == 'once more' else int(m.group(3)))
			continue
		if line.startswith('End: ') or not line.strip():
			continue
		counts[line] = counts.get(line, 0) + 1
		last = line
	return {l: n for l, n in counts.items() if n > limit}


def names_file(text, name):
	return os.path.basename(name).lower() in text.lower()


# --- The judges ----------------------------------------------------------------------------
#
# Each takes the results of runs (RunResult, or anything with the same fields) and gives the
# list of what was seen wrong, one short line each; an empty list holds the case sound.


SLOW_RUN = 'took %.1f s of CPU, the undamaged run %.1f s'


def only_slow(seen):
	"""Whether all that was seen wrong of a run is its CPU time beside the undamaged run's."""
	return bool(seen) and all(s.startswith(SLOW_RUN.split('%')[0]) for s in seen)


def judge_run_health(run, base=None):
	"""What is wrong with any run: a signal, an assertion, a sanitizer report, a run that did not
	end (stopped after the time allowed), and, beside an undamaged run of the same kind, a peak
	memory more than 100 MB over it, more than 5 times (and 2 s more than) its CPU time, or one
	message printed more than 3 times that it printed at most 3 times."""
	seen = []
	if run.timed_out:
		seen.append('did not end (stopped after %.0f s, %.0f s of CPU)' % (run.wall, run.cpu))
	elif run.signal is not None:
		seen.append('ended by signal %d' % run.signal)
	report = sanitizer_report(run.out)
	if report:
		seen.append('sanitizer: ' + report)
	a = assertion(run.out)
	if a and not report:
		seen.append('assertion: ' + a)
	if base is not None:
		if run.rss_kb > base.rss_kb + 100 * 1024:
			seen.append('peak memory %d MB, %d MB over the undamaged run' % (run.rss_kb // 1024,
			                                                                  (run.rss_kb - base.rss_kb) // 1024))
		if not run.timed_out and run.cpu > 5 * base.cpu and run.cpu > base.cpu + 2:
			seen.append(SLOW_RUN % (run.cpu, base.cpu))
		base_repeats = repeated_messages(base.out)
		for line, n in repeated_messages(run.out).items():
			if line not in base_repeats:
				seen.append('printed %d times: %s' % (n, line[:160]))
	return seen


def ended_early(run, base):
	"""True when a run that exited 0 stopped before the undamaged run's end (its events' quit or
	the stop asked for) by more than a second or 30 frames."""
	if run.status != 0 or base.end_ms is None:
		return False
	if run.end_ms is None:
		return True
	return run.end_ms + 1000 < base.end_ms and (base.end_frames is None or run.end_frames + 30 < base.end_frames)


def judge_refusal(run, file_name):
	"""A save that is not taken: its refusal must be a message the player sees naming the file."""
	shown = messages(run.out)
	if not shown:
		return ['refused with no message shown to the player']
	if not any(names_file(m, file_name) for m in shown):
		return ['refused with a message that does not name %s: %s' % (os.path.basename(file_name), shown[0][:160])]
	return []


def refused(run, file_name):
	"""Whether the game refused a save: a message shown, or an error naming the file."""
	return bool(messages(run.out)) or any(names_file(e, file_name) for e in errors(run.out))


def answers_input(loaded_in, loaded_idle, played_on, played_idle):
	"""Whether a game takes input after a load: where the played-on run's picture answers the
	input (differs from the same run without it), the loaded game's picture with the input
	matches the played-on one or at least differs from the loaded game without the input. None
	for a run that is not known (treated as answering when the played-on run does not answer)."""
	if differing_percent(played_on, played_idle) <= MAX_DIFF_PERCENT:
		return True
	if differing_percent(loaded_in, played_on) <= MAX_DIFF_PERCENT:
		return True
	if loaded_idle is None:
		return None
	return differing_percent(loaded_in, loaded_idle) > MAX_DIFF_PERCENT


def judge_roundtrip_load(run, at_saving, saved_idle, base=None):
	"""A save made by the game itself, loaded back (at start or from the menu): it holds when the
	load shows no refusal, error, warning or sanitizer report, the run exits 0 and the picture 2 s
	after the load matches the picture at the moment of saving (or the same game left 2 s
	longer without input) within MAX_DIFF_PERCENT."""
	seen = judge_run_health(run, base)
	for m in messages(run.out):
		seen.append('refused or told: ' + m[:200])
	shown = messages(run.out)
	for e in errors(run.out):
		if e not in shown:
			seen.append('error: ' + e[:200])
	for w in warnings(run.out):
		seen.append('warning: ' + w[:200])
	if run.status not in (0, None):
		seen.append('exit status %d' % run.status)
	if run.picture is None:
		seen.append('no picture after the load')
	else:
		d = min(differing_percent(run.picture, at_saving), differing_percent(run.picture, saved_idle))
		if d > MAX_DIFF_PERCENT:
			seen.append('2 s after the load %.1f%% of the pixels differ from the moment of saving' % d)
	return seen


def judge_damaged_save(run, base, file_name, answers=True):
	"""A damaged save loaded (at start or from the menu): refused with a message naming the file,
	or taken and played on (no end of the game, no error, the picture answering the input);
	either way no signal, sanitizer report, runaway time or memory, or message told over and
	over. answers: whether the game took the input after the load (answers_input)."""
	seen = judge_run_health(run, base)
	if run.timed_out or run.signal is not None:
		return seen
	if refused(run, file_name):
		seen += judge_refusal(run, file_name)
		if run.status != 0:
			seen.append('refused, then ended with exit status %d' % run.status)
		return seen
	if run.status != 0:
		seen.append('taken, then the game ended with exit status %d' % run.status)
	elif ended_early(run, base):
		seen.append('taken, then the game ended at %s ms (the undamaged run at %s ms)' % (run.end_ms, base.end_ms))
	for e in errors(run.out):
		seen.append('taken, and printed an error: ' + e[:200])
	if answers is False:
		seen.append('taken, and the game takes no input after it')
	return seen


def judge_damaged_data(run, base, file_name):
	"""The demo played on a damaged data file: it plays on to its events' quit, or, when the game
	cannot go on without the file, ends with a failure status naming the file."""
	seen = judge_run_health(run, base)
	if run.timed_out or run.signal is not None:
		return seen
	if run.status != 0:
		if not names_file(run.out, file_name):
			seen.append('ended with exit status %d without naming %s' % (run.status, os.path.basename(file_name)))
	elif ended_early(run, base):
		seen.append('ended with exit 0 at %s ms, before its events\' quit (the undamaged run at %s ms)' %
		            (run.end_ms, base.end_ms))
	return seen


# --- Damage --------------------------------------------------------------------------------


def damage_values(width, size):
	"""The values a field of width bytes is set to: 0, -1, the largest and smallest signed values
	and the file's size plus one (where it fits), each as an unsigned number, in that order, once."""
	bits = 8 * width
	values = [0, (1 << bits) - 1, (1 << (bits - 1)) - 1, 1 << (bits - 1)]
	if size + 1 < (1 << bits):
		values.append(size + 1)
	out = []
	for v in values:
		if v not in out:
			out.append(v)
	return out


def value_name(v, width):
	bits = 8 * width
	names = {0: '0', (1 << bits) - 1: '-1', (1 << (bits - 1)) - 1: 'max', 1 << (bits - 1): 'min'}
	return names.get(v, str(v))


def damages(data, offset, width, value, order):
	"""Whether setting the field at offset to value in byte order 'le' or 'be' changes the bytes:
	the field fits and does not already hold the value."""
	if offset + width > len(data):
		return False
	return data[offset:offset + width] != value.to_bytes(width, 'little' if order == 'le' else 'big')


def damaged(data, offset, width, value, order):
	"""The bytes with the field at offset set to value in byte order 'le' or 'be'; None when the
	field does not fit or already holds the value."""
	if not damages(data, offset, width, value, order):
		return None
	raw = value.to_bytes(width, 'little' if order == 'le' else 'big')
	return data[:offset] + raw + data[offset + width:]


def cases(data_size, ranges, widths=(1, 2, 4), offsets=None):
	"""The fields of a file: every offset of the ranges (or those given), at each width."""
	out = []
	for start, end in ranges:
		for off in range(start, min(end, data_size)):
			if offsets is not None and off not in offsets:
				continue
			for w in widths:
				if off + w <= data_size:
					out.append((off, w))
	return out


def sample_offsets(ranges, count):
	"""A fixed choice of count offsets spread over the ranges: the first of each range (when
	count allows one for each), then evenly spaced ones."""
	every = [o for s, e in ranges for o in range(s, e)]
	if count >= len(every):
		return set(every)
	starts = [s for s, e in ranges if e > s]
	chosen = set(starts) if count >= len(starts) else set()
	step = len(every) / float(max(1, count - len(chosen)) + 1)
	i = step
	while len(chosen) < count and int(i) < len(every):
		chosen.add(every[int(i)])
		i += step
	return chosen


# --- Saves saved again ---------------------------------------------------------------------


def payload_of(data):
	"""The game's own data of a save: its bytes without the container's header (description,
	date, play time) and thumbnail; (offset of the payload in the file, its bytes). A file with no
	container header is all payload."""
	lay = save_layout(data)
	if lay is None:
		return 0, data
	return lay.payload[0], data[lay.payload[0]:lay.payload[1]]


def differing_runs(a, b):
	"""The offsets where two byte strings of one length differ, as runs [start, end) of
	neighbours (one equal byte between two differing ones joins them: the two ends of a field)."""
	runs = []
	for i in range(min(len(a), len(b))):
		if a[i] != b[i]:
			if runs and i - runs[-1][1] <= 1:
				runs[-1][1] = i + 1
			else:
				runs.append([i, i + 1])
	return [tuple(r) for r in runs]


# The cycles whose save may still change from the one before: the first load of a save made in
# play sets what only a load sets (a state the loaded game starts in, a list read back in another
# order), the second the same once more.
CYCLES_SETTLING = 2
# The differing runs of bytes told for one pair of cycles.
CYCLE_RUNS_TOLD = 12


def judge_cycles(payloads, starts=None, clock=None):
	"""A save made in play (payloads[0], the game's own data) and the saves made at once after
	loading the one before (payloads[1:]): past the first CYCLES_SETTLING cycles each must hold
	as many bytes as the one before and the same bytes, save those the game's clock moves (clock:
	the offsets that differ between two saves made from one load, one a little later than the
	other; None when not known). starts: each save's payload offset in its file, for the offsets
	told. Returns (faults, clock_told): lines naming the cycle, the offsets (of the payload and of
	the file) and the values over the cycles."""
	faults, told = [], []
	starts = starts or [0] * len(payloads)
	sizes = [len(p) for p in payloads]
	settled = range(CYCLES_SETTLING + 1, len(payloads))
	grown = [k for k in settled if sizes[k] != sizes[k - 1]]
	if grown:
		k = grown[0]
		a, b = payloads[k - 1], payloads[k]
		first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
		faults.append('the game\'s data %s from cycle %d to %d (%d to %d bytes; sizes over the cycles: %s); the two '
		              'first differ at payload offset 0x%x (file 0x%x): %s against %s' %
		              ('grows' if sizes[k] > sizes[k - 1] else 'shrinks', k - 1, k, sizes[k - 1], sizes[k],
		               ' '.join(str(s) for s in sizes), first, starts[k] + first, a[first:first + 16].hex(),
		               b[first:first + 16].hex()))
	same_size = [k for k in settled if sizes[k] == sizes[k - 1] and payloads[k] != payloads[k - 1]]
	moved = {}
	for k in same_size:
		for s, e in differing_runs(payloads[k - 1], payloads[k]):
			moved.setdefault((s, e), []).append(k)
	# Runs that overlap over the cycles are told as one, with the values each cycle holds there.
	merged = []
	for s, e in sorted(moved):
		if merged and s <= merged[-1][1]:
			merged[-1][1] = max(merged[-1][1], e)
			merged[-1][2].extend(moved[(s, e)])
		else:
			merged.append([s, e, list(moved[(s, e)])])
	drift, ticking = [], []
	for s, e, ks in merged:
		values = ' '.join(payloads[k][s:e].hex() if len(payloads[k]) >= e else '-' for k in range(CYCLES_SETTLING, len(payloads)))
		line = 'payload 0x%x-0x%x (file 0x%x), %d bytes, differ at cycles %s; over cycles %d-%d: %s' % (
		    s, e, starts[-1] + s, e - s, ','.join(str(k) for k in sorted(set(ks))), CYCLES_SETTLING, len(payloads) - 1, values)
		if clock is not None and all(o in clock for o in range(s, e) if any(payloads[k - 1][o] != payloads[k][o] for k in ks)):
			ticking.append(line)
		else:
			drift.append(line)
	for line in drift[:CYCLE_RUNS_TOLD]:
		faults.append('saved again, the game\'s data does not come back to the same bytes: ' + line)
	if len(drift) > CYCLE_RUNS_TOLD:
		faults.append('and %d more runs of differing bytes' % (len(drift) - CYCLE_RUNS_TOLD))
	for line in ticking[:CYCLE_RUNS_TOLD]:
		told.append('moved by the game\'s clock between the load and the save: ' + line)
	return faults, told
